/*
 * Checks the filter's configuration record as raw bytes: where a fresh filter puts its values, how
 * large the record is, and which blocks a load takes or refuses. The tests save through a helper
 * into a pre-filled block, then read fields by offset or compare whole blocks, so bytes outside
 * the named fields count too. A refused load is followed by a second save, which must match the
 * one made before it.
 */
#include "filter/TimecodeFilter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

using Block = std::array<unsigned char, sizeof(TimecodeConfig)>;

// The 0xAA fill makes a byte that SaveConfigure skips show up as 0xAA instead of passing for a
// zero.
Block Saved(TimecodeFilter& f) {
    Block b;
    b.fill(0xAA);
    EXPECT_EQ(f.SaveConfigure(b.data()), 1);
    return b;
}

// Copies instead of casting the pointer, since a byte array promises no alignment for T. The
// offset must leave sizeof(T) bytes in the block.
template <typename T> T At(const Block& b, size_t offset) {
    T v;
    std::memcpy(&v, b.data() + offset, sizeof v);
    return v;
}

TEST(ConfigRecord, NewFilterSavesTheDefaults) {
    TimecodeFilter f;
    const Block b = Saved(f);
    EXPECT_EQ(At<uint32_t>(b, 0), 0x2E3E2CEFu);
    for (size_t off : {4, 8, 12, 16}) {
        EXPECT_EQ(At<int32_t>(b, off), 0) << off;
    }
    EXPECT_EQ(At<int32_t>(b, 20), 30);
    EXPECT_EQ(At<int32_t>(b, 24), 0);
    EXPECT_EQ(At<int32_t>(b, 28), 0);
    for (size_t off : {32, 36, 40}) {
        EXPECT_EQ(At<float>(b, off), 0.0f) << off;
    }
    for (size_t off : {44, 48, 52}) {
        EXPECT_EQ(At<float>(b, off), 1.0f) << off;
    }
    EXPECT_EQ(At<int32_t>(b, 56), 1);
    EXPECT_EQ(At<float>(b, 60), 10.0f);
    // logFont: height 10, weight 400, out precision 8, quality 2, "Arial", the rest zero.
    Block expectedFont{};
    const int32_t height = 10, weight = 400;
    std::memcpy(expectedFont.data(), &height, 4);
    std::memcpy(expectedFont.data() + 16, &weight, 4);
    expectedFont[24] = 8;
    expectedFont[26] = 2;
    std::memcpy(expectedFont.data() + 28, "Arial", 5);
    // The 60 bytes run from offset 64 to 123, so what follows "Arial" must be zero as well.
    EXPECT_EQ(std::memcmp(b.data() + 64, expectedFont.data(), 60), 0);
    EXPECT_EQ(At<int32_t>(b, 124), 0);
    EXPECT_EQ(At<float>(b, 128), 0.0f);
    EXPECT_EQ(b[132], 0);
}

TEST(ConfigRecord, SizeIsAlways388) {
    TimecodeFilter f;
    EXPECT_EQ(f.EvaluateConfigure(), 388u);
    Block b = Saved(f);
    b[200] = 'x';
    ASSERT_EQ(f.LoadConfigure(b.data()), 1);
    EXPECT_EQ(f.EvaluateConfigure(), 388u);
}

TEST(ConfigRecord, SaveThenLoadGivesByteIdenticalRecords) {
    TimecodeFilter a, b;
    a.config.startHours = 7;
    a.config.posX = -12;
    a.config.fontSize = 48.5f;
    std::strcpy(a.config.prefix, "Take ");
    const Block saved = Saved(a);
    ASSERT_EQ(b.LoadConfigure(const_cast<unsigned char*>(saved.data())), 1);
    EXPECT_EQ(std::memcmp(&a.config, &b.config, sizeof(TimecodeConfig)), 0);
    EXPECT_EQ(Saved(b), saved);
}

TEST(ConfigRecord, BlockWithTheSignatureIsTakenWhole) {
    TimecodeFilter f;
    Block b;
    for (size_t i = 0; i < b.size(); ++i) {
        // 37 is odd, so 256 neighbouring bytes all differ and a moved or altered byte shows. The
        // field values are arbitrary: the signature alone decides.
        b[i] = static_cast<unsigned char>(i * 37 + 11);
    }
    const uint32_t sig = 0x2E3E2CEF;
    std::memcpy(b.data(), &sig, 4);
    ASSERT_EQ(f.LoadConfigure(b.data()), 1);
    EXPECT_EQ(Saved(f), b);
}

TEST(ConfigRecord, BlockWithAnyOtherFirstWordChangesNothing) {
    TimecodeFilter source, f;
    source.config.startMinutes = 5;
    const Block before = Saved(f);
    // Near misses: 0x2E3E2CEE is one bit off, and 0xEF2C3E2E is the signature with its bytes
    // reversed.
    for (uint32_t first : {0u, 0x2E3E2CEEu, 0xEF2C3E2Eu, 0xFFFFFFFFu}) {
        Block b = Saved(source); // valid in every byte but the first word
        std::memcpy(b.data(), &first, 4);
        EXPECT_EQ(f.LoadConfigure(b.data()), 0) << std::hex << first;
        EXPECT_EQ(Saved(f), before);
    }
}

TEST(ConfigRecord, NullBlocksAreRefused) {
    TimecodeFilter f;
    const Block before = Saved(f);
    EXPECT_EQ(f.LoadConfigure(nullptr), 0);
    EXPECT_EQ(f.SaveConfigure(nullptr), 0);
    EXPECT_EQ(Saved(f), before);
}

TEST(ConfigRecord, InformationQueriesAnswerFromPluginInfo) {
    TimecodeFilter a, b;
    EXPECT_STREQ(a.FilterName(), "Tempomark");
    // Compares addresses, not text: both filters must return the same string.
    EXPECT_EQ(a.FilterName(), b.FilterName());
    EXPECT_EQ(a.FilterAuthor(), PluginInfo.author);
    EXPECT_EQ(a.FilterCopyright(), PluginInfo.copyright);
    EXPECT_NE(std::strlen(a.FilterAuthor()), 0u);
    EXPECT_EQ(a.InfoWordA(), 0x2E3E2CEFu);
    EXPECT_EQ(a.InfoWordB(), 6u);
    EXPECT_EQ(PluginInfo.aboutDialogId, 101u);
    EXPECT_EQ(PluginInfo.setupDialogId, 102u);
}

TEST(ConfigRecord, DestroyingThroughTheBaseRunsTheWholeChain) {
    // Deleting through the base pointer is defined only when the base destructor is virtual.
    ImageFilter* f = new TimecodeFilter;
    delete f; // the sanitizer build reports a mismatch or a leak
}

} // namespace
