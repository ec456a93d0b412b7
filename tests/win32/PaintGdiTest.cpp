// GDI drawing on memory device contexts, read back from a DIB section's bits.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "GdiTestSupport.h"

namespace {

// Draws through GDI into memory and compares the resulting pixels with positions worked out by
// hand. Canvas owns a device context with a bitmap whose memory the test can read, starts it
// white, and offers At, Ink, Count and SameAs to inspect it; Filled builds on At to demand an
// exact rectangle. TinyDib supplies a small palette image as a blit source. Pens, brushes and
// fonts made by a test are deselected, or their context is given stock objects, before they are
// deleted.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A memory DC on a white top-down 32-bit DIB section.
class Canvas {
public:
    Canvas(int w, int h) : width(w), height(h) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        // A negative height puts the top row first in memory, which lets At use y directly as the
        // row number.
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc = CreateCompatibleDC(nullptr);
        // The call stores the address of the pixel memory in bits, so later drawing on dc can be
        // read there without another copy.
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        // The bitmap that was selected before is kept, because the destructor has to put it back.
        kept = SelectObject(dc, bitmap);
        // New bitmap memory is zero, which is black. Ink and the white counts rely on a white
        // start.
        PatBlt(dc, 0, 0, w, h, WHITENESS);
    }
    ~Canvas() {
        // A bitmap should not be deleted while a context has it selected, so the old one goes back
        // first, then the bitmap and the context are deleted.
        SelectObject(dc, kept);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // A copy would hold the same handles, and both destructors would delete them.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    COLORREF At(int x, int y) const {
        uint32_t p;
        // Rows of 32-bit pixels need no padding, so on a canvas 20 wide, pixel (3, 4) starts at
        // byte (4 * 20 + 3) * 4 = 332. There is no range check; x and y must lie on the canvas.
        std::memcpy(&p, static_cast<const uint8_t*>(bits) + (size_t(y) * width + x) * 4, 4);
        // The pixel holds red in bits 16 to 23 and blue in the lowest byte, while a COLORREF has
        // them the other way round, so the channels are taken apart and put together again.
        return RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
    }
    // The smallest rectangle holding every pixel that is not white.
    RECT Ink() const {
        // Starts inside out so that the first inked pixel sets all four sides. A blank canvas
        // returns this value unchanged, with left at width and right at 0. Right and bottom are
        // exclusive: ink at x = 3 gives right = 4.
        RECT r{width, height, 0, 0};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (At(x, y) != kWhite) {
                    r = RECT{std::min<LONG>(r.left, x), std::min<LONG>(r.top, y),
                             std::max<LONG>(r.right, x + 1), std::max<LONG>(r.bottom, y + 1)};
                }
            }
        }
        return r;
    }
    int Count(COLORREF c) const {
        int n = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                n += At(x, y) == c;
            }
        }
        return n;
    }
    bool SameAs(const Canvas& other) const {
        // Compares all four bytes of each pixel, the unused one too. Both canvases must have the
        // same size, since only this one's width and height set the length.
        return std::memcmp(bits, other.bits, size_t(width) * height * 4) == 0;
    }

    int width, height;
    HDC dc;
    HBITMAP bitmap;
    void* bits = nullptr;
    HGDIOBJ kept;
};

// The caller owns the font and must select another one into the context before deleting it.
// Negative heights ask for a character height rather than a cell height.
HFONT MakeFont(LONG height) {
    const LOGFONTA f = gditest::Font(height);
    return CreateFontIndirectA(&f);
}

// An exact test in both directions: it fails on a pixel inside r that lacks the colour and on one
// outside that has it. Right and bottom are exclusive, as in GDI.
bool Filled(const Canvas& c, RECT r, COLORREF color) {
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            if ((c.At(x, y) == color) != inside) {
                return false;
            }
        }
    }
    return true;
}

TEST(PaintGdiTest, FillRectCoversLeftAndTopButNotRightAndBottom) {
    Canvas c(20, 20);
    HBRUSH red = CreateSolidBrush(kRed);
    RECT r{3, 4, 10, 12};
    EXPECT_EQ(FillRect(c.dc, &r, red), 1);
    EXPECT_TRUE(Filled(c, r, kRed));
    // Left exceeds right and top exceeds bottom, so this rectangle is empty and no black pixel may
    // appear.
    RECT inverted{10, 12, 3, 4};
    FillRect(c.dc, &inverted, GetSysColorBrush(COLOR_WINDOWTEXT));
    EXPECT_EQ(c.Count(RGB(0, 0, 0)), 0);
    DeleteObject(red);
}

TEST(PaintGdiTest, SystemColourIndexesPassAsBrushes) {
    Canvas c(8, 8);
    RECT r{0, 0, 8, 8};
    // A system colour index is passed plus one, because index 0 would otherwise look like a null
    // brush.
    FillRect(c.dc, &r, reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1));
    EXPECT_EQ(c.At(7, 7), GetSysColor(COLOR_3DFACE));
    EXPECT_EQ(GetSysColor(COLOR_3DFACE), RGB(192, 192, 192));
    // System colour brushes are shared: deleting one reports success but must leave it in working
    // order.
    EXPECT_FALSE(DeleteObject(GetSysColorBrush(COLOR_3DFACE)) == FALSE);
    FillRect(c.dc, &r, GetSysColorBrush(COLOR_3DFACE)); // still usable
    EXPECT_EQ(c.At(0, 0), RGB(192, 192, 192));
}

TEST(PaintGdiTest, FrameRectAndRectangleOutlineInside) {
    Canvas c(12, 12);
    // Seven wide and five high: two rows of 7 plus the 3 remaining pixels of each side column make
    // 16 + 4 = 20 black pixels.
    RECT r{2, 2, 9, 7};
    FrameRect(c.dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(c.Count(RGB(0, 0, 0)), 2 * 7 + 2 * 3);
    EXPECT_EQ(c.At(2, 2), RGB(0, 0, 0));
    EXPECT_EQ(c.At(8, 6), RGB(0, 0, 0));
    EXPECT_EQ(c.At(3, 3), kWhite);

    Canvas d(12, 12);
    HBRUSH red = CreateSolidBrush(kRed);
    HPEN blue = CreatePen(PS_SOLID, 1, kBlue);
    SelectObject(d.dc, red);
    SelectObject(d.dc, blue);
    // The box is 5 by 4 with its border inside: 2 * 5 + 2 * 2 = 14 blue pixels surround a 3 by 2
    // red interior.
    Rectangle(d.dc, 1, 1, 6, 5);
    EXPECT_EQ(d.Count(kBlue), 2 * 5 + 2 * 2);
    EXPECT_TRUE(d.At(2, 2) == kRed && d.At(4, 3) == kRed);
    EXPECT_EQ(d.Count(kRed), 3 * 2);
    SelectObject(d.dc, GetStockObject(NULL_PEN));
    PatBlt(d.dc, 0, 0, 12, 12, WHITENESS);
    Rectangle(d.dc, 1, 1, 6, 5); // a null pen fills one pixel less each way
    EXPECT_TRUE(Filled(d, RECT{1, 1, 5, 4}, kRed));
    // Stock objects take the place of the red brush and the blue pen, so that neither is in use
    // when it is deleted.
    SelectObject(d.dc, GetStockObject(WHITE_BRUSH));
    SelectObject(d.dc, GetStockObject(BLACK_PEN));
    DeleteObject(red);
    DeleteObject(blue);
}

TEST(PaintGdiTest, LinesLeaveOutTheirEndPoint) {
    Canvas c(12, 12);
    MoveToEx(c.dc, 2, 5, nullptr);
    LineTo(c.dc, 8, 5);
    EXPECT_TRUE(Filled(c, RECT{2, 5, 8, 6}, RGB(0, 0, 0)));
    // The first line left (8, 5) white but made it the current position, so this one paints it as
    // its starting pixel.
    LineTo(c.dc, 8, 9); // on from the end point, which is the current position now
    EXPECT_EQ(c.At(8, 5), RGB(0, 0, 0));
    EXPECT_EQ(c.At(8, 8), RGB(0, 0, 0));
    EXPECT_EQ(c.At(8, 9), kWhite);
    POINT at{};
    // The third argument receives the position before the move, here the end of the last line.
    MoveToEx(c.dc, 0, 0, &at);
    EXPECT_EQ(at.x, 8);
    EXPECT_EQ(at.y, 9);
}

TEST(PaintGdiTest, OriginsMoveOutputAndClippingBoundsIt) {
    Canvas c(20, 20);
    HBRUSH red = CreateSolidBrush(kRed);
    // A device position is the logical one minus the window origin plus the viewport origin. Thus
    // x 1 to 3 becomes 5 to 7 and y 1 to 4 becomes 6 to 9.
    SetViewportOrgEx(c.dc, 5, 6, nullptr);
    SetWindowOrgEx(c.dc, 1, 1, nullptr);
    RECT r{1, 1, 3, 4};
    FillRect(c.dc, &r, red);
    EXPECT_TRUE(Filled(c, RECT{5, 6, 7, 9}, kRed));

    Canvas d(20, 20);
    // The saved state includes the clip region. After RestoreDC the same fill reaches all 20 * 20
    // = 400 pixels.
    const int saved = SaveDC(d.dc);
    EXPECT_EQ(IntersectClipRect(d.dc, 4, 5, 10, 8), SIMPLEREGION);
    RECT all{0, 0, 20, 20};
    FillRect(d.dc, &all, red);
    EXPECT_TRUE(Filled(d, RECT{4, 5, 10, 8}, kRed));
    RECT box{};
    EXPECT_EQ(GetClipBox(d.dc, &box), SIMPLEREGION);
    const RECT clip{4, 5, 10, 8};
    EXPECT_TRUE(EqualRect(&box, &clip) != FALSE);
    EXPECT_EQ(SetPixel(d.dc, 0, 0, kBlue), CLR_INVALID); // clipped away
    EXPECT_TRUE(RestoreDC(d.dc, saved));
    FillRect(d.dc, &all, red);
    EXPECT_EQ(d.Count(kRed), 400);
    DeleteObject(red);
}

// A 3 x 2 DIB, 8 bits a pixel, four palette entries, rows padded to 4 bytes.
struct TinyDib {
    // The header and the colours must stay first and in this order, because Info passes the object
    // itself as a BITMAPINFO.
    BITMAPINFOHEADER header{};
    RGBQUAD colors[4]{};
    uint8_t bits[2][4]{};
    TinyDib(bool bottomUp) {
        header.biSize = sizeof header;
        header.biWidth = 3;
        header.biHeight = bottomUp ? 2 : -2;
        header.biPlanes = 1;
        header.biBitCount = 8;
        header.biClrUsed = 4;
        // RGBQUAD lists blue, green, red, so the third value is the red one.
        colors[0] = RGBQUAD{0, 0, 255, 0}; // red
        colors[1] = RGBQUAD{0, 255, 0, 0}; // green
        colors[2] = RGBQUAD{255, 0, 0, 0}; // blue
        colors[3] = RGBQUAD{0, 0, 0, 0};   // black
        // The top row reads red, green, blue; the bottom row black, blue, 7 (beyond the table).
        const uint8_t top[3] = {0, 1, 2};
        const uint8_t bottom[3] = {3, 2, 7};
        // A bottom-up DIB stores its last row first, so the top row goes to index 1. Both layouts
        // describe the same picture and the test expects the same result from each.
        std::memcpy(bits[bottomUp ? 1 : 0], top, 3);
        std::memcpy(bits[bottomUp ? 0 : 1], bottom, 3);
    }
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(this); }
};

TEST(PaintGdiTest, PaletteDibsBlitInEitherRowOrderAndScale) {
    for (bool bottomUp : {true, false}) {
        SCOPED_TRACE(bottomUp ? "bottom-up" : "top-down");
        TinyDib dib(bottomUp);
        Canvas c(8, 8);
        // The result is the number of scan lines, 2, not a truth value.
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

        // Twice the size, so each source pixel covers a 2 by 2 block. Pixel (3, 2) comes from
        // source (1, 1), which is blue, and (5, 3) from source (2, 1), whose index 7 is past the
        // table.
        Canvas big(8, 8);
        StretchDIBits(big.dc, 0, 0, 6, 4, 0, 0, 3, 2, dib.bits, dib.Info(), DIB_RGB_COLORS,
                      SRCCOPY);
        EXPECT_TRUE(big.At(0, 0) == kRed && big.At(1, 1) == kRed && big.At(2, 0) != kRed);
        EXPECT_EQ(big.At(5, 3), RGB(0, 0, 0));
        EXPECT_EQ(big.At(3, 2), kBlue);

        Canvas same(8, 8);
        EXPECT_EQ(SetDIBitsToDevice(same.dc, 1, 2, 3, 2, 0, 0, 0, 2, dib.bits, dib.Info(),
                                    DIB_RGB_COLORS),
                  2);
        EXPECT_TRUE(same.SameAs(c));
    }
}

TEST(PaintGdiTest, BadDibsDrawNothing) {
    TinyDib dib(true);
    Canvas c(4, 4);
    // No DIB has 7 bits a pixel. Info points at this same header, so the change is seen by the
    // next call.
    dib.header.biBitCount = 7;
    EXPECT_EQ(
        StretchDIBits(c.dc, 0, 0, 3, 2, 0, 0, 3, 2, dib.bits, dib.Info(), DIB_RGB_COLORS, SRCCOPY),
        0);
    dib.header.biBitCount = 8;
    dib.header.biWidth = 0;
    EXPECT_EQ(
        StretchDIBits(c.dc, 0, 0, 3, 2, 0, 0, 3, 2, dib.bits, dib.Info(), DIB_RGB_COLORS, SRCCOPY),
        0);
    EXPECT_EQ(c.Count(kWhite), 16);
}

TEST(PaintGdiTest, BitBltCopiesBetweenMemoryContexts) {
    Canvas from(6, 6);
    SetPixel(from.dc, 2, 3, kRed);
    Canvas to(6, 6);
    // Source (1, 2) lands on destination (1, 1), so the red pixel at (2, 3) moves to (2, 2).
    EXPECT_TRUE(BitBlt(to.dc, 1, 1, 4, 4, from.dc, 1, 2, SRCCOPY));
    EXPECT_EQ(to.At(2, 2), kRed);
    EXPECT_EQ(to.Count(kRed), 1);
}

// Text lands where its glyph bitmaps say: the cell's top at y, the baseline
// tmAscent below it, each glyph at its origin.
TEST(PaintGdiTest, TextOutPlacesGlyphsExactlyInLiberationSans) {
    gditest::ScreenFont probe(gditest::Font(-20));
    // The fixed numbers at the end hold for this font file alone, so another match stops the test
    // here.
    ASSERT_NE(probe.File().find("LiberationSans-Regular"), std::string::npos);
    Canvas c(60, 40);
    HFONT font = MakeFont(-20);
    SelectObject(c.dc, font);
    SetBkMode(c.dc, TRANSPARENT);
    SetTextColor(c.dc, kBlue);
    ASSERT_TRUE(TextOutA(c.dc, 10, 5, "H", 1));
    GLYPHMETRICS gm{};
    std::vector<unsigned char> bits = probe.Bitmap('H', gm);
    const int ascent = probe.Metrics().tmAscent;
    const int left = 10 + gm.gmptGlyphOrigin.x;
    // The glyph origin's y counts upwards from the baseline, which lies ascent pixels below the
    // cell's top, so it is subtracted.
    const int top = 5 + ascent - gm.gmptGlyphOrigin.y;
    // One bit a pixel with rows padded to 4 bytes: a width of 14 gives (14 + 31) / 32 * 4 = 4. The
    // leftmost pixel is the highest bit of its byte.
    const size_t stride = (gm.gmBlackBoxX + 31) / 32 * 4;
    int inked = 0;
    for (UINT y = 0; y < gm.gmBlackBoxY; ++y) {
        for (UINT x = 0; x < gm.gmBlackBoxX; ++x) {
            const bool on = bits[y * stride + x / 8] & (0x80 >> (x % 8));
            ASSERT_EQ(c.At(left + int(x), top + int(y)) == kBlue, on) << x << "," << y;
            inked += on;
        }
    }
    // The loop looks only inside the glyph's box; equal totals show that nothing was drawn outside
    // it.
    EXPECT_EQ(c.Count(kBlue), inked);
    // The numbers themselves, so that a shift in both places shows too.
    EXPECT_EQ(ascent, 18);
    EXPECT_EQ(c.Ink().left, 11);
    EXPECT_EQ(c.Ink().top, 9);
    // The baseline is at 5 + 18 = 23, and the H stands on it, so its last inked row is 22.
    EXPECT_EQ(c.Ink().bottom, 23);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST(PaintGdiTest, AnOpaqueBackgroundFillsTheTextCell) {
    Canvas c(60, 30);
    HFONT font = MakeFont(-12);
    SelectObject(c.dc, font);
    // A new context has an opaque background mode, so setting the colour is enough to have the
    // cell painted.
    SetBkColor(c.dc, kRed);
    SetTextColor(c.dc, kBlue);
    TextOutA(c.dc, 3, 4, "Ab", 2);
    SIZE extent{};
    GetTextExtentPoint32A(c.dc, "Ab", 2, &extent);
    const RECT cell{3, 4, 3 + extent.cx, 4 + extent.cy};
    EXPECT_EQ(c.Ink().left, cell.left);
    EXPECT_EQ(c.Ink().right, cell.right);
    EXPECT_EQ(c.Ink().bottom, cell.bottom);
    // Each pixel of the cell must be exactly red or blue, which also rules out blended edge
    // pixels.
    EXPECT_EQ(c.Count(kRed) + c.Count(kBlue), extent.cx * extent.cy);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST(PaintGdiTest, DrawTextCentresWrapsAndMeasures) {
    HFONT font = MakeFont(-12);
    Canvas c(80, 40);
    Canvas expected(80, 40);
    for (Canvas* k : {&c, &expected}) {
        SelectObject(k->dc, font);
        SetBkMode(k->dc, TRANSPARENT);
    }
    RECT r{10, 5, 70, 35};
    // Compared with a TextOutA call at the centre worked out by hand. With DT_VCENTER the result
    // is the distance from the rectangle's top to the text's bottom, hence the offset plus the
    // text height.
    const int height = DrawTextA(c.dc, "OK", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SIZE extent{};
    GetTextExtentPoint32A(c.dc, "OK", 2, &extent);
    TextOutA(expected.dc, (10 + 70 - extent.cx) / 2, (5 + 35 - extent.cy) / 2, "OK", 2);
    EXPECT_TRUE(c.SameAs(expected));
    EXPECT_EQ(height, (5 + 35 - extent.cy) / 2 + extent.cy - 5);

    // A width of 1 fits no word, so the text breaks at both spaces into three lines. Words are not
    // split; the measured right side grows to the widest one, "three".
    RECT narrow{0, 0, 1, 0};
    const int lines = DrawTextA(c.dc, "one two three", -1, &narrow, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(lines, 3 * extent.cy);
    EXPECT_EQ(narrow.bottom, 3 * extent.cy);
    SIZE three{};
    GetTextExtentPoint32A(c.dc, "three", 5, &three);
    EXPECT_EQ(narrow.right, three.cx);

    RECT wide{0, 0, 500, 0};
    DrawTextA(c.dc, "&OK", -1, &wide, DT_SINGLELINE | DT_CALCRECT); // the marker takes no room
    EXPECT_EQ(wide.right, extent.cx);

    Canvas clipped(80, 40);
    SelectObject(clipped.dc, font);
    RECT box{0, 0, 6, 6};
    DrawTextA(clipped.dc, "WWWW", -1, &box, DT_LEFT);
    EXPECT_LE(clipped.Ink().right, 6);
    EXPECT_LE(clipped.Ink().bottom, 6);
    // The font must be out of all three contexts before it is deleted.
    for (Canvas* k : {&c, &expected, &clipped}) {
        SelectObject(k->dc, GetStockObject(SYSTEM_FONT));
    }
    DeleteObject(font);
}

TEST(PaintGdiTest, EdgesAndFocusRectangles) {
    Canvas c(10, 10);
    RECT r{0, 0, 10, 10};
    // BF_ADJUST shrinks r by the two-pixel edge on each side, leaving 2 to 8.
    DrawEdge(c.dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.bottom, 8);
    EXPECT_EQ(c.At(0, 0), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(c.At(9, 0), GetSysColor(COLOR_3DHILIGHT)); // the far corners go to the light side
    EXPECT_EQ(c.At(1, 1), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(c.At(8, 8), GetSysColor(COLOR_3DLIGHT));

    Canvas f(10, 10);
    RECT focus{1, 1, 9, 9};
    DrawFocusRect(f.dc, &focus);
    // The outline of an 8 by 8 square has 28 pixels and every second one is drawn. The drawing
    // inverts pixels, which is why repeating it restores them.
    EXPECT_EQ(f.Count(RGB(0, 0, 0)), 14);
    DrawFocusRect(f.dc, &focus); // a second call takes it away
    EXPECT_EQ(f.Count(kWhite), 100);
}

TEST(PaintGdiTest, ObjectsAreCountedAndDescribed) {
    // Other objects may already exist, so the counts are taken relative to this one.
    const SIZE_T before = TempoGdiObjectCount();
    HBRUSH brush = CreateSolidBrush(kRed);
    HPEN pen = CreatePen(PS_SOLID, 3, kBlue);
    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, 7, 5);
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(TempoGdiObjectCount(), before + 4);
    LOGPEN lp{};
    EXPECT_EQ(GetObjectA(pen, sizeof lp, &lp), int(sizeof lp));
    EXPECT_EQ(lp.lopnWidth.x, 3);
    BITMAP bm{};
    EXPECT_EQ(GetObjectA(bitmap, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 7);
    EXPECT_EQ(bm.bmHeight, 5);
    EXPECT_EQ(GetObjectType(bitmap), DWORD(OBJ_BITMAP));
    HGDIOBJ old = SelectObject(dc, bitmap);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), bitmap);
    EXPECT_EQ(GetPixel(dc, 6, 4), RGB(0, 0, 0)); // a new bitmap starts black
    // Column 7 is one past the last of a bitmap 7 wide.
    EXPECT_EQ(GetPixel(dc, 7, 4), CLR_INVALID);
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_FALSE(DeleteObject(brush));
    EXPECT_EQ(TempoGdiObjectCount(), before);
}

TEST(PaintGdiTest, AWindowDcWithoutASnapshotDrawsNowhereButSucceeds) {
    HDC dc = GetDC(nullptr);
    RECT r{0, 0, 10, 10};
    EXPECT_EQ(FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW)), 1);
    EXPECT_TRUE(TextOutA(dc, 0, 0, "x", 1));
    // The drawing calls report success although there is no surface; reading a pixel back is what
    // shows it.
    EXPECT_EQ(GetPixel(dc, 1, 1), CLR_INVALID);
    ReleaseDC(nullptr, dc);
}

} // namespace
