# What a person sees and does: windows on a private Xvfb server driven by
# xdotool and pictured by the server (xwd). The tests start
# and stop their own server; they need the installed program for the
# end-to-end ones, and the plug-in's resources for the dialogs in-process.
if(NOT TARGET tempomark_app)
    return()
endif()
include(${PROJECT_SOURCE_DIR}/ui/resources.cmake)
file(GLOB display_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(test_display ${display_sources})
target_include_directories(test_display PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(test_display PRIVATE tempomark_app tempomark_core tempomark_resources
                      GTest::gtest GTest::gtest_main ${CMAKE_DL_LIBS})
target_compile_definitions(test_display PRIVATE
    TEMPOMARK_INSTALLED="${PROJECT_BINARY_DIR}/test-install/${CMAKE_INSTALL_BINDIR}/tempomark")
gtest_discover_tests(test_display DISCOVERY_TIMEOUT 60
                     PROPERTIES LABELS display FIXTURES_REQUIRED app_installed TIMEOUT 120
                     ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp")
