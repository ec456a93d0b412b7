# The USER and resource tests read the plug-in's compiled resources: linked
# into the test program itself (the main program's module), and inside a
# small shared library, to find them from a module handle as the dialogs do.
include(${PROJECT_SOURCE_DIR}/ui/resources.cmake)
target_link_libraries(test_win32 PRIVATE tempomark_resources ${CMAKE_DL_LIBS})

add_library(test_resource_module SHARED ${PROJECT_SOURCE_DIR}/tests/win32/module/Empty.cpp)
target_link_libraries(test_resource_module PRIVATE tempomark_resources)
add_dependencies(test_win32 test_resource_module)
target_compile_definitions(test_win32 PRIVATE
    TEMPOMARK_TEST_RESOURCE_MODULE="$<TARGET_FILE:test_resource_module>"
    TEMPOMARK_RES_FILE="${PROJECT_BINARY_DIR}/ui/TEMPOMARK.res"
    TEMPOMARK_LOGO_FILE="${PROJECT_SOURCE_DIR}/ui/logo/tempomark_logo.bmp")
