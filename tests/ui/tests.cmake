# The about box runs on the plug-in's own resources, linked into the test
# program (the module handle is the program's load base).
include(${PROJECT_SOURCE_DIR}/ui/resources.cmake)
if(NOT TARGET test_ui)
    return()
endif()
target_link_libraries(test_ui PRIVATE tempomark_resources ${CMAKE_DL_LIBS})
