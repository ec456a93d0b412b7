# The fuzz targets' seed corpus and every input that ever failed, replayed
# through the same entry functions in the ordinary build.
include(${PROJECT_SOURCE_DIR}/fuzz/targets.cmake)

# The seeds' generator is checked against the record it packs by hand.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(replay_sources ${CMAKE_CURRENT_LIST_DIR}/ReplayTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SeedsTest.cpp
    ${PROJECT_SOURCE_DIR}/fuzz/Fail.cpp)
set(replay_libs)
set(replay_definitions)
set(replay_depends)
foreach(target IN LISTS fuzz_targets)
    list(APPEND replay_sources ${fuzz_${target}_sources})
    list(APPEND replay_libs ${fuzz_${target}_libs})
    list(APPEND replay_definitions ${fuzz_${target}_definitions} FUZZ_HAS_${target})
    list(APPEND replay_depends ${fuzz_${target}_depends})
endforeach()

add_executable(test_fuzz ${replay_sources})
target_include_directories(test_fuzz PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(test_fuzz PRIVATE GTest::gtest GTest::gtest_main ${replay_libs})
target_compile_definitions(test_fuzz PRIVATE ${replay_definitions}
                           TEMPOMARK_FUZZ_DIR="${PROJECT_SOURCE_DIR}/fuzz"
                           TEMPOMARK_PYTHON="${Python3_EXECUTABLE}")
if(replay_depends)
    add_dependencies(test_fuzz ${replay_depends})
endif()
gtest_discover_tests(test_fuzz DISCOVERY_TIMEOUT 60 PROPERTIES LABELS fuzz)
