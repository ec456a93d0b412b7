# The comparison's own tests render through the built TEMPOMARK.FLT.
add_dependencies(test_winhost tempomark_flt)
target_compile_definitions(test_winhost PRIVATE TEMPOMARK_FLT_PATH="$<TARGET_FILE:tempomark_flt>")
# Every case of the comparison table renders on this build (and, in the asan
# preset, under the sanitizers).
add_test(NAME stamphost.RendersEveryCase
         COMMAND stamphost render $<TARGET_FILE:tempomark_flt> ${CMAKE_CURRENT_BINARY_DIR}/stamphost)
set_tests_properties(stamphost.RendersEveryCase PROPERTIES LABELS winhost)
