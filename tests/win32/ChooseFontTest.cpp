// The common font dialog, answered by the automation.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

#include <tempowin/comdlg.h>

namespace {

using tempowin::ScopedFontAnswer;

LOGFONTA Arial() {
    // Starts from all zeros, so the bytes after the face name are known too; the cancel test
    // compares the whole structure with memcmp.
    LOGFONTA f{};
    f.lfHeight = 10;
    f.lfWeight = FW_NORMAL;
    f.lfOutPrecision = OUT_OUTLINE_PRECIS;
    f.lfQuality = PROOF_QUALITY;
    std::strcpy(f.lfFaceName, "Arial");
    return f;
}

// Keeps the caller's pointer, not a copy, so the font must outlive the request. ChooseFontA writes
// its result through it.
CHOOSEFONTA Request(LOGFONTA* font) {
    CHOOSEFONTA c{};
    c.lStructSize = sizeof c;
    c.lpLogFont = font;
    c.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS;
    return c;
}

TEST(ChooseFont, TheAnswerIsWrittenIntoTheLogFont) {
    LOGFONTA font = Arial();
    // A width other than 0, so that the check for 0 further down shows the answer replaced it.
    font.lfWidth = 7;
    CHOOSEFONTA choose = Request(&font);
    TempoFontChoice offered{};
    ScopedFontAnswer answer([&](const CHOOSEFONTA& request, TempoFontChoice& choice) {
        EXPECT_EQ(request.lpLogFont, &font);
        // Copied before the changes below, so the test can see what the choice held when the
        // callback was entered.
        offered = choice;
        std::strcpy(choice.faceName, "Liberation Serif");
        choice.height = -24;
        choice.weight = FW_BOLD;
        choice.italic = 1;
        choice.underline = 1;
        choice.strikeOut = 1;
        choice.charSet = 238;
        choice.color = 0x000000FF;
        return true;
    });
    ASSERT_EQ(ChooseFontA(&choose), TRUE);
    // The choice starts from the request's font.
    EXPECT_STREQ(offered.faceName, "Arial");
    EXPECT_EQ(offered.height, 10);
    EXPECT_EQ(offered.weight, FW_NORMAL);

    EXPECT_STREQ(font.lfFaceName, "Liberation Serif");
    EXPECT_EQ(font.lfHeight, -24);
    // The callback never set a width, yet the 7 is gone: the width goes back to 0 along with the
    // new height.
    EXPECT_EQ(font.lfWidth, 0);
    EXPECT_EQ(font.lfWeight, FW_BOLD);
    EXPECT_EQ(font.lfItalic, 1);
    EXPECT_EQ(font.lfUnderline, 1);
    EXPECT_EQ(font.lfStrikeOut, 1);
    EXPECT_EQ(font.lfCharSet, 238);
    // Tenths of a point: 24 pixels at 96 per inch are 24 * 72 / 96 = 18 points, hence 180.
    EXPECT_EQ(choose.iPointSize, 180);
    EXPECT_EQ(choose.rgbColors, 0x000000FFu);
    // Bold and italic have a bit here; underline and strikeout show up in the LOGFONT alone.
    EXPECT_EQ(choose.nFontType, SCREEN_FONTTYPE | BOLD_FONTTYPE | ITALIC_FONTTYPE);
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST(ChooseFont, ALongFaceIsCutAndTheRestOfTheNameIsZero) {
    LOGFONTA font = Arial();
    CHOOSEFONTA choose = Request(&font);
    ScopedFontAnswer answer([](const CHOOSEFONTA&, TempoFontChoice& choice) {
        std::memset(choice.faceName, 'x', sizeof choice.faceName); // no terminator at all
        return true;
    });
    ASSERT_EQ(ChooseFontA(&choose), TRUE);
    // LF_FACESIZE is 32 and includes the terminator, so 31 of the x's are kept and the last byte
    // ends the string.
    EXPECT_EQ(std::strlen(font.lfFaceName), size_t(LF_FACESIZE - 1));
}

TEST(ChooseFont, CancellingOrHavingNoAnswerLeavesTheFontAlone) {
    const LOGFONTA original = Arial();
    LOGFONTA font = original;
    CHOOSEFONTA choose = Request(&font);
    {
        ScopedFontAnswer answer([](const CHOOSEFONTA&, TempoFontChoice& choice) {
            choice.height = 99; // changed and then cancelled
            return false;
        });
        EXPECT_EQ(ChooseFontA(&choose), FALSE);
        // Cancelling and failing both return FALSE; the extended error tells them apart, 0 for a
        // cancel and CDERR_DIALOGFAILURE for the call without an answer.
        EXPECT_EQ(CommDlgExtendedError(), 0u);
    }
    EXPECT_EQ(std::memcmp(&font, &original, sizeof font), 0);
    EXPECT_EQ(ChooseFontA(&choose), FALSE);
    EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_DIALOGFAILURE));
    EXPECT_EQ(std::memcmp(&font, &original, sizeof font), 0);
}

TEST(ChooseFont, ABadRequestFailsWithItsReason) {
    LOGFONTA font = Arial();
    bool asked = false;
    // Assigns and returns true in one go, so a request that got this far would be noticed and also
    // accepted.
    ScopedFontAnswer answer([&](const CHOOSEFONTA&, TempoFontChoice&) { return asked = true; });
    CHOOSEFONTA choose = Request(&font);
    choose.lStructSize = 60;
    EXPECT_EQ(ChooseFontA(&choose), FALSE);
    EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_STRUCTSIZE));
    // A fresh request brings back the right size, leaving the null font as the one thing wrong.
    choose = Request(nullptr);
    EXPECT_EQ(ChooseFontA(&choose), FALSE);
    EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_INITIALIZATION));
    EXPECT_EQ(ChooseFontA(nullptr), FALSE);
    EXPECT_FALSE(asked);
}

} // namespace
