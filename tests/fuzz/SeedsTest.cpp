// fuzz/seeds.py packs the seed corpus's configuration blocks by hand; held
// here against the record as the filter lays it out, field by field.
#include "filter/TimecodeConfig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// What the seeds' block writer gives for these fields, as the bytes it writes.
std::string SeedBlock() {
    // The shell sees the Python code inside single quotes, so the code itself may use double
    // quotes alone, and the folder path must contain neither kind. sys.stdout.buffer writes raw
    // bytes, with no text encoding in between.
    const std::string command = std::string(TEMPOMARK_PYTHON) + " -c '" +
                                "import sys; sys.path.insert(0, \"" TEMPOMARK_FUZZ_DIR "\"); "
                                "import seeds; sys.stdout.buffer.write(seeds.config_block("
                                "start=(1, 2, 3, 4), rate=25, pos=(-5, 6), "
                                "text=(0.25, 0.5, 0.75), back=(1.5, -2.0, 3.0), use_back=7, "
                                "size=-30.5, weight=700, italic=1, charset=128, pitch=34, "
                                "show_value=1, value=12.5, prefix=b\"Take \"))'";
    FILE* out = popen(command.c_str(), "r");
    std::string bytes;
    // An empty string makes the size check in the test fail, so a failed start is still reported.
    if (out == nullptr) {
        return bytes;
    }
    char buffer[512];
    // Reads until fread returns 0. The count is passed to append because the block contains zero
    // bytes, which would end a C string early.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) {
        bytes.append(buffer, n);
    }
    // pclose waits for Python and returns its status, so an exception in the script shows here
    // along with the command that raised it.
    EXPECT_EQ(pclose(out), 0) << command;
    return bytes;
}

} // namespace

TEST(Seeds, PackTheRecordAsTheFilterLaysItOut) {
    const std::string bytes = SeedBlock();
    // This has to stop the test on a mismatch, since the memcpy below reads sizeof(TimecodeConfig)
    // bytes.
    ASSERT_EQ(bytes.size(), sizeof(TimecodeConfig));
    TimecodeConfig c;
    std::memcpy(&c, bytes.data(), sizeof c);
    EXPECT_EQ(c.signature, kTimecodeSignature);
    EXPECT_EQ(c.startHours, 1);
    EXPECT_EQ(c.startMinutes, 2);
    EXPECT_EQ(c.startSeconds, 3);
    EXPECT_EQ(c.startFrames, 4);
    EXPECT_EQ(c.framesPerSecond, 25);
    EXPECT_EQ(c.posX, -5);
    EXPECT_EQ(c.posY, 6);
    EXPECT_EQ(c.textColor, Color(0.25f, 0.5f, 0.75f));
    EXPECT_EQ(c.backColor, Color(1.5f, -2.0f, 3.0f));
    // 7 instead of 1 shows that the number is stored as given and not reduced to a flag.
    EXPECT_EQ(c.useBackground, 7);
    // The fractions used here are exact in binary, so the floats can be compared with ==.
    EXPECT_EQ(c.fontSize, -30.5f);
    EXPECT_EQ(c.logFont.lfHeight, -30); // the size as the plug-in truncates it
    // Width, underline, precision, quality and face name are not passed to config_block; these
    // checks hold the values it fills in itself.
    EXPECT_EQ(c.logFont.lfWidth, 0);
    EXPECT_EQ(c.logFont.lfWeight, 700);
    EXPECT_EQ(c.logFont.lfItalic, 1);
    EXPECT_EQ(c.logFont.lfUnderline, 0);
    EXPECT_EQ(c.logFont.lfCharSet, 128);
    EXPECT_EQ(c.logFont.lfOutPrecision, OUT_OUTLINE_PRECIS);
    EXPECT_EQ(c.logFont.lfQuality, PROOF_QUALITY);
    EXPECT_EQ(c.logFont.lfPitchAndFamily, 34);
    EXPECT_STREQ(c.logFont.lfFaceName, "Arial");
    EXPECT_EQ(c.showValue, 1);
    EXPECT_EQ(c.value, 12.5f);
    EXPECT_STREQ(c.prefix, "Take ");
}
