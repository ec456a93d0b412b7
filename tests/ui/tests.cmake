# The about box runs on the plug-in's own resources, linked into the test
# program (the module handle is the program's load base).
include(${PROJECT_SOURCE_DIR}/ui/resources.cmake)
target_link_libraries(test_ui PRIVATE tempomark_resources ${CMAKE_DL_LIBS})

# The about box of the built library itself, opened as the host opens it.
add_dependencies(test_ui tempomark_flt)
target_compile_definitions(test_ui PRIVATE TEMPOMARK_FLT_PATH="$<TARGET_FILE:tempomark_flt>")
