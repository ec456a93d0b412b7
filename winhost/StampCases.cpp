/*
 * Builds the table of stamp cases that RenderCase turns into frames and CompareFrames looks up by
 * name. Three key builders turn a pixel count, a float or a colour into the raw words a track
 * stores. Timecode and Value fill in a base case, and With applies a small change to a copy, so an
 * entry states just what differs from the defaults. MakeCases runs once, at the first call of
 * StampCases, and later calls return the same vector. Case names also serve as file names, so they
 * must stay unique and free of path characters.
 */
#include "winhost/StampCases.h"

#include "filter/TimecodeIdentity.h"

#include <bit>
#include <cstring>

namespace stamphost {

// Copies the integer's bits unchanged into the first word, so a negative position keeps its two's
// complement form: 103 is stored as 0x67, -1 as 0xFFFFFFFF. The other two words stay zero.
CaseKey PositionKey(TrackId track, int frame, LONG pixels) {
    CaseKey k;
    k.track = track;
    k.frame = frame;
    std::memcpy(&k.bits[0], &pixels, sizeof pixels);
    return k;
}

// Stores the float's bit pattern, not its rounded value: 18.0f becomes 0x41900000.
CaseKey FloatKey(TrackId track, int frame, float value) {
    CaseKey k;
    k.track = track;
    k.frame = frame;
    k.bits[0] = std::bit_cast<uint32_t>(value);
    return k;
}

// Goes through Color to get the components, then stores the bits of each in a word of its own. The
// bit_cast compiles only while a component is 32 bits wide.
CaseKey ColorKey(TrackId track, int frame, PackedRGB color) {
    const Color c(color);
    CaseKey k;
    k.track = track;
    k.frame = frame;
    k.bits[0] = std::bit_cast<uint32_t>(c.r);
    k.bits[1] = std::bit_cast<uint32_t>(c.g);
    k.bits[2] = std::bit_cast<uint32_t>(c.b);
    return k;
}

namespace {

// The four start values differ from each other and from zero, so a stamp that swaps or drops one
// of them shows different text. The sign of size is kept, as it chooses between cell height and em
// height.
StampCase Timecode(std::string name, const char* face, float size) {
    StampCase c;
    c.name = std::move(name);
    c.face = face;
    c.size = size;
    c.startHours = 1;
    c.startMinutes = 2;
    c.startSeconds = 3;
    c.startFrames = 4;
    return c;
}

// Starts from Timecode, so the start time is filled in here too. The case keeps the prefix pointer
// and not a copy of the text, so the prefix must outlive the table; the callers pass string
// literals.
StampCase Value(std::string name, const char* face, float size, const char* prefix, float value) {
    StampCase c = Timecode(std::move(name), face, size);
    c.valueMode = true;
    c.prefix = prefix;
    c.value = value;
    return c;
}

// Takes the case by value, so the change touches a private copy and the result can go straight
// into add.
template <typename Change> StampCase With(StampCase c, Change change) {
    change(c);
    return c;
}

std::vector<StampCase> MakeCases() {
    const char* const arial = "Arial";
    const char* const serif = "Liberation Serif";
    const char* const mono = "Liberation Mono";
    // Mixed letters, digits and punctuation, with the pairs whose advances
    // GDI rounds apart from their sum.
    const char* const mixed = "Take 12b, Shot #7/Ay: ";
    std::vector<StampCase> cases;
    auto add = [&](StampCase c) { cases.push_back(std::move(c)); };

    // Heights from small to large, positive (the cell) and negative (the em).
    for (float size : {8.0f, 13.0f, 18.0f, 24.0f, 40.0f, 57.0f}) {
        for (const char* face : {arial, serif, mono}) {
            // This compares pointers, not text. It works because the loop takes its faces from the
            // same three variables; a face written as a fresh literal could fall through to
            // "mono".
            const std::string base = face == arial ? "arial" : face == serif ? "serif" : "mono";
            add(Timecode(base + "_" + std::to_string(int(size)), face, size));
            // The m stands in for the minus sign: size 13 gives arial_13 with 13 and arial_m13
            // with -13.
            add(Timecode(base + "_m" + std::to_string(int(size)), face, -size));
        }
    }
    // The default frame is 56 pixels high and would cut off most of a stamp of this size, hence
    // the larger frame.
    add(With(Timecode("arial_120", arial, 120.0f), [](StampCase& c) {
        c.width = 720;
        c.height = 140;
    }));
    add(With(Timecode("serif_m100", serif, -100.0f), [](StampCase& c) {
        c.width = 720;
        c.height = 140;
    }));
    add(With(Timecode("mono_m6", mono, -6.0f), [](StampCase& c) { c.height = 16; }));
    add(With(Timecode("serif_18_box", serif, 18.0f), [](StampCase& c) {
        c.box = true;
        c.wineDisagrees =
            "Wine's ':' in Liberation Serif 18 advances 3 pixels by its GGO_BITMAP answer, which "
            "moves the pen, and 4 by its GGO_METRICS answer, which its text extent adds up: its "
            "box is 3 pixels wider than its text. Ours gives a glyph one advance, as the "
            "documentation describes GLYPHMETRICS and the extent, so the box ends with the text.";
    }));

    // Bold and italic.
    for (const char* face : {arial, serif, mono}) {
        // The same pointer comparison as above, with the same condition on the loop's values.
        const std::string base = face == arial ? "arial" : face == serif ? "serif" : "mono";
        add(With(Timecode(base + "_bold_30", face, 30.0f), [](StampCase& c) { c.weight = 700; }));
        add(With(Timecode(base + "_bold_m22", face, -22.0f), [](StampCase& c) {
            c.weight = FW_BOLD;
            c.box = true;
        }));
        add(With(Timecode(base + "_italic_27", face, 27.0f), [](StampCase& c) { c.italic = 1; }));
        add(With(Timecode(base + "_bolditalic_m35", face, -35.0f), [](StampCase& c) {
            c.weight = FW_BOLD;
            c.italic = 1;
        }));
    }

    // Value mode behind a prefix of mixed letters, digits and punctuation.
    add(With(Value("value_arial_20_box", arial, 20.0f, mixed, 3.14159f),
             [](StampCase& c) { c.box = true; }));
    add(Value("value_serif_m17", serif, -17.0f, mixed, -0.000123f));
    add(With(Value("value_mono_19", mono, 19.0f, "A1b2-C3d4/e5? (x)", 1e10f),
             [](StampCase& c) { c.width = 260; }));
    add(With(Value("value_arial_bold_m26", arial, -26.0f, "Lv. 9 & WAVE%", 42.0f),
             [](StampCase& c) {
                 c.weight = FW_BOLD;
                 c.italic = 1;
                 c.box = true;
                 c.width = 240;
                 c.wineDisagrees = "Wine's 'V' in Arial bold italic -26 advances 16 pixels by its "
                                   "GGO_BITMAP answer and 17 by its GGO_METRICS answer, which its "
                                   "text extent adds up: its box is 1 pixel wider than its text. "
                                   "Ours gives a glyph one advance.";
             }));

    // Double-byte text: Shift-JIS and Unified Hangul, in the faces a user
    // of those code pages picks.
    add(With(Value("cp932_gothic_m24", "MS Gothic", -24.0f,
                   "\x83\x65\x83\x58\x83\x67 No.5 \x93\xfa\x96\x7b: ", 12.5f),
             [](StampCase& c) {
                 // Code page and character set have to change together: RenderCase sets the first
                 // for the host and writes the second into the font record, and the prefix bytes
                 // are double-byte text only under both.
                 c.codePage = 932;
                 c.charSet = SHIFTJIS_CHARSET;
                 c.box = true;
                 c.width = 260;
             }));
    add(With(Timecode("cp932_gothic_30", "MS Gothic", 30.0f), [](StampCase& c) {
        c.codePage = 932;
        c.charSet = SHIFTJIS_CHARSET;
    }));
    // The prefix is spelled as byte escapes so that the encoding of the source file cannot alter
    // it.
    add(With(Value("cp949_gulim_26", "Gulim", 26.0f, "\xb0\xa1\xb3\xaa\xb4\xd9 7\xc8\xb8: ", -2.5f),
             [](StampCase& c) {
                 c.codePage = 949;
                 c.charSet = HANGEUL_CHARSET;
                 c.width = 240;
             }));
    add(With(Timecode("cp949_gulim_m20_box", "Gulim", -20.0f), [](StampCase& c) {
        c.codePage = 949;
        c.charSet = HANGEUL_CHARSET;
        c.box = true;
    }));

    // Stamps clipped at each edge, with the box.
    struct Edge {
        const char* name;
        LONG x, y;
    };
    // The positions are chosen against the default frame of 200 by 56: x 150 leaves 50 columns to
    // the right edge, y 40 leaves 16 rows for a font height of 28, and the negative values start
    // outside the frame.
    for (const Edge& e : {Edge{"left", -23, 10}, Edge{"right", 150, 12}, Edge{"top", 20, -11},
                          Edge{"bottom", 30, 40}, Edge{"corner", -17, -9}}) {
        // Capturing e by reference is fine because With runs the lambda before the loop moves on.
        add(With(Timecode(std::string("clip_") + e.name, arial, 28.0f), [&](StampCase& c) {
            c.x = e.x;
            c.y = e.y;
            c.box = true;
        }));
    }

    // The frame's own pixel types, with and without alpha.
    struct Pixels {
        const char* name;
        PixelType type;
        int channels;
    };
    // PatternStorage writes a pattern for just these four pixel types, so a type added here needs
    // a branch there as well.
    for (const Pixels& p :
         {Pixels{"uint8_rgb", PixelType::UInt8, 3}, Pixels{"uint8_rgba", PixelType::UInt8, 4},
          Pixels{"uint16_rgb", PixelType::UInt16, 3}, Pixels{"half_rgba", PixelType::Half, 4},
          Pixels{"float_rgb", PixelType::Float, 3}, Pixels{"float_rgba", PixelType::Float, 4}}) {
        add(With(Timecode(std::string("pixels_") + p.name, serif, -21.0f), [&](StampCase& c) {
            c.pixels = p.type;
            c.channels = p.channels;
            c.box = true;
        }));
    }

    // Keyed tracks, rendered between keys, in a job that does not start at 0.
    add(With(Timecode("keyed_motion", arial, 20.0f), [](StampCase& c) {
        c.firstFrame = 1001;
        c.lastFrame = 1100;
        c.frame = 1007;
        c.framesPerSecond = 24;
        c.sceneRate = 24;
        c.box = true;
        c.width = 260;
        c.height = 80;
        c.keys = {PositionKey(kTrackX, 1001, 3),
                  PositionKey(kTrackX, 1011, 103),
                  PositionKey(kTrackY, 1001, 40),
                  PositionKey(kTrackY, 1011, 0),
                  FloatKey(kTrackSize, 1001, 18.0f),
                  FloatKey(kTrackSize, 1011, 38.0f),
                  ColorKey(kTrackTextColor, 1001, 0x0000FF),
                  ColorKey(kTrackTextColor, 1011, 0xFF00FF),
                  ColorKey(kTrackBackColor, 1001, 0x101010),
                  ColorKey(kTrackBackColor, 1011, 0x80FF80)};
    }));
    // Frame 13 is off the midpoint of the two keys, where a symmetric ease and a straight line
    // would meet; the straight line passes 1.65 here.
    add(With(Value("keyed_value", mono, 22.0f, "v=", 0.0f), [](StampCase& c) {
        c.frame = 13;
        c.keys = {FloatKey(kTrackValue, 0, 1.0f), FloatKey(kTrackValue, 20, 2.0f)};
        // FloatKey makes linear keys, so the kind is changed after the list is assigned.
        c.keys[0].kind = KeyInterpolation::Smooth;
    }));
    // A listed case is excused only its box: the same stamp without the box
    // must agree like any other case.
    const size_t listed = cases.size();
    for (size_t i = 0; i < listed; ++i) {
        if (cases[i].wineDisagrees != nullptr) {
            // A copy and not a reference, because push_back may move the vector's elements. The
            // twin of serif_18_box is named serif_18_box_text.
            StampCase text = cases[i];
            text.name += kTextOnlySuffix;
            text.box = false;
            text.wineDisagrees = nullptr;
            cases.push_back(std::move(text));
        }
    }
    return cases;
}

} // namespace

const std::vector<StampCase>& StampCases() {
    static const std::vector<StampCase> cases = MakeCases();
    return cases;
}

} // namespace stamphost
