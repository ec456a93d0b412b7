// DrawTextA: text laid out in a rectangle, in lines, wrapped at words or not,
// aligned, with '&' prefixes underlined.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// One line of laid-out text: its bytes and the byte to underline (-1: none).
struct Line {
    std::string text;
    int underline = -1;
};

// Measures with the font selected into `dc`, so layout and drawing must use the same DC for their
// widths to agree.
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
        if (raw[i] == '&' && i + 1 < raw.size()) {
            ++i;
            if (raw[i] != '&') {
                // The index is taken before the character is pushed, so it counts output bytes:
                // "Save &As" becomes "Save As" with underline 5. With several markers the last one
                // wins.
                line.underline = int(line.text.size());
            }
        } else if (raw[i] == '&') {
            // A lone '&' at the very end marks nothing and is dropped.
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
        // The underline index moves from the paragraph to the piece that holds it: in "Save As"
        // broken after "Save", index 5 lies in the piece starting at 5 and becomes 0.
        if (paragraph.underline >= int(from) && paragraph.underline < int(to)) {
            line.underline = paragraph.underline - int(from);
        }
        out.push_back(std::move(line));
    };
    if (t.empty()) {
        // An empty paragraph still yields a line, so blank lines keep their height.
        out.push_back(Line{});
        return;
    }
    size_t start = 0;
    while (start < t.size()) {
        // Leading spaces are stepped over first, so `best` lands past `start` and each pass
        // consumes text. They stay in the emitted line and count towards its width.
        size_t firstWord = start;
        while (firstWord < t.size() && t[firstWord] == ' ') {
            ++firstWord;
        }
        size_t best = std::min(t.find(' ', firstWord), t.size());
        while (best < t.size()) {
            const size_t next = std::min(t.find(' ', best + 1), t.size());
            // The whole candidate line is measured again rather than summing word widths. One
            // exactly as wide as the rectangle still fits.
            if (Extent(dc, t.substr(start, next - start), next - start) > width) {
                break;
            }
            best = next;
        }
        emit(start, best);
        start = best;
        // The spaces at a break belong to neither line, so the next one starts at a word.
        while (start < t.size() && t[start] == ' ') {
            ++start;
        }
    }
}

} // namespace

extern "C" int WINAPI DrawTextA(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format) {
    if (text == nullptr || rect == nullptr) {
        return 0;
    }
    // A negative count means the text ends at its NUL; otherwise exactly `count` bytes are taken.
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
        // The test is <= so that empty text still passes once and gives one empty line.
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
    if (format & DT_EXPANDTABS) {
        for (Line& line : lines) {
            for (char& c : line.text) {
                // One tab becomes one space, which keeps the underline indexes valid. This comes
                // before measuring, so the widths match what is drawn.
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
    // Vertical alignment applies to single-line text only, and DT_VCENTER wins over DT_BOTTOM.
    LONG top = rect->top;
    if (single && (format & DT_VCENTER)) {
        top = (rect->top + rect->bottom - lineHeight) / 2;
    } else if (single && (format & DT_BOTTOM)) {
        top = rect->bottom - lineHeight;
    }
    // For centred or bottom-aligned text the result runs from the rectangle's top to the text's
    // bottom. With top 10, bottom 50 and line height 16, the text starts at 22 and the result is
    // 28.
    const int result = int(
        single && (format & (DT_VCENTER | DT_BOTTOM)) ? top + textHeight - rect->top : textHeight);
    // Only the right and bottom edges are changed, and nothing is drawn. Wrapping has already used
    // the width the caller passed in.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + widest;
        rect->bottom = rect->top + textHeight;
        return result;
    }

    // The clip region and text alignment changed below are the caller's, so they are saved here
    // and put back by RestoreDC.
    const int saved = SaveDC(dc);
    if (!(format & DT_NOCLIP)) {
        IntersectClipRect(dc, rect->left, rect->top, rect->right, rect->bottom);
    }
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        LONG x = rect->left;
        if (format & DT_CENTER) {
            x = (rect->left + rect->right - widths[i]) / 2;
        } else if (format & DT_RIGHT) {
            x = rect->right - widths[i];
        }
        const LONG y = top + LONG(i) * lineHeight;
        TextOutA(dc, x, y, line.text.data(), int(line.text.size()));
        if (line.underline >= 0 && size_t(line.underline) < line.text.size()) {
            // The marked character's edges are the widths of the text before it and through it,
            // both measured from the line's start.
            const LONG from = x + Extent(dc, line.text, size_t(line.underline));
            const LONG to = x + Extent(dc, line.text, size_t(line.underline) + 1);
            HBRUSH ink = CreateSolidBrush(GetTextColor(dc));
            // A bar one pixel high, just below the baseline; FillRect leaves out the bottom and
            // right edges.
            const RECT underline{from, y + tm.tmAscent + 1, to, y + tm.tmAscent + 2};
            FillRect(dc, &underline, ink);
            DeleteObject(ink);
        }
    }
    RestoreDC(dc, saved);
    return result;
}
