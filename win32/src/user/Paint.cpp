// USER's drawing helpers over GDI: system colours and their brushes, filled
// and framed rectangles, 3-D edges, focus rectangles, laid-out text, and
// bitmaps from resources.
#include "user/Paint.h"

#include "gdi/Objects.h"
#include "kernel/ResourceModule.h"
#include "user/WindowManager.h"

#include <array>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace tempowin::user {

namespace {

// The highest index plus one. A colour's place in the table is its COLOR_ index, so rows can't be
// reordered or dropped.
constexpr int kSysColorCount = COLOR_MENUBAR + 1;

// The classic scheme.
constexpr std::array<COLORREF, kSysColorCount> kSysColors = {
    RGB(192, 192, 192), // COLOR_SCROLLBAR
    RGB(0, 128, 128),   // COLOR_BACKGROUND
    RGB(0, 0, 128),     // COLOR_ACTIVECAPTION
    RGB(128, 128, 128), // COLOR_INACTIVECAPTION
    RGB(192, 192, 192), // COLOR_MENU
    RGB(255, 255, 255), // COLOR_WINDOW
    RGB(0, 0, 0),       // COLOR_WINDOWFRAME
    RGB(0, 0, 0),       // COLOR_MENUTEXT
    RGB(0, 0, 0),       // COLOR_WINDOWTEXT
    RGB(255, 255, 255), // COLOR_CAPTIONTEXT
    RGB(192, 192, 192), // COLOR_ACTIVEBORDER
    RGB(192, 192, 192), // COLOR_INACTIVEBORDER
    RGB(128, 128, 128), // COLOR_APPWORKSPACE
    RGB(0, 0, 128),     // COLOR_HIGHLIGHT
    RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192), // COLOR_3DFACE
    RGB(128, 128, 128), // COLOR_3DSHADOW
    RGB(128, 128, 128), // COLOR_GRAYTEXT
    RGB(0, 0, 0),       // COLOR_BTNTEXT
    RGB(192, 192, 192), // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255), // COLOR_3DHILIGHT
    RGB(0, 0, 0),       // COLOR_3DDKSHADOW
    RGB(223, 223, 223), // COLOR_3DLIGHT
    RGB(0, 0, 0),       // COLOR_INFOTEXT
    RGB(255, 255, 225), // COLOR_INFOBK
    RGB(192, 192, 192), // 25, unused
    RGB(0, 0, 255),     // COLOR_HOTLIGHT
    RGB(16, 132, 208),  // COLOR_GRADIENTACTIVECAPTION
    RGB(181, 181, 181), // COLOR_GRADIENTINACTIVECAPTION
    RGB(0, 0, 128),     // COLOR_MENUHILIGHT
    RGB(192, 192, 192), // COLOR_MENUBAR
};

const std::array<HBRUSH, kSysColorCount>& SysBrushes() {
    // Built once, on first use, and then shared by all callers; the language makes this
    // initialisation safe across threads.
    static const std::array<HBRUSH, kSysColorCount> brushes = [] {
        std::array<HBRUSH, kSysColorCount> b{};
        for (int i = 0; i < kSysColorCount; ++i) {
            b[size_t(i)] = gdi::CreatePermanentBrush(kSysColors[size_t(i)]);
        }
        return b;
    }();
    return brushes;
}

// A brush argument may name a system colour as its index plus one.
HBRUSH RealBrush(HBRUSH brush) {
    // COLOR_3DFACE is 15, so a brush value of 16 means that colour's brush. Null and real handles
    // fall outside the range and pass through unchanged.
    const auto value = reinterpret_cast<ULONG_PTR>(brush);
    if (value >= 1 && value <= ULONG_PTR(kSysColorCount)) {
        return GetSysColorBrush(int(value - 1));
    }
    return brush;
}

bool Fill(HDC dc, LONG left, LONG top, LONG right, LONG bottom, HBRUSH brush) {
    // Right and bottom are exclusive. An empty area counts as success, so callers that chain fills
    // carry on past it.
    if (right <= left || bottom <= top) {
        return true;
    }
    HGDIOBJ old = SelectObject(dc, brush);
    // If the brush can't be selected, PatBlt would paint with whatever brush the DC holds, so
    // nothing is drawn.
    if (old == nullptr) {
        return false;
    }
    PatBlt(dc, left, top, right - left, bottom - top, PATCOPY);
    // Putting the old brush back keeps the caller's selection and leaves a temporary brush free to
    // be deleted.
    SelectObject(dc, old);
    return true;
}

// One line of laid-out text: its bytes and the byte to underline (-1: none).
struct Line {
    std::string text;
    int underline = -1;
};

// Width of the first count bytes, which lets DrawTextA find where an underlined character begins
// and ends. It is 0 if the measuring call leaves the size unset.
LONG Extent(HDC dc, const std::string& text, size_t count) {
    SIZE size{};
    GetTextExtentPoint32A(dc, text.data(), int(count), &size);
    return size.cx;
}

// Takes out the '&' markers: "&&" is a literal '&', "&x" underlines x.
Line WithoutPrefixes(const std::string& raw, bool keep) {
    Line line;
    if (keep) {
        line.text = raw;
        return line;
    }
    for (size_t i = 0; i < raw.size(); ++i) {
        // "&File" becomes "File" with underline 0, and "A&&B" becomes "A&B" with none. If several
        // characters are marked, the last one is underlined; a lone '&' at the very end is
        // dropped.
        if (raw[i] == '&' && i + 1 < raw.size()) {
            ++i;
            if (raw[i] != '&') {
                line.underline = int(line.text.size());
            }
        } else if (raw[i] == '&') {
            continue;
        }
        line.text.push_back(raw[i]);
    }
    return line;
}

// Greedy word wrap at spaces; a word wider than the width keeps a line of
// its own.
void Wrap(HDC dc, const Line& paragraph, LONG width, std::vector<Line>& out) {
    const std::string& t = paragraph.text;
    auto emit = [&](size_t from, size_t to) {
        Line line{t.substr(from, to - from), -1};
        // The underline is an offset into the paragraph and must be rebased: offset 7 in a line
        // cut from 6 to 11 becomes 1. The other lines keep -1.
        if (paragraph.underline >= int(from) && paragraph.underline < int(to)) {
            line.underline = paragraph.underline - int(from);
        }
        out.push_back(std::move(line));
    };
    // An empty paragraph still yields a line, so blank lines take up height.
    if (t.empty()) {
        out.push_back(Line{});
        return;
    }
    size_t start = 0;
    while (start < t.size()) {
        size_t firstWord = start;
        // Leading spaces stay with the first word. This matters only at the start of a paragraph,
        // since later lines begin past their spaces.
        while (firstWord < t.size() && t[firstWord] == ' ') {
            ++firstWord;
        }
        // The first word is accepted without measuring, which guarantees progress even when the
        // width is zero or negative.
        size_t best = std::min(t.find(' ', firstWord), t.size());
        while (best < t.size()) {
            const size_t next = std::min(t.find(' ', best + 1), t.size());
            // Measures the whole candidate line, spaces included, and not a sum of words. If "one
            // two" fits but "one two three" does not, the lines are "one two" and "three".
            if (Extent(dc, t.substr(start, next - start), next - start) > width) {
                break;
            }
            best = next;
        }
        emit(start, best);
        start = best;
        // The spaces at a break belong to neither line.
        while (start < t.size() && t[start] == ' ') {
            ++start;
        }
    }
}

} // namespace

LRESULT DefaultControlColor(UINT msg, HDC dc) {
    // Edit controls and list boxes get the window colour; every other message gets the face
    // colour. The text and background colours are set on the DC to go with the returned brush.
    const bool window = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
    const int background = window ? COLOR_WINDOW : COLOR_3DFACE;
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(background));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(background));
}

HBRUSH ControlColor(HWND control, HDC dc, UINT msg) {
    LRESULT brush = 0;
    HWND parent = GetParent(control);
    // GetParent can also return the owner of a popup, so the style is checked to ask only a true
    // parent.
    if (parent != nullptr && (GetWindowLongPtrA(control, GWL_STYLE) & WS_CHILD)) {
        brush = SendMessageA(parent, msg, reinterpret_cast<WPARAM>(dc),
                             reinterpret_cast<LPARAM>(control));
    }
    // Zero means the parent chose nothing. A parent may also answer with a colour index plus one,
    // which RealBrush resolves below.
    if (brush == 0) {
        brush = DefaultControlColor(msg, dc);
    }
    return RealBrush(reinterpret_cast<HBRUSH>(brush));
}

// Checks a header, colour table and pixel rows lying in one block, and finds where the rows start.
// The outputs are written only on success and point into dib, so they last no longer than its
// data.
bool PackedDib(std::span<const BYTE> dib, const BITMAPINFO** info, const void** bits) {
    if (dib.size() < sizeof(BITMAPINFOHEADER)) {
        return false;
    }
    BITMAPINFOHEADER h;
    std::memcpy(&h, dib.data(), sizeof h);
    // The size limits keep the products below well within a 64-bit size_t.
    if (h.biSize < sizeof h || h.biSize > dib.size() || h.biWidth <= 0 || h.biHeight == 0 ||
        h.biHeight == INT32_MIN || h.biWidth > 65536 || h.biHeight > 65536 || h.biHeight < -65536) {
        return false;
    }
    size_t table = 0;
    if (h.biBitCount <= 8) {
        // A biClrUsed of 0 means a full table: 16 entries, or 64 bytes, at 4 bits. A larger count
        // than the depth allows is capped.
        const size_t full = size_t(1) << h.biBitCount;
        table = (h.biClrUsed == 0 ? full : std::min<size_t>(h.biClrUsed, full)) * 4;
    } else if (h.biCompression == BI_BITFIELDS) {
        table = 12;
    }
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, or 15 bytes, and take 16.
    const size_t stride = (size_t(h.biWidth) * h.biBitCount + 31) / 32 * 4;
    // A negative height marks rows stored top first; only its size counts here.
    const size_t rows = size_t(h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight);
    const size_t offset = h.biSize + table;
    // The offset is checked first because the subtraction is unsigned and would wrap if the offset
    // were larger.
    if (offset > dib.size() || stride * rows > dib.size() - offset) {
        return false;
    }
    // The header is read in place: resource data is 4-byte aligned.
    *info = reinterpret_cast<const BITMAPINFO*>(dib.data());
    *bits = dib.data() + offset;
    return true;
}

} // namespace tempowin::user

using namespace tempowin::user;

extern "C" DWORD WINAPI GetSysColor(int index) {
    // The 0 for a bad index is also black, so a caller can't tell the two apart; GetSysColorBrush
    // gives null instead.
    if (index < 0 || index >= kSysColorCount) {
        return 0;
    }
    return kSysColors[size_t(index)];
}

extern "C" HBRUSH WINAPI GetSysColorBrush(int index) {
    if (index < 0 || index >= kSysColorCount) {
        return nullptr;
    }
    return SysBrushes()[size_t(index)];
}

extern "C" int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (rect == nullptr) {
        return 0;
    }
    // An empty rectangle still returns 1, since Fill treats it as done.
    return Fill(dc, rect->left, rect->top, rect->right, rect->bottom, RealBrush(brush)) ? 1 : 0;
}

extern "C" int WINAPI FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (rect == nullptr) {
        return 0;
    }
    const RECT r = *rect;
    if (r.right <= r.left || r.bottom <= r.top) {
        return 1;
    }
    brush = RealBrush(brush);
    // Top and bottom take the full width and the sides only what lies between. In a rectangle up
    // to two pixels high the sides are empty, which Fill accepts.
    bool ok = Fill(dc, r.left, r.top, r.right, r.top + 1, brush);
    ok = ok && Fill(dc, r.left, r.bottom - 1, r.right, r.bottom, brush);
    ok = ok && Fill(dc, r.left, r.top + 1, r.left + 1, r.bottom - 1, brush);
    ok = ok && Fill(dc, r.right - 1, r.top + 1, r.right, r.bottom - 1, brush);
    return ok ? 1 : 0;
}

extern "C" BOOL WINAPI InvertRect(HDC dc, const RECT* rect) {
    if (rect == nullptr) {
        return FALSE;
    }
    // Inverting the same rectangle again restores the pixels.
    return PatBlt(dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                  DSTINVERT);
}

// Each border line is one pixel: the top and left lines stop short of the
// far corners, which belong to the bottom and right lines.
extern "C" BOOL WINAPI DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags) {
    if (rect == nullptr) {
        return FALSE;
    }
    RECT r = *rect;
    const bool soft = (flags & BF_SOFT) != 0;
    struct Border {
        UINT raised, sunken;
    };
    const Border layers[2] = {{BDR_RAISEDOUTER, BDR_SUNKENOUTER},
                              {BDR_RAISEDINNER, BDR_SUNKENINNER}};
    // The outer layer is drawn first; r then shrinks by the sides drawn, and the inner layer
    // follows on what is left.
    for (int layer = 0; layer < 2; ++layer) {
        int topLeft = -1;
        int bottomRight = -1;
        const bool outer = layer == 0;
        // Mono and flat fix both colours in advance, so the shading below, which applies only
        // while topLeft is negative, is skipped. Mono wins if both flags are set.
        if (flags & BF_MONO) {
            topLeft = bottomRight = outer ? COLOR_WINDOWFRAME : COLOR_WINDOW;
        } else if (flags & BF_FLAT) {
            topLeft = bottomRight = outer ? COLOR_3DSHADOW : COLOR_3DFACE;
        }
        // Raised wins if a layer has both bits set.
        if (edge & layers[layer].raised) {
            if (topLeft < 0) {
                topLeft = outer ? (soft ? COLOR_3DHILIGHT : COLOR_3DLIGHT)
                                : (soft ? COLOR_3DLIGHT : COLOR_3DHILIGHT);
                bottomRight = outer ? COLOR_3DDKSHADOW : COLOR_3DSHADOW;
            }
        } else if (edge & layers[layer].sunken) {
            if (topLeft < 0) {
                topLeft = outer ? (soft ? COLOR_3DDKSHADOW : COLOR_3DSHADOW)
                                : (soft ? COLOR_3DSHADOW : COLOR_3DDKSHADOW);
                bottomRight = outer ? COLOR_3DHILIGHT : COLOR_3DLIGHT;
            }
        } else {
            // A layer not asked for takes no room, so an inner edge alone is drawn right at the
            // rectangle's border.
            continue;
        }
        HBRUSH tl = GetSysColorBrush(topLeft);
        HBRUSH br = GetSysColorBrush(bottomRight);
        if (flags & BF_TOP) {
            Fill(dc, r.left, r.top, r.right - ((flags & BF_RIGHT) ? 1 : 0), r.top + 1, tl);
        }
        if (flags & BF_LEFT) {
            Fill(dc, r.left, r.top, r.left + 1, r.bottom - ((flags & BF_BOTTOM) ? 1 : 0), tl);
        }
        if (flags & BF_BOTTOM) {
            Fill(dc, r.left, r.bottom - 1, r.right, r.bottom, br);
        }
        if (flags & BF_RIGHT) {
            Fill(dc, r.right - 1, r.top, r.right, r.bottom, br);
        }
        r.left += (flags & BF_LEFT) ? 1 : 0;
        r.top += (flags & BF_TOP) ? 1 : 0;
        r.right -= (flags & BF_RIGHT) ? 1 : 0;
        r.bottom -= (flags & BF_BOTTOM) ? 1 : 0;
    }
    // By now r is the interior, so the fill leaves the lines alone.
    if (flags & BF_MIDDLE) {
        Fill(dc, r.left, r.top, r.right, r.bottom,
             GetSysColorBrush((flags & BF_MONO) ? COLOR_WINDOW : COLOR_3DFACE));
    }
    // The caller's rectangle changes only on request: a two-layer edge on all sides turns 0, 0,
    // 20, 10 into 2, 2, 18, 8, ready for the next part inside it.
    if (flags & BF_ADJUST) {
        *rect = r;
    }
    return TRUE;
}

// Every other pixel of the frame inverted, in a checkerboard fixed to the
// device context's coordinates.
extern "C" BOOL WINAPI DrawFocusRect(HDC dc, const RECT* rect) {
    if (rect == nullptr) {
        return FALSE;
    }
    const RECT r = *rect;
    if (r.right <= r.left || r.bottom <= r.top) {
        return TRUE;
    }
    auto flip = [dc](LONG x, LONG y) {
        if (((x + y) & 1) == 0) {
            COLORREF c = GetPixel(dc, x, y);
            if (c != CLR_INVALID) {
                // Flipping all the colour bits is its own inverse, so drawing the same rectangle
                // again erases it.
                SetPixel(dc, x, y, c ^ 0xFFFFFF);
            }
        }
    };
    for (LONG x = r.left; x < r.right; ++x) {
        flip(x, r.top);
        // In a rectangle one pixel high both rows are the same, and a second flip would undo the
        // first; the column check below does the same for width.
        if (r.bottom - 1 > r.top) {
            flip(x, r.bottom - 1);
        }
    }
    // Starts and ends one pixel in because the rows above have already flipped the corners.
    for (LONG y = r.top + 1; y < r.bottom - 1; ++y) {
        flip(r.left, y);
        if (r.right - 1 > r.left) {
            flip(r.right - 1, y);
        }
    }
    return TRUE;
}

extern "C" int WINAPI DrawTextA(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format) {
    if (text == nullptr || rect == nullptr) {
        return 0;
    }
    // A negative count means the text ends at its zero byte; otherwise exactly count bytes are
    // taken.
    const std::string all = count < 0 ? std::string(text) : std::string(text, size_t(count));
    TEXTMETRICA tm{};
    if (!GetTextMetricsA(dc, &tm)) {
        return 0;
    }
    const LONG lineHeight =
        tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
    const bool single = (format & DT_SINGLELINE) != 0;
    const bool keepPrefixes = (format & DT_NOPREFIX) != 0;
    const LONG width = rect->right - rect->left;

    std::vector<Line> lines;
    if (single) {
        lines.push_back(WithoutPrefixes(all, keepPrefixes));
    } else {
        size_t start = 0;
        // The test includes the end of the text, so empty text gives one line and "a\n" gives two,
        // the second empty.
        while (start <= all.size()) {
            size_t end = all.find('\n', start);
            if (end == std::string::npos) {
                end = all.size();
            }
            std::string raw = all.substr(start, end - start);
            if (!raw.empty() && raw.back() == '\r') {
                raw.pop_back();
            }
            const Line paragraph = WithoutPrefixes(raw, keepPrefixes);
            if (format & DT_WORDBREAK) {
                Wrap(dc, paragraph, width, lines);
            } else {
                lines.push_back(paragraph);
            }
            start = end + 1;
        }
    }
    // Each tab becomes a single space, not a jump to a tab stop. It is done before measuring so
    // that the widths match what is drawn.
    if (format & DT_EXPANDTABS) {
        for (Line& line : lines) {
            for (char& c : line.text) {
                c = c == '\t' ? ' ' : c;
            }
        }
    }

    std::vector<LONG> widths;
    LONG widest = 0;
    for (const Line& line : lines) {
        widths.push_back(Extent(dc, line.text, line.text.size()));
        widest = std::max(widest, widths.back());
    }
    const LONG textHeight = lineHeight * LONG(lines.size());
    LONG top = rect->top;
    if (single && (format & DT_VCENTER)) {
        top = (rect->top + rect->bottom - lineHeight) / 2;
    } else if (single && (format & DT_BOTTOM)) {
        top = rect->bottom - lineHeight;
    }
    // For centred or bottom-aligned text the result runs from the rectangle's top to the text's
    // bottom, 3 + 13 = 16 in that case; otherwise it is the height of all lines.
    const int result = int(
        single && (format & (DT_VCENTER | DT_BOTTOM)) ? top + textHeight - rect->top : textHeight);
    // Only measures: the rectangle keeps its left and top and is sized to the widest line and the
    // full text height.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + widest;
        rect->bottom = rect->top + textHeight;
        return result;
    }

    // The clip and the alignment set below are undone together by RestoreDC.
    const int saved = SaveDC(dc);
    if (!(format & DT_NOCLIP)) {
        IntersectClipRect(dc, rect->left, rect->top, rect->right, rect->bottom);
    }
    // The positions computed below are top left corners, so the caller's alignment must not apply.
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        LONG x = rect->left;
        if (format & DT_CENTER) {
            // A line wider than the rectangle starts left of it, and the clip cuts both ends
            // unless DT_NOCLIP is set.
            x = (rect->left + rect->right - widths[i]) / 2;
        } else if (format & DT_RIGHT) {
            x = rect->right - widths[i];
        }
        const LONG y = top + LONG(i) * lineHeight;
        TextOutA(dc, x, y, line.text.data(), int(line.text.size()));
        if (line.underline >= 0 && size_t(line.underline) < line.text.size()) {
            // The underline spans the difference between two prefix widths, so it follows the
            // marked character's own width. It is one pixel high, just under the baseline.
            const LONG from = x + Extent(dc, line.text, size_t(line.underline));
            const LONG to = x + Extent(dc, line.text, size_t(line.underline) + 1);
            HBRUSH ink = CreateSolidBrush(GetTextColor(dc));
            Fill(dc, from, y + tm.tmAscent + 1, to, y + tm.tmAscent + 2, ink);
            // Fill has already put the old brush back, so this one is free to be deleted.
            DeleteObject(ink);
        }
    }
    RestoreDC(dc, saved);
    return result;
}

extern "C" HBITMAP WINAPI LoadBitmapA(HINSTANCE instance, LPCSTR name) {
    if (instance == nullptr || name == nullptr) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr; // no system bitmaps here
    }
    const tempowin::ResourceEntry* entry = tempowin::FindModuleResource(instance, name, RT_BITMAP);
    const BITMAPINFO* info = nullptr;
    const void* bits = nullptr;
    // A missing resource and malformed bitmap data report the same error.
    if (entry == nullptr || !PackedDib(entry->data, &info, &bits)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // CBM_INIT fills the new bitmap from the resource's pixels, whose colours are read as RGB
    // values.
    return CreateDIBitmap(nullptr, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
}
