# The plug-in's resources: ui/TEMPOMARK.rc compiled by llvm-rc into a standard
# .res, carried inside the module as an ELF note ("WIN32RES") so that the
# kernel layer finds it from the module handle alone, without an exported
# symbol. Link `tempomark_resources` into the module that owns the resources.
if(TARGET tempomark_resources)
    return()
endif()

set(_rc_dir ${CMAKE_CURRENT_LIST_DIR})
set(_rc_source ${_rc_dir}/TEMPOMARK.rc)

if(WIN32)
    # On Windows windres compiles the same script into the module's ordinary
    # .rsrc section, where the system's loader finds it.
    add_library(tempomark_resources OBJECT ${_rc_source})
    target_include_directories(tempomark_resources PRIVATE ${PROJECT_SOURCE_DIR} ${_rc_dir})
    set_source_files_properties(${_rc_source} PROPERTIES OBJECT_DEPENDS
        "${_rc_dir}/resource.h;${_rc_dir}/logo/tempomark_logo.bmp;${PROJECT_SOURCE_DIR}/filter/MakerText.h")
    return()
endif()

include(${PROJECT_SOURCE_DIR}/cmake/EmbedResources.cmake)
tempomark_embed_resources(NAME tempomark_resources
    RC ${_rc_source}
    OUTPUT ${PROJECT_BINARY_DIR}/ui/TEMPOMARK.res
    DEPENDS ${_rc_dir}/resource.h ${_rc_dir}/logo/tempomark_logo.bmp
            ${PROJECT_SOURCE_DIR}/filter/MakerText.h
    INCLUDES ${PROJECT_SOURCE_DIR})
