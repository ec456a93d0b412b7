// The colour swatch (hostsdk/ColorSwatch.cpp) and its colour picker.
#include "ControlsFixture.h"

namespace {

using namespace controlstest;

class ColorSwatchTest : public ControlsTest {};

TEST_F(ColorSwatchTest, PickingAColourIsBracketedByPressAndRelease) {
    IColorSwatch* swatch = GetIColorSwatch(swatchWindow, 0x00102030, "Text color");
    ASSERT_NE(swatch, nullptr);
    EXPECT_TRUE(notices.empty()); // the initial colour is not announced
    PackedRGB color = 0;
    char title[32];
    ASSERT_TRUE(GetSwatchState(swatchWindow, &color, title, sizeof title));
    EXPECT_EQ(color, 0x00102030u);
    EXPECT_STREQ(title, "Text color");

    // The last argument chooses how the pick ends: TRUE accepts the colour, FALSE cancels it.
    ASSERT_TRUE(TempoPickSwatchColor(swatchWindow, 0x00AABBCC, TRUE));
    // Runs the messages still queued before the list is examined.
    Pump();
    const LPARAM self = reinterpret_cast<LPARAM>(swatch);
    // A notice holds the message, the control id 22, the high word, the swatch pointer and a
    // number that stays 0.0 for swatches.
    const std::vector<Notice> accepted = {{WM_COLOR_BUTTONDOWN, 22, 0, self, 0.0},
                                          {WM_COLOR_CHANGE, 22, 1, self, 0.0},
                                          {WM_COLOR_BUTTONUP, 22, 1, self, 0.0}};
    EXPECT_EQ(notices, accepted);
    EXPECT_EQ(swatch->GetColor(), 0x00AABBCCu);

    notices.clear();
    TempoPickSwatchColor(swatchWindow, 0x00010203, FALSE);
    Pump();
    // A cancelled pick is bracketed too; its release carries 0 and the colour accepted earlier
    // remains.
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[2].message, WM_COLOR_BUTTONUP);
    EXPECT_EQ(notices[2].high, 0);
    EXPECT_EQ(swatch->GetColor(), 0x00AABBCCu);

    swatch->SetColor(0xFF123456, 1); // bits 24-31 stay zero
    EXPECT_EQ(swatch->GetColor(), 0x00123456u);
    // The 1 passed to SetColor asks for a notice. There is no Pump() in between, so it has to
    // arrive during the call.
    EXPECT_EQ(notices.back().message, WM_COLOR_CHANGE);
    ReleaseIColorSwatch(swatch);
}

} // namespace
