// Every seed and every input that ever made a fuzzer fail, run again through
// the target's own entry function. A fault ends the test program (a sanitizer
// report in the asan build, fuzz::Fail or a crash in both).
#include "fuzz/FuzzTargets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Entry = int (*)(const uint8_t*, size_t);

// One input to replay and the target folder it was found under; gtest carries it as the test
// parameter.
struct Case {
    std::string target;
    fs::path file;
};

// Lists the inputs of one target from TEMPOMARK_FUZZ_DIR/corpus/<target> and
// TEMPOMARK_FUZZ_DIR/regressions/<target>. It looks at the files directly in those folders and
// does not descend into subfolders.
std::vector<Case> CasesOf(const std::string& target) {
    std::vector<Case> cases;
    for (const char* folder : {"corpus", "regressions"}) {
        const fs::path dir = fs::path(TEMPOMARK_FUZZ_DIR) / folder / target;
        // A target may lack either folder, and directory_iterator would throw on a missing one.
        if (!fs::is_directory(dir)) {
            continue;
        }
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') {
                cases.push_back({target, entry.path()});
            }
        }
    }
    // directory_iterator gives files in no fixed order, so sorting keeps the order of the tests
    // the same from machine to machine.
    std::sort(cases.begin(), cases.end(),
              [](const Case& a, const Case& b) { return a.file < b.file; });
    return cases;
}

// corpus_<file> or regressions_<file>, in the characters a test name allows.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    // The folder two levels up is the corpus or regressions part: corpus/scene/a-1.bin becomes
    // corpus_a_1_bin. gtest wants unique names within a suite, so files of one folder must differ
    // in more than punctuation.
    const fs::path& file = info.param.file;
    std::string name =
        file.parent_path().parent_path().filename().string() + "_" + file.filename().string();
    // The lambda takes unsigned char because isalnum is undefined for negative char values, which
    // bytes above 127 can be.
    std::replace_if(
        name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
    return name;
}

std::vector<uint8_t> Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void Replay(Entry entry, const Case& c) {
    const std::vector<uint8_t> bytes = Read(c.file);
    SCOPED_TRACE(c.file.string());
    EXPECT_EQ(entry(bytes.data(), bytes.size()), 0);
}

} // namespace

// The one word serves as the namespace of FuzzOne, the folder name and the suffix of the suite.
// The last line lets a target with no inputs pass, where gtest would otherwise report a suite
// without instances.
#define FUZZ_REPLAY(target)                                                                        \
    class Replay_##target : public ::testing::TestWithParam<Case> {};                              \
    TEST_P(Replay_##target, RunsCleanly) {                                                         \
        Replay(fuzz::target::FuzzOne, GetParam());                                                 \
    }                                                                                              \
    INSTANTIATE_TEST_SUITE_P(Inputs, Replay_##target, ::testing::ValuesIn(CasesOf(#target)),       \
                             CaseName);                                                            \
    GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Replay_##target)

#ifdef FUZZ_HAS_config_render
// With the guard undefined, the suite does not exist and nothing refers to that target's FuzzOne,
// so a build without the target still links.
FUZZ_REPLAY(config_render);
#endif
#ifdef FUZZ_HAS_gdi_glyphs
FUZZ_REPLAY(gdi_glyphs);
#endif
#ifdef FUZZ_HAS_scene
FUZZ_REPLAY(scene);
#endif
#ifdef FUZZ_HAS_resources
FUZZ_REPLAY(resources);
#endif
#ifdef FUZZ_HAS_png_read
FUZZ_REPLAY(png_read);
#endif
