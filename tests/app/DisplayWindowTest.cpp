// Frames whose data window is not their display window, as the filters see
// them and as they come back.
#include "app/DisplayWindow.h"

#include "TestFrames.h"

#include <gtest/gtest.h>

using namespace tempomark;

namespace {

// A noise frame holding the data window (x, y, w, h) of a display window of dw x dh.
Frame Windowed(int x, int y, int w, int h, int dw, int dh) {
    Frame f = NoiseFrame(PixelType::Half, 4, w, h, 3);
    f.imageSpec.x = x;
    f.imageSpec.y = y;
    f.imageSpec.full_x = 0;
    f.imageSpec.full_y = 0;
    f.imageSpec.full_width = dw;
    f.imageSpec.full_height = dh;
    return f;
}

// What a filter does: one pixel set at (x, y) of the bitmap it is handed, to
// a grey no noise pixel holds. Returns the pixel's stored bytes.
std::vector<unsigned char> Plot(Frame& f, int x, int y) {
    BMM_Color_64 grey{0x8000, 0x8000, 0x8000, 0x8000};
    EXPECT_EQ(f.bitmap->PutPixels(x, y, 1, &grey), 1);
    const BitmapStorage* s = f.bitmap->Storage();
    const unsigned char* p = s->Data() + size_t(y) * s->BytesPerRow() + size_t(x) * 8;
    return {p, p + 8};
}

std::vector<unsigned char> Bytes(const Frame& f) {
    const BitmapStorage* s = f.bitmap->Storage();
    return {s->Data(), s->Data() + s->BytesPerRow() * s->Height()};
}

// f holds before's bytes but for the pixel at (x, y) of its own data, which holds drawn.
void ExpectOnlyDrawn(const Frame& f, const Frame& before, int x, int y,
                     const std::vector<unsigned char>& drawn) {
    std::vector<unsigned char> expected = Bytes(before);
    const BitmapStorage* s = f.bitmap->Storage();
    std::copy(drawn.begin(), drawn.end(),
              expected.begin() + long(size_t(y) * s->BytesPerRow() + size_t(x) * 8));
    EXPECT_NE(Bytes(f), Bytes(before));
    EXPECT_EQ(Bytes(f), expected);
}

} // namespace

TEST(DisplayWindow, TheFiltersCountFromTheDisplayWindowsCorner) {
    Frame f = Windowed(10, 6, 20, 8, 64, 32);
    const Frame before = Windowed(10, 6, 20, 8, 64, 32);
    DisplayWindowView view(f);
    EXPECT_EQ(f.bitmap->Width(), 64);
    EXPECT_EQ(f.bitmap->Height(), 32);
    EXPECT_EQ(view.DisplayWidth(), 64);
    EXPECT_EQ(view.DisplayHeight(), 32);
    // Inside the data window: its pixel (2, 1) changes, nothing else.
    const std::vector<unsigned char> drawn = Plot(f, 12, 7);
    view.Finish();
    ASSERT_EQ(f.bitmap->Width(), 20);
    EXPECT_EQ(f.imageSpec.x, 10);
    EXPECT_EQ(f.imageSpec.width, 20);
    ExpectOnlyDrawn(f, before, 2, 1, drawn);
}

TEST(DisplayWindow, DrawingOutsideTheDataWindowWidensItJustEnough) {
    Frame f = Windowed(10, 6, 20, 8, 64, 32);
    const Frame before = Windowed(10, 6, 20, 8, 64, 32);
    DisplayWindowView view(f);
    Plot(f, 50, 30); // below and right of the data
    view.Finish();
    EXPECT_EQ(f.imageSpec.x, 10);
    EXPECT_EQ(f.imageSpec.y, 6);
    EXPECT_EQ(f.imageSpec.width, 41);  // 10 ... 50
    EXPECT_EQ(f.imageSpec.height, 25); // 6 ... 30
    ASSERT_EQ(f.bitmap->Width(), 41);
    BMM_Color_64 p[41];
    f.bitmap->Storage()->GetPixels(0, 24, 41, p);
    EXPECT_EQ(p[40].r, 0x8000);
    EXPECT_EQ(p[39].r, 0);
    // The data window's own rows come back as they were, zeros beside them.
    const BitmapStorage* s = f.bitmap->Storage();
    const BitmapStorage* b = before.bitmap->Storage();
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(0, std::memcmp(s->Data() + size_t(y) * s->BytesPerRow(),
                                 b->Data() + size_t(y) * b->BytesPerRow(), b->BytesPerRow()))
            << y;
    }
}

TEST(DisplayWindow, OverscanLeftAndAboveIsKeptAndUnseen) {
    // Data from (-4, -2) to (68, 34) around a 64 x 32 display window.
    Frame f = Windowed(-4, -2, 72, 36, 64, 32);
    const Frame before = Windowed(-4, -2, 72, 36, 64, 32);
    DisplayWindowView view(f);
    EXPECT_EQ(f.bitmap->Width(), 68); // from the display window's corner to the data's far edge
    EXPECT_EQ(f.bitmap->Height(), 34);
    const std::vector<unsigned char> drawn = Plot(f, 0, 0); // the display window's corner
    view.Finish();
    EXPECT_EQ(f.imageSpec.x, -4);
    EXPECT_EQ(f.imageSpec.width, 72);
    // Data pixel (4, 2) took the drawing; every other, the overscan's included, is as it was.
    ExpectOnlyDrawn(f, before, 4, 2, drawn);
}

TEST(DisplayWindow, AFrameWhoseWindowsAgreeIsLeftAlone) {
    Frame f = Windowed(0, 0, 20, 8, 20, 8);
    BitmapStorage* storage = f.bitmap->Storage();
    DisplayWindowView view(f);
    EXPECT_EQ(f.bitmap->Storage(), storage);
    view.Finish();
    EXPECT_EQ(f.bitmap->Storage(), storage);
}
