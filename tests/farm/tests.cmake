# The farm on a real scheduler: a one-node Slurm cluster that the test starts
# and stops itself (tests/farm/with-cluster.sh, as root; skipped otherwise),
# running the installed tempomark's chunks.

add_executable(test_farm_e2e ${CMAKE_CURRENT_LIST_DIR}/FarmSlurmTest.cpp)
target_include_directories(test_farm_e2e PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../app)
target_link_libraries(test_farm_e2e PRIVATE tempomark_app GTest::gtest GTest::gtest_main)
target_compile_definitions(test_farm_e2e PRIVATE
    TEMPOMARK_INSTALLED="${PROJECT_BINARY_DIR}/test-install/${CMAKE_INSTALL_BINDIR}/tempomark")
# One cluster for the whole program: its tests run in one process.
add_test(NAME farm.slurm
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/with-cluster.sh $<TARGET_FILE:test_farm_e2e>)
set_tests_properties(farm.slurm PROPERTIES
    LABELS farm SKIP_RETURN_CODE 77 TIMEOUT 300 FIXTURES_REQUIRED app_installed
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/../app/lsan.supp")
