/*
 * Checks that the current code page decides how bytes become characters: which bytes lead a pair,
 * which glyph a code draws and how wide a text measures. The page is state shared by all the
 * tests; they set it through CodePageScope, or directly with TempoSetACP, and then look at glyph
 * bitmaps and text extents from a ScreenFont. The first test expects 1252 on entry, so no test may
 * leave another page behind.
 */
#include "GdiTestSupport.h"

#include <ctype.h>
#include <tempowin/codepage.h>
#include <windows.h>

#include <gtest/gtest.h>

using gditest::CodePageScope;
using gditest::Font;
using gditest::ScreenFont;

namespace {

TEST(CodePage, DefaultIs1252WithNoLeadBytes) {
    EXPECT_EQ(GetACP(), 1252u);
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(isleadbyte(c), 0) << c;
    }
}

// The cases sit on both sides of the range edges. In 932 the lead bytes are 0x81 to 0x9F and 0xE0
// to 0xFC, with single-byte codes between them; the 1252 case shows that 0x81 leads nothing there.
TEST(CodePage, LeadBytesFollowTheCurrentPage) {
    struct Case {
        UINT page;
        int byte;
        bool lead;
    } cases[] = {
        {932, 0x80, false}, {932, 0x81, true}, {932, 0x9F, true}, {932, 0xA0, false},
        {932, 0xDF, false}, {932, 0xE0, true}, {932, 0xFC, true}, {932, 0xFD, false},
        {936, 0x80, false}, {936, 0x81, true}, {936, 0xFE, true}, {936, 0xFF, false},
        {949, 0x41, false}, {949, 0x81, true}, {949, 0xB0, true}, {949, 0xFF, false},
        {950, 0x7F, false}, {950, 0xA4, true}, {950, 0xFE, true}, {1252, 0x81, false},
    };
    for (const Case& c : cases) {
        CodePageScope scope(c.page);
        EXPECT_EQ(isleadbyte(c.byte) != 0, c.lead) << c.page << " " << c.byte;
    }
}

TEST(CodePage, UnknownPageIsRefusedAndOutOfRangeIsNoLeadByte) {
    // A page other than the default, so that a refused change can be told from a reset to 1252.
    CodePageScope scope(932);
    EXPECT_FALSE(TempoSetACP(437));
    EXPECT_EQ(GetACP(), 932u);
    EXPECT_EQ(isleadbyte(-1), 0);
    EXPECT_EQ(isleadbyte(-126), 0); // a signed char is no character
    // This is 0x182; cut down to its low byte it would be 0x82, a lead byte in 932.
    EXPECT_EQ(isleadbyte(0x100 + 0x82), 0);
}

// One double-byte character: one code, one glyph, one pen advance.
void ExpectOneCharacter(UINT page, const char* face, BYTE charSet, const char* bytes) {
    CodePageScope scope(page);
    ScreenFont f(Font(-32, face, charSet));
    // The lead byte goes high: 0x82 and 0xA0 make 0x82A0. Without the casts a signed char would
    // spread its sign bit over the code.
    const UINT code =
        UINT(static_cast<unsigned char>(bytes[0])) << 8 | static_cast<unsigned char>(bytes[1]);
    GLYPHMETRICS gm{}, notdef{};
    const auto glyph = f.Bitmap(code, gm);
    // GGO_GLYPH_INDEX makes the 0 a glyph index instead of a character code, and index 0 is the
    // missing glyph.
    EXPECT_NE(glyph, f.Bitmap(0, notdef, GGO_GLYPH_INDEX)) << "a real glyph, not the missing one";
    EXPECT_GT(gm.gmBlackBoxX, 8u);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32A(f.Dc(), bytes, 2, &size));
    EXPECT_EQ(size.cx, gm.gmCellIncX);
    TempoSetACP(1252); // the same bytes are two characters in a single-byte page
    SIZE asTwo{};
    GetTextExtentPoint32A(f.Dc(), bytes, 2, &asTwo);
    EXPECT_NE(asTwo.cx, size.cx);
}

TEST(CodePage, ShiftJisHiraganaIsOneCharacter) {
    ExpectOneCharacter(932, "MS Gothic", SHIFTJIS_CHARSET, "\x82\xa0"); // U+3042
}

TEST(CodePage, HangulSyllableIsOneCharacter) {
    ExpectOneCharacter(949, "Gulim", HANGEUL_CHARSET, "\xb0\xa1"); // U+AC00
}

TEST(CodePage, LeadByteWithoutTrailIsTheMissingGlyph) {
    CodePageScope scope(932);
    ScreenFont f(Font(-24, "MS Gothic", SHIFTJIS_CHARSET));
    GLYPHMETRICS notdefMetrics{}, gm{};
    const auto notdef = f.Bitmap(0, notdefMetrics, GGO_GLYPH_INDEX);
    EXPECT_EQ(f.Bitmap(0x8200, gm), notdef); // trail byte 0: the text's terminator
    EXPECT_EQ(f.Bitmap(0x82, gm), notdef);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32A(f.Dc(), "A\x82", 2, &size));
    GLYPHMETRICS a{};
    f.Bitmap('A', a);
    // The count of 2 ends the text right after the lead byte, so the width is that of A plus one
    // missing glyph.
    EXPECT_EQ(size.cx, a.gmCellIncX + notdefMetrics.gmCellIncX);
}

TEST(CodePage, CodesAreReadInThePageCurrentAtTheCall) {
    // 0xA4 is the currency sign in 1252 and a half-width katakana comma in 932.
    ScreenFont f(Font(-40, "Noto Sans CJK JP", SHIFTJIS_CHARSET));
    GLYPHMETRICS gm{};
    const auto western = f.Bitmap(0xA4, gm);
    // The font was made before this change and is used again below, so a different bitmap can come
    // only from the page at the time of the call.
    CodePageScope scope(932);
    const auto japanese = f.Bitmap(0xA4, gm);
    // An empty bitmap would differ from any real one and let the last check pass for nothing.
    ASSERT_FALSE(western.empty());
    ASSERT_FALSE(japanese.empty());
    EXPECT_NE(western, japanese);
}

} // namespace
