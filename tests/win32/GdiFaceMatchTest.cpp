// Which face a logical font resolves to (gdi/font/FaceMatch.cpp).
#include "GdiTestSupport.h"

#include <tempowin/gdi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace gditest;

TEST(GdiFaceMatch, ArialResolvesToLiberationSansWhateverTheCharacterSet) {
    for (BYTE charSet : {BYTE(ANSI_CHARSET), BYTE(DEFAULT_CHARSET), BYTE(HANGEUL_CHARSET)}) {
        ScreenFont f(Font(28, "Arial", charSet));
        EXPECT_EQ(BaseName(f.File()), "LiberationSans-Regular.ttf") << int(charSet);
    }
    // The lower-case name checks that case does not matter, and the two styles together must pick
    // the file that has both.
    LOGFONTA boldItalic = Font(28, "arial", ANSI_CHARSET, FW_BOLD);
    boldItalic.lfItalic = 1;
    EXPECT_EQ(BaseName(ScreenFont(boldItalic).File()), "LiberationSans-BoldItalic.ttf");
}

TEST(GdiFaceMatch, FaceNameWithoutTerminatorIsReadOnlyToItsEnd) {
    LOGFONTA f = Font(20);
    // lfFaceName is the last member of LOGFONTA, so a reader that waited for a zero would run past
    // the struct.
    std::memset(f.lfFaceName, 'A', LF_FACESIZE); // no zero anywhere in the name
    ScreenFont font(f);
    // A name that matches no face still has to give a usable font of the height asked for.
    EXPECT_EQ(font.Metrics().tmHeight, 20);
    EXPECT_FALSE(font.File().empty());
}

TEST(GdiFaceMatch, TellsTheFaceAskedForItsMetricTwinAndAFallbackApart) {
    const struct {
        const char* face;
        LONG weight;
        const char* family;
        const char* style;
        // The first two flags split three outcomes: requested for the named face itself, standIn
        // for its metric twin, and neither for the fallback. The third is set when bold is asked
        // of a family that supplies only its Regular style, as in the last case.
        BOOL requested, standIn, syntheticBold;
    } cases[] = {
        {"DejaVu Serif", FW_NORMAL, "DejaVu Serif", "Book", TRUE, FALSE, FALSE},
        {"liberation mono", FW_BOLD, "Liberation Mono", "Bold", TRUE, FALSE, FALSE},
        {"Arial", FW_BOLD, "Liberation Sans", "Bold", FALSE, TRUE, FALSE},
        {"Times New Roman", FW_NORMAL, "Liberation Serif", "Regular", FALSE, TRUE, FALSE},
        {"No Such Face 123", FW_NORMAL, "DejaVu Sans", "Book", FALSE, FALSE, FALSE},
        {"DejaVu Math TeX Gyre", FW_BOLD, "DejaVu Math TeX Gyre", "Regular", TRUE, FALSE, TRUE},
    };
    for (const auto& c : cases) {
        // Weight varies along with the name because the style and syntheticBold depend on it.
        const LOGFONTA f = Font(20, c.face, ANSI_CHARSET, c.weight);
        TempoFontMatch m;
        ASSERT_TRUE(TempoMatchFont(&f, &m)) << c.face;
        EXPECT_STREQ(m.family, c.family) << c.face;
        EXPECT_STREQ(m.style, c.style) << c.face;
        EXPECT_EQ(m.requested, c.requested) << c.face;
        EXPECT_EQ(m.standIn, c.standIn) << c.face;
        EXPECT_EQ(m.syntheticBold, c.syntheticBold) << c.face;
        // The very file a font made from it draws with.
        EXPECT_EQ(std::string(m.file), ScreenFont(f).File()) << c.face;
    }
    EXPECT_FALSE(TempoMatchFont(nullptr, nullptr));
}

TEST(GdiFaceMatch, ListsEveryInstalledFaceByFamilyAndStyle) {
    std::vector<std::pair<std::string, std::string>> faces;
    // The lambda captures nothing, so it can convert to a plain function pointer; the vector
    // reaches it through the context argument instead.
    const int n = TempoEnumFontFaces(
        [](const char* family, const char* style, void* context) {
            static_cast<std::vector<std::pair<std::string, std::string>>*>(context)->emplace_back(
                family, style);
        },
        &faces);
    EXPECT_EQ(n, int(faces.size()));
    // Pairs compare by family, then by style. This order also puts equal entries side by side,
    // which is what lets adjacent_find below catch every duplicate.
    EXPECT_TRUE(std::is_sorted(faces.begin(), faces.end()));
    for (const auto& face : std::vector<std::pair<std::string, std::string>>{
             {"Liberation Sans", "Bold Italic"},
             {"DejaVu Sans", "Book"},
             {"DejaVu Sans Condensed", "Bold"}, // a second family name, with its own style name
         }) {
        EXPECT_NE(std::find(faces.begin(), faces.end(), face), faces.end()) << face.first;
    }
    // No face is listed twice.
    EXPECT_EQ(std::adjacent_find(faces.begin(), faces.end()), faces.end());
    // Without a callback the call still returns the count.
    EXPECT_EQ(TempoEnumFontFaces(nullptr, nullptr), n);
}

} // namespace
