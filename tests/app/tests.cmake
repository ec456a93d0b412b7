# The host application's tests: unit tests of its parts (test_app) and
# end-to-end tests that run the installed `tempomark` (test_app_e2e).

file(GLOB app_unit_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(test_app ${app_unit_sources})
target_include_directories(test_app PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(test_app PRIVATE tempomark_app GTest::gtest GTest::gtest_main)
target_compile_definitions(test_app PRIVATE TEMPOMARK_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data/app")
gtest_discover_tests(test_app DISCOVERY_TIMEOUT 60 PROPERTIES LABELS app
                     ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp")

# The end-to-end tests run the program as a user would: installed, finding its
# plug-in and libraries beside it.
set(app_install_prefix ${PROJECT_BINARY_DIR}/test-install)
add_test(NAME app_install
         COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --prefix ${app_install_prefix})
set_tests_properties(app_install PROPERTIES FIXTURES_SETUP app_installed LABELS app)

file(GLOB app_e2e_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/e2e/*.cpp)
add_executable(test_app_e2e ${app_e2e_sources})
target_include_directories(test_app_e2e PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(test_app_e2e PRIVATE tempomark_app GTest::gtest GTest::gtest_main)
target_compile_definitions(test_app_e2e PRIVATE
    TEMPOMARK_INSTALLED="${app_install_prefix}/${CMAKE_INSTALL_BINDIR}/tempomark"
    TEMPOMARK_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data/app")
gtest_discover_tests(test_app_e2e DISCOVERY_TIMEOUT 60
                     PROPERTIES LABELS app FIXTURES_REQUIRED app_installed
                     ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp")

# A full disk, on a small file system the test mounts itself: as root (CI) it
# runs, elsewhere it reports itself skipped.
add_executable(test_app_disk ${CMAKE_CURRENT_LIST_DIR}/disk/FullDiskTest.cpp)
target_include_directories(test_app_disk PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(test_app_disk PRIVATE tempomark_app GTest::gtest GTest::gtest_main)
target_compile_definitions(test_app_disk PRIVATE
    TEMPOMARK_INSTALLED="${app_install_prefix}/${CMAKE_INSTALL_BINDIR}/tempomark")
add_test(NAME app_full_disk COMMAND test_app_disk)
set_tests_properties(app_full_disk PROPERTIES SKIP_RETURN_CODE 77 LABELS app
                     FIXTURES_REQUIRED app_installed
                     ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp")
