# The plug-in's tests load the built TEMPOMARK.FLT as a host does. Small probe
# modules stand in for other plug-ins in the loader's tests.
set(plugin_probes probe_module refusing_module entryless_module)
foreach(probe IN LISTS plugin_probes)
    add_library(${probe} MODULE ${CMAKE_CURRENT_LIST_DIR}/modules/ProbeModule.cpp)
    target_link_libraries(${probe} PRIVATE tempowin32)
    set_target_properties(${probe} PROPERTIES
        PREFIX ""
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/probes)
endforeach()
target_compile_definitions(refusing_module PRIVATE PROBE_REFUSE_ATTACH)
target_compile_definitions(entryless_module PRIVATE PROBE_NO_ENTRY)

tempomark_layer_tests(plugin tempohost tempowin32 Threads::Threads ${CMAKE_DL_LIBS})
# The probes report to the test program, and the plug-in's allocations reach
# the test's replacement allocator, through the program's exported symbols.
set_target_properties(test_plugin PROPERTIES ENABLE_EXPORTS ON)
add_dependencies(test_plugin tempomark_flt ${plugin_probes})
target_compile_definitions(test_plugin PRIVATE
    TEMPOMARK_FLT_PATH="$<TARGET_FILE:tempomark_flt>"
    PROBE_MODULE_PATH="$<TARGET_FILE:probe_module>"
    REFUSING_MODULE_PATH="$<TARGET_FILE:refusing_module>"
    ENTRYLESS_MODULE_PATH="$<TARGET_FILE:entryless_module>")

add_test(NAME plugin.ExportsOnlyTheEntryPoints
    COMMAND ${CMAKE_COMMAND}
        -DMODULE=$<TARGET_FILE:tempomark_flt>
        -DDEF_FILE=${PROJECT_SOURCE_DIR}/plugin/TEMPOMARK.def
        -DNM=${CMAKE_NM}
        -DOBJDUMP=${CMAKE_OBJDUMP}
        -P ${CMAKE_CURRENT_LIST_DIR}/CheckExports.cmake)
set_tests_properties(plugin.ExportsOnlyTheEntryPoints PROPERTIES LABELS plugin)
