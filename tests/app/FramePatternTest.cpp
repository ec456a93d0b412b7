/*
 * Checks two parsers by table: one turns a file name pattern into a path for each frame, the other
 * turns text such as "1-9x4" into a list of frame numbers. An accepted row must give exactly the
 * expected path or list. A refused row must give a false result and also fill the error string,
 * which starts empty for each row, so a message left by an earlier row cannot pass for its own.
 */
#include "app/FramePattern.h"

#include <gtest/gtest.h>

#include <cstdint>

using tempomark::FramePattern;
using tempomark::ParseFrameList;

// The field width is a minimum and counts the minus sign: -3 in four places gives -003, while
// 123456 in four places keeps its six digits. A percent sign that starts no number field stays as
// text, and a pattern without a field gives its own name back.
TEST(FramePattern, NamesFramesInEachNotation) {
    struct Case {
        const char* pattern;
        int frame;
        const char* path;
    } cases[] = {
        {"plates/shot.####.exr", 1001, "plates/shot.1001.exr"},
        {"plates/shot.####.exr", 7, "plates/shot.0007.exr"},
        {"plates/shot.####.exr", 123456, "plates/shot.123456.exr"},
        {"plates/shot.#.exr", 42, "plates/shot.42.exr"},
        {"shot.%04d.png", 12, "shot.0012.png"},
        {"shot.%d.png", 12, "shot.12.png"},
        {"shot.####.tif", -3, "shot.-003.tif"},
        {"100%.####.png", 1, "100%.0001.png"},
        {"still.png", 5, "still.png"},
        {"wide.##########.exr", -2147483647, "wide.-2147483647.exr"},
        {"wide.%010d.exr", 2147483647, "wide.2147483647.exr"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto p = FramePattern::Parse(c.pattern, error);
        ASSERT_TRUE(p) << c.pattern << ": " << error;
        EXPECT_EQ(p->Path(c.frame), c.path) << c.pattern;
    }
}

TEST(FramePattern, RefusesPatternsItCannotName) {
    for (const char* bad :
         {"", "a.##.b.##.exr", "a.%04d.%04d.exr", "a.####.%04d.exr", "a.%4d.exr", "f.##.##.png"}) {
        std::string error;
        EXPECT_FALSE(FramePattern::Parse(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    // A field wider than any frame number would give every frame one name.
    for (const std::string& wide :
         {"o." + std::string(40, '#') + ".png", std::string("o.###########.png"),
          std::string("o.%011d.png"), std::string("o.%0999d.png")}) {
        std::string error;
        EXPECT_FALSE(FramePattern::Parse(wide, error)) << wide;
        // Ten is the digit count of 2147483647, so eleven places is the narrowest width refused
        // here, while the first test accepts ten.
        EXPECT_NE(error.find("a frame number has at most 10"), std::string::npos) << error;
    }
}

// A minus sign is both a sign and the range mark: "-5--4" runs from -5 to -4. The result is
// sorted, so "1-3,10,2" gives 2 once and 10 last.
TEST(FrameList, ReadsRangesStepsAndLists) {
    struct Case {
        const char* text;
        std::vector<int> frames;
    } cases[] = {
        {"1001-1004", {1001, 1002, 1003, 1004}},
        {"12", {12}},
        {"1-9x4", {1, 5, 9}},
        {"1-3,10,2", {1, 2, 3, 10}},
        {"-2-1", {-2, -1, 0, 1}},
        {"-5--4", {-5, -4}},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto frames = ParseFrameList(c.text, error);
        ASSERT_TRUE(frames) << c.text << ": " << error;
        EXPECT_EQ(*frames, c.frames) << c.text;
    }
    for (const char* bad : {"", "a", "5-1", "1-10x0", "1-", "1,,2", "1-2000000000"}) {
        std::string error;
        EXPECT_FALSE(ParseFrameList(bad, error)) << bad;
        EXPECT_NE(error.find("frame"), std::string::npos) << bad << ": " << error;
    }
}

// The largest step is INT64_MAX, where adding it to 1 would overflow; the range must still yield
// just its first frame. One more no longer fits 64 bits and is refused. The last row's ranges name
// 12000000 frames together.
TEST(FrameList, ExtremesAreCountedWithoutOverflow) {
    struct Case {
        const char* text;
        std::vector<int> frames; // empty: refused
    } cases[] = {
        {"1-5x9223372036854775807", {1}},
        {"-100000000-100000000x200000000", {-100000000, 100000000}},
        {"100000000", {100000000}},
        {"100000001", {}},
        {"1-5x9223372036854775808", {}},
        {"9223372036854775807", {}},
        {"-9223372036854775808--9223372036854775807", {}},
        {"-100000000-100000000", {}}, // too many frames
        {"1-9000000,9000001-12000000", {}},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto frames = ParseFrameList(c.text, error);
        if (c.frames.empty()) {
            EXPECT_FALSE(frames) << c.text;
            EXPECT_FALSE(error.empty()) << c.text;
        } else {
            ASSERT_TRUE(frames) << c.text << ": " << error;
            EXPECT_EQ(*frames, c.frames) << c.text;
        }
    }
}
