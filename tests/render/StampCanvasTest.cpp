/*
 * Draws on a StampCanvas laid over small patterned frames and checks exactly which pixels changed.
 * The canvas works on its own copy of the frame, so the span, rectangle and bit-row tests inspect
 * that copy through Drawn, while the write-back tests look at the bitmap after WriteBack. The
 * table-driven tests call UseInk before drawing, because Drawn accepts only kInk in a changed
 * cell. Each table case gets a new frame and canvas, so no ink carries over from the case before.
 */
#include "StampCanvasTestSupport.h"

#include "render/ColorEncoding.h"
#include "render/StampCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <utility>

using canvastest::Pattern;
using canvastest::PatternFrame;
using canvastest::ReadPixels;

namespace {

// What UseInk's colour becomes in 16 bits, truncated and not rounded: 0.5 x 65535 = 32767.5 gives
// 32767, and 0.25 gives 16383. The alpha 0xFFFF cannot occur in Pattern, whose alpha stays at or
// below 0x7FFF, so an inked cell is never mistaken for an untouched one.
const BMM_Color_64 kInk = {32767, 16383, 8191, 0xFFFF};
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

using Cells = std::set<std::pair<int, int>>; // (x, y)

// The cells of the working copy that no longer hold the pattern; each must hold kInk.
Cells Drawn(const StampCanvas& canvas) {
    Cells cells;
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            const BMM_Color_64 p = canvas.Pixels()[size_t(y) * canvas.Width() + x];
            if (!(p == Pattern(x, y))) {
                // A wrong colour is reported but the cell still counts as drawn, so the caller's
                // comparison of shapes stays meaningful.
                EXPECT_EQ(p, kInk) << x << "," << y;
                cells.insert({x, y});
            }
        }
    }
    return cells;
}

void UseInk(StampCanvas& canvas) {
    canvas.SetDrawColor(Color(0.5f, 0.25f, 0.125f));
}

TEST(StampCanvas, StartsWithWhiteAndTheDefaultFont) {
    Bitmap frame = PatternFrame(5, 3);
    StampCanvas canvas(NULL, &frame);
    EXPECT_EQ(canvas.Width(), 5);
    EXPECT_EQ(canvas.Height(), 3);
    EXPECT_EQ(canvas.DrawColor(), (BMM_Color_64{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}));
    LOGFONTA expected;
    // The comparison below covers the whole structure, so the bytes after the face name must be
    // zero too. This also supplies the terminator, as only the five letters of the name are
    // copied.
    std::memset(&expected, 0, sizeof expected);
    expected.lfHeight = 28;
    expected.lfWeight = 400;
    expected.lfCharSet = 129;
    expected.lfOutPrecision = 3;
    expected.lfClipPrecision = 2;
    expected.lfQuality = 1;
    expected.lfPitchAndFamily = 0x12;
    std::memcpy(expected.lfFaceName, "Arial", 5);
    EXPECT_EQ(std::memcmp(&canvas.Font(), &expected, sizeof expected), 0);
    // The last pixel of the 5 x 3 frame, at index 14, shows that the copy runs to the end with a
    // row stride equal to the width.
    EXPECT_EQ(canvas.Pixels()[2 * 5 + 4], Pattern(4, 2));
}

TEST(StampCanvas, ColourSettersKeepSixteenBitsAndOpaqueAlpha) {
    Bitmap frame = PatternFrame(1, 1);
    StampCanvas canvas(NULL, &frame);
    canvas.SetDrawColor(Color(0.5f, 1.0f, 1.5f));
    // A component above 1 wraps and is not clamped: 1.5 x 65535 gives 98302, whose low 16 bits are
    // 32766. That is 0x7FFE, so blue packs to 0x7F just as red does.
    EXPECT_EQ(canvas.DrawColor(), (BMM_Color_64{32767, 65535, 98302 & 0xFFFF, 0xFFFF}));
    EXPECT_EQ(canvas.GetDrawColorPacked(), 0x7FFF7Fu);
    canvas.SetDrawColorPacked(0x0080FF);
    EXPECT_EQ(canvas.DrawColor(), ColorToPixel64(Color(PackedRGB(0x0080FF))));
    EXPECT_EQ(canvas.DrawColor().a, 0xFFFF);
    EXPECT_EQ(canvas.GetDrawColorPacked(), 0x0080FFu);
}

TEST(StampCanvas, UntouchedFrameComesBackBitIdenticalHdrAndAlphaIncluded) {
    Bitmap frame(BitmapStorage::Create(PixelType::Float, 7, 4, 4));
    float* data = reinterpret_cast<float*>(frame.Storage()->Data());
    // Values outside 0 to 1, and NaN, would not survive a trip through 16-bit pixels. Seven values
    // against three multipliers repeat only after 21 floats, so neighbouring pixels differ.
    const float values[] = {3.5f, -0.25f, 1e30f, kNaN, 0.123456789f, 1.0f, 0.0f};
    for (int i = 0; i < 7 * 4 * 4; ++i) {
        data[i] = values[i % 7] * float(1 + i % 3);
    }
    const std::vector<unsigned char> before(frame.Storage()->Data(),
                                            frame.Storage()->Data() + 7 * 4 * 16);
    {
        StampCanvas canvas(NULL, &frame);
        // The text and its box start beyond the 7 x 4 frame, so a drawing call has been made but
        // no pixel is touched when WriteBack runs.
        canvas.DrawStampText(100, 100, CStr("outside"), 1, 0x123456);
        canvas.WriteBack();
    }
    // Compared as bytes, since a NaN never equals itself as a float.
    EXPECT_EQ(std::memcmp(before.data(), frame.Storage()->Data(), before.size()), 0);
}

// A span plots column x + i for i = 0, 1, 2 and so on while i < count, so a count of 2.5 gives
// three pixels. Coordinates are truncated only once known not to be negative: x = 1.5 starts at
// column 1, but y = -0.5 draws nothing instead of landing on row 0. The huge and infinite counts
// must give the clipped result as well.
TEST(StampCanvas, FillSpanPlotsWhileIBelowCountInsideTheFrame) {
    struct Case {
        float x, y, count;
        Cells expected;
    } cases[] = {
        {0, 0, 3, {{0, 0}, {1, 0}, {2, 0}}},
        {0, 0, 2.5f, {{0, 0}, {1, 0}, {2, 0}}},
        {0, 0, 0, {}},
        {0, 0, -2, {}},
        {-0.5f, 1, 2, {{0, 1}}}, // -0.5 is skipped, not taken as column 0
        {1.5f, 0, 2, {{1, 0}, {2, 0}}},
        {6, 1, 5, {{6, 1}, {7, 1}}}, // nothing wraps onto row 2
        {-3, 2, 5, {{0, 2}, {1, 2}}},
        {2, 2.9f, 2, {{2, 2}, {3, 2}}},
        {2, -0.5f, 3, {}},
        {2, 3, 3, {}},
        {kNaN, 0, 3, {}},
        {0, kNaN, 3, {}},
        {0, 0, kNaN, {}},
        {5, 0, kInf, {{5, 0}, {6, 0}, {7, 0}}},
        {-1e30f, 1, 1e30f, {}},
        {-1e9f, 0, 2e9f, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}}},
    };
    for (const Case& c : cases) {
        Bitmap frame = PatternFrame(8, 3);
        StampCanvas canvas(NULL, &frame);
        UseInk(canvas);
        canvas.FillSpan(c.x, c.y, c.count);
        EXPECT_EQ(Drawn(canvas), c.expected) << c.x << " " << c.y << " " << c.count;
    }
}

// Both corners are included, unlike FillRect's right edge: the rectangle 1,1 to 4,3 is expected as
// Block(1, 1, 3, 3).
Cells Block(int x0, int y0, int x1, int y1) {
    Cells cells;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            cells.insert({x, y});
        }
    }
    return cells;
}

TEST(StampCanvas, FillRectRightEdgeExclusiveBottomEdgeInclusive) {
    // Corners may come in either order. Equal x values leave no column, while equal y values still
    // leave one row, because the bottom row is included. A NaN edge draws nothing, but an infinite
    // one is clipped to the frame.
    struct Case {
        float x0, y0, x1, y1;
        Cells expected;
    } cases[] = {
        {1, 1, 4, 3, Block(1, 1, 3, 3)},
        {4, 3, 1, 1, Block(1, 1, 3, 3)},
        {2, 1, 2, 4, {}},
        {1, 2, 4, 2, Block(1, 2, 3, 2)},
        {-3, -3, 2, 1, Block(0, 0, 1, 1)},
        {6, 4, 20, 20, Block(6, 4, 7, 5)},
        {-1e9f, -1e9f, 1e9f, 1e9f, Block(0, 0, 7, 5)},
        {0, 0, 3, kNaN, {}},
        {0, 0, kInf, kInf, Block(0, 0, 7, 5)},
    };
    for (const Case& c : cases) {
        Bitmap frame = PatternFrame(8, 6);
        StampCanvas canvas(NULL, &frame);
        UseInk(canvas);
        canvas.FillRect(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(Drawn(canvas), c.expected) << c.x0 << " " << c.y0 << " " << c.x1 << " " << c.y1;
    }
}

TEST(StampCanvas, PlotBitRowsReadsMostSignificantBitFirstAndClipsEachPixel) {
    // 0xA0 sets columns 0 and 2 and 0x01 sets column 15; in the second row 0x80 sets column 8.
    // With left = 3 that gives 3, 5 and 18, then 11 one row down. In the last case left + 15 would
    // exceed the int32_t range, and nothing may be drawn.
    const BYTE bits[] = {0xA0, 0x01, 0x00, 0x80}; // two rows of two bytes
    struct Case {
        int32_t left, top, bytesPerRow, rows;
        Cells expected;
    } cases[] = {
        {3, 1, 2, 2, {{3, 1}, {5, 1}, {11, 2}}}, // column 18 falls off the right edge
        {-2, 0, 2, 2, {{0, 0}, {13, 0}, {6, 1}}},
        {0, 3, 2, 2, {{0, 3}, {2, 3}, {15, 3}}}, // the second row lies below the frame
        {0, -1, 2, 2, {{8, 0}}},
        {0, 0, 4, 1, {{0, 0}, {2, 0}, {15, 0}, {24, 0}}},
        {0, 0, 2, 0, {}},
        {0, 0, 0, 2, {}},
        {0, 0, -1, 2, {}},
        {INT32_MAX - 4, INT32_MAX - 1, 2, 2, {}},
    };
    for (const Case& c : cases) {
        // Read as a single four-byte row, the same bits reach column 24, which needs the wider
        // frame to be seen.
        Bitmap frame = PatternFrame(c.bytesPerRow == 4 ? 32 : 16, 4);
        StampCanvas canvas(NULL, &frame);
        UseInk(canvas);
        const BYTE wide[] = {0xA0, 0x01, 0x00, 0x80};
        canvas.PlotBitRows(c.left, c.top, c.bytesPerRow, c.rows, c.bytesPerRow == 4 ? wide : bits);
        EXPECT_EQ(Drawn(canvas), c.expected) << c.left << " " << c.top;
    }
}

TEST(StampCanvas, FrameWithoutStorageHoldsAndWritesNothing) {
    Bitmap empty;
    StampCanvas canvas(NULL, &empty);
    EXPECT_EQ(canvas.Width(), 0);
    EXPECT_EQ(canvas.Height(), 0);
    // With no pixels to point to, each call below has to return without touching the null working
    // copy.
    EXPECT_EQ(canvas.Pixels(), nullptr);
    canvas.FillRect(0, 0, 10, 10);
    canvas.PlotBitRows(0, 0, 1, 1, reinterpret_cast<const BYTE*>("\xFF"));
    canvas.DrawStampText(0, 0, CStr("12:00"), 1, 0);
    canvas.WriteBack();
    EXPECT_EQ(empty.Storage(), nullptr);
}

TEST(StampCanvas, WriteBackNeverPassesTheRowsItCopied) {
    Bitmap frame = PatternFrame(4, 2);
    StampCanvas canvas(NULL, &frame);
    UseInk(canvas);
    // The bottom edge is inclusive, so y from 0 to 1 inks both rows and the whole 4 x 2 copy.
    canvas.FillRect(0, 0, 4, 1);
    // The canvas was given this Bitmap's address, so WriteBack meets the new storage while its own
    // copy is still 4 x 2. Ink must land by row and column in the wider rows, leaving the pattern
    // everywhere else.
    frame = PatternFrame(9, 5); // the bitmap grew under the canvas
    canvas.WriteBack();
    const std::vector<BMM_Color_64> after = ReadPixels(frame);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 9; ++x) {
            const bool copied = x < 4 && y < 2;
            EXPECT_EQ(after[size_t(y) * 9 + x], copied ? kInk : Pattern(x, y)) << x << "," << y;
        }
    }
}

} // namespace
