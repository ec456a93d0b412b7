// Which face a logical font resolves to (gdi/font/FaceMatch.cpp).
#include "GdiTestSupport.h"

#include <tempowin/gdi.h>
#include <windows.h>

#include <gtest/gtest.h>

namespace {

using namespace gditest;

TEST(GdiFaceMatch, ArialResolvesToLiberationSansWhateverTheCharacterSet) {
    for (BYTE charSet : {BYTE(ANSI_CHARSET), BYTE(DEFAULT_CHARSET), BYTE(HANGEUL_CHARSET)}) {
        ScreenFont f(Font(28, "Arial", charSet));
        EXPECT_EQ(BaseName(f.File()), "LiberationSans-Regular.ttf") << int(charSet);
    }
    LOGFONTA boldItalic = Font(28, "arial", ANSI_CHARSET, FW_BOLD);
    boldItalic.lfItalic = 1;
    EXPECT_EQ(BaseName(ScreenFont(boldItalic).File()), "LiberationSans-BoldItalic.ttf");
}

TEST(GdiFaceMatch, FaceNameWithoutTerminatorIsReadOnlyToItsEnd) {
    LOGFONTA f = Font(20);
    std::memset(f.lfFaceName, 'A', LF_FACESIZE); // no zero anywhere in the name
    ScreenFont font(f);
    EXPECT_EQ(font.Metrics().tmHeight, 20);
    EXPECT_FALSE(font.File().empty());
}

} // namespace
