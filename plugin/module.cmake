# TEMPOMARK.FLT: the plug-in library the host loads. Its only dynamic symbols
# are the four exports and the entry point; all else stays inside it.
file(GLOB plugin_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
list(REMOVE_ITEM plugin_sources ${CMAKE_CURRENT_LIST_DIR}/DllMain.cpp)
add_library(tempomark_flt MODULE ${plugin_sources})
set_target_properties(tempomark_flt PROPERTIES
    PREFIX ""
    OUTPUT_NAME TEMPOMARK
    SUFFIX ".FLT"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
# The core is linked whole into the module: hide it as well, so calls inside
# the library bind inside it.
set_target_properties(tempomark_core PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
# The exported definitions themselves must be visible for the export list to
# take them (the entry point is compiled into the core).
set_source_files_properties(
    ${CMAKE_CURRENT_LIST_DIR}/Exports.cpp ${CMAKE_CURRENT_LIST_DIR}/DllMain.cpp
    TARGET_DIRECTORY tempomark_flt tempomark_core
    PROPERTIES COMPILE_OPTIONS -fvisibility=default)
target_link_libraries(tempomark_flt PRIVATE
    "$<LINK_LIBRARY:WHOLE_ARCHIVE,tempomark_core>" tempohost tempowin32)

if(WIN32)
    target_sources(tempomark_flt PRIVATE ${CMAKE_CURRENT_LIST_DIR}/TEMPOMARK.def)
else()
    set(plugin_export_map ${CMAKE_CURRENT_LIST_DIR}/exports.map)
    target_link_options(tempomark_flt PRIVATE
        LINKER:--version-script=${plugin_export_map}
        LINKER:-soname,TEMPOMARK.FLT
        LINKER:--no-undefined)
    set_property(TARGET tempomark_flt APPEND PROPERTY LINK_DEPENDS ${plugin_export_map})
endif()

# The compiled resources: dialogs, bitmap, string table.
include(${PROJECT_SOURCE_DIR}/ui/resources.cmake)
target_link_libraries(tempomark_flt PRIVATE tempomark_resources)

install(TARGETS tempomark_flt LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
