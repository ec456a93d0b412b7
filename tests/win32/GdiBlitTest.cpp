// Pattern fills, copies between DCs and DIBs drawn onto a DC (gdi/Blit.cpp).
#include "GdiTestSupport.h"

#include <tempowin/gdi.h>
#include <windows.h>

#include <gtest/gtest.h>

namespace {

using namespace gditest;

// A 3 x 2 DIB, 8 bits a pixel, four palette entries, rows padded to 4 bytes.
struct TinyDib {
    // The header and the palette must stay first and in this order, because Info() passes the
    // whole struct off as a BITMAPINFO, where the colours follow the header directly.
    BITMAPINFOHEADER header{};
    RGBQUAD colors[4]{};
    uint8_t bits[2][4]{};
    TinyDib(bool bottomUp) {
        header.biSize = sizeof header;
        header.biWidth = 3;
        // The sign of the height gives the row order: positive means the first row in memory is
        // the bottom one, negative means it is the top one.
        header.biHeight = bottomUp ? 2 : -2;
        header.biPlanes = 1;
        header.biBitCount = 8;
        // With only four colours in use, the index 7 in the bottom row lies past the table.
        header.biClrUsed = 4;
        // RGBQUAD runs blue, green, red, reserved, so the 255 in third place is red.
        colors[0] = RGBQUAD{0, 0, 255, 0}; // red
        colors[1] = RGBQUAD{0, 255, 0, 0}; // green
        colors[2] = RGBQUAD{255, 0, 0, 0}; // blue
        colors[3] = RGBQUAD{0, 0, 0, 0};   // black
        // The top row reads red, green, blue; the bottom row black, blue, 7 (beyond the table).
        const uint8_t top[3] = {0, 1, 2};
        const uint8_t bottom[3] = {3, 2, 7};
        std::memcpy(bits[bottomUp ? 1 : 0], top, 3);
        std::memcpy(bits[bottomUp ? 0 : 1], bottom, 3);
    }
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(this); }
};

TEST(GdiBlit, PaletteDibsBlitInEitherRowOrderAndScale) {
    // Both row orders hold the same picture, so one set of expected pixels serves for both.
    for (bool bottomUp : {true, false}) {
        SCOPED_TRACE(bottomUp ? "bottom-up" : "top-down");
        TinyDib dib(bottomUp);
        MemoryCanvas c(8, 8);
        // The result counts scan lines, here 2. The picture covers x 1 to 3 and y 2 to 3.
        EXPECT_EQ(StretchDIBits(c.dc, 1, 2, 3, 2, 0, 0, 3, 2, dib.bits, dib.Info(), DIB_RGB_COLORS,
                                SRCCOPY),
                  2);
        EXPECT_EQ(c.At(1, 2), kRed);
        EXPECT_EQ(c.At(2, 2), RGB(0, 255, 0));
        EXPECT_EQ(c.At(3, 2), kBlue);
        EXPECT_EQ(c.At(1, 3), RGB(0, 0, 0));
        EXPECT_EQ(c.At(2, 3), kBlue);
        EXPECT_EQ(c.At(3, 3), RGB(0, 0, 0)); // an index past the table is black
        EXPECT_EQ(c.Ink().right, 4);
        EXPECT_EQ(c.Ink().bottom, 4);

        MemoryCanvas big(8, 8);
        // At double size each source pixel covers a 2 x 2 block: (3, 2) comes from source (1, 1),
        // which is blue, and (5, 3) from (2, 1), the index past the table.
        StretchDIBits(big.dc, 0, 0, 6, 4, 0, 0, 3, 2, dib.bits, dib.Info(), DIB_RGB_COLORS,
                      SRCCOPY);
        EXPECT_TRUE(big.At(0, 0) == kRed && big.At(1, 1) == kRed && big.At(2, 0) != kRed);
        EXPECT_EQ(big.At(5, 3), RGB(0, 0, 0));
        EXPECT_EQ(big.At(3, 2), kBlue);

        MemoryCanvas same(8, 8);
        EXPECT_EQ(SetDIBitsToDevice(same.dc, 1, 2, 3, 2, 0, 0, 0, 2, dib.bits, dib.Info(),
                                    DIB_RGB_COLORS),
                  2);
        EXPECT_TRUE(same.SameAs(c));
    }
}

TEST(GdiBlit, BadDibsDrawNothing) {
    TinyDib dib(true);
    MemoryCanvas c(4, 4);
    dib.header.biBitCount = 7;
    EXPECT_EQ(
        StretchDIBits(c.dc, 0, 0, 3, 2, 0, 0, 3, 2, dib.bits, dib.Info(), DIB_RGB_COLORS, SRCCOPY),
        0);
    // The depth is made valid again so that the zero width is the only thing left to refuse.
    dib.header.biBitCount = 8;
    dib.header.biWidth = 0;
    EXPECT_EQ(
        StretchDIBits(c.dc, 0, 0, 3, 2, 0, 0, 3, 2, dib.bits, dib.Info(), DIB_RGB_COLORS, SRCCOPY),
        0);
    EXPECT_EQ(c.Count(kWhite), 16);
}

TEST(GdiBlit, BitBltCopiesBetweenMemoryContexts) {
    MemoryCanvas from(6, 6);
    SetPixel(from.dc, 2, 3, kRed);
    MemoryCanvas to(6, 6);
    // Source (2, 3) is one right and one down from the source corner (1, 2), so it lands at (2,
    // 2), one right and one down from the target corner (1, 1).
    EXPECT_TRUE(BitBlt(to.dc, 1, 1, 4, 4, from.dc, 1, 2, SRCCOPY));
    EXPECT_EQ(to.At(2, 2), kRed);
    EXPECT_EQ(to.Count(kRed), 1);
}

} // namespace
