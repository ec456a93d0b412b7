# The plug-in's resources: ui/TEMPOMARK.rc compiled by llvm-rc into a standard
# .res, carried inside the module as an ELF note ("WIN32RES") so that the
# kernel layer finds it from the module handle alone, without an exported
# symbol. Link `tempomark_resources` into the module that owns the resources.
if(TARGET tempomark_resources)
    return()
endif()

include(${PROJECT_SOURCE_DIR}/cmake/EmbedResources.cmake)
tempomark_embed_resources(NAME tempomark_resources
    RC ${CMAKE_CURRENT_LIST_DIR}/TEMPOMARK.rc
    OUTPUT ${PROJECT_BINARY_DIR}/ui/TEMPOMARK.res
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/resource.h ${CMAKE_CURRENT_LIST_DIR}/logo/tempomark_logo.bmp
            ${PROJECT_SOURCE_DIR}/filter/MakerText.h
    INCLUDES ${PROJECT_SOURCE_DIR})
