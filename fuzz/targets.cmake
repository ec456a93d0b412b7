# The fuzz targets, shared by the libFuzzer programs (fuzz/) and the replay
# test of the ordinary build (tests/fuzz/). A target whose layer has not landed
# in this tree is left out.
set(fuzz_dir ${CMAKE_CURRENT_LIST_DIR})
set(fuzz_targets config_render gdi_glyphs)
set(fuzz_config_render_sources ${fuzz_dir}/targets/ConfigRender.cpp)
set(fuzz_config_render_libs tempohost tempowin32)
set(fuzz_config_render_definitions TEMPOMARK_FLT_PATH="$<TARGET_FILE:tempomark_flt>")
set(fuzz_config_render_depends tempomark_flt)
set(fuzz_gdi_glyphs_sources ${fuzz_dir}/targets/GdiGlyphs.cpp)
set(fuzz_gdi_glyphs_libs tempowin32)
