/*
 * Renders frames through TimecodeFilter and compares the bitmap and the settings record with what
 * they should hold afterwards. Job builds a filter with tracks, a source bitmap and job
 * information; a test then sets track values or record fields, calls Render and reads the pixels
 * back. Expected draws the same text directly on a StampCanvas from the record as the render left
 * it, so those comparisons test the driver's choice of text, colours, font and position, not the
 * canvas itself. The animated test adds measurements of the background box that do not depend on
 * Expected.
 */
#include "filter/TimecodeFilter.h"
#include "host/CStr.h"
#include "host/TrackViewNode.h"
#include "render/ColorEncoding.h"
#include "render/StampCanvas.h"
#include "StampTextDrawing.h"

#include <tempohost/Control.h>
#include <tempohost/Interface.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

const BMM_Color_64 kBlack{0, 0, 0, 0xFFFF};

// One prepared row is written to each line of the new bitmap. The size is narrowed to WORD, so
// width and height must stay within 0 to 65535.
Bitmap Frame(int width, int height, BMM_Color_64 fill = kBlack) {
    Bitmap bitmap(BitmapStorage::Create(PixelType::UInt16, WORD(width), WORD(height), 4));
    std::vector<BMM_Color_64> row(size_t(width), fill);
    for (int y = 0; y < height; ++y) {
        bitmap.Storage()->PutPixels(0, y, width, row.data());
    }
    return bitmap;
}

// Rows follow each other without gaps, so pixel (x, y) is at y * width + x. FindBox relies on this
// to turn an index back into coordinates.
std::vector<BMM_Color_64> Pixels(const Bitmap& bitmap) {
    const BitmapStorage* s = bitmap.Storage();
    std::vector<BMM_Color_64> pixels(size_t(s->Width()) * s->Height());
    for (int y = 0; y < s->Height(); ++y) {
        s->GetPixels(0, y, s->Width(), pixels.data() + size_t(y) * s->Width());
    }
    return pixels;
}

// A filter with its six tracks, rendering frame `index` of a job that starts at `first`.
struct Job {
    // The filter keeps pointers to info and bitmap, which is why Render can change the frame
    // index, and a test can replace the bitmap's contents, without setting them again. A copied
    // Job would still point into the first one.
    TimecodeFilter filter;
    ImageFilterInfo info;
    Bitmap bitmap;

    // The record is filled before FilterUpdate, which makes the node and its tracks. From then on
    // a render overwrites the animated fields from their tracks, so tests change those through
    // Track or Key. The last frame is inclusive: first + 47 makes 48 frames.
    explicit Job(int width = 320, int height = 60, int first = 0) : bitmap(Frame(width, height)) {
        GetHostInterface()->SetFrameRate(30);
        info.jobFirstFrame = first;
        info.jobLastFrame = first + 47;
        info.jobFrameIndex = 0;
        filter.SetFilterInfo(&info);
        filter.SetSource(&bitmap);
        filter.config.posX = 4;
        filter.config.posY = 3;
        filter.config.fontSize = 24.0f;
        filter.config.textColor = Color(1.0f, 1.0f, 1.0f);
        filter.config.backColor = Color(0.0f, 0.0f, 1.0f);
        filter.FilterUpdate();
    }

    // Works only after FilterUpdate, since the controller hangs from the node made there.
    KeyframeControl& Track(TrackId id) {
        return *GetKeyframeControl(filter.Node()->GetController(id));
    }
    // A frame lasts 160 time units at the rate of 30 that the constructor sets, so frame 1001 is
    // at 160160. The frame is absolute, not counted from the job's start. The pointer must lead to
    // the track's own type: int for X, float for Size, Color for the colours.
    void Key(TrackId id, int frame, const void* value) {
        Track(id).SetKey(frame * 160, value, KeyInterpolation::Linear);
    }
    // The index counts from the job's first frame, so index 0 of a job that starts at 1001 reads
    // the tracks at frame 1001.
    int Render(int index) {
        info.jobFrameIndex = index;
        return filter.RenderFrame(nullptr);
    }
};

// What the canvas draws for this exact text with the record's settings, as
// the render driver must have drawn it.
std::vector<BMM_Color_64> Expected(const TimecodeConfig& config, const std::string& text, int width,
                                   int height) {
    // The size must be that of the rendered bitmap, because whole pixel vectors are compared.
    Bitmap bitmap = Frame(width, height);
    StampCanvas canvas(nullptr, &bitmap);
    canvas.SetDrawColor(config.textColor);
    LOGFONTA font = config.logFont;
    // The height comes from the size, cut toward zero as the driver does it, and replaces whatever
    // logFont held. The size must therefore fit in a LONG here.
    font.lfHeight = LONG(config.fontSize);
    canvas.SetFont(font);
    canvas.DrawStampText(config.posX, config.posY, CStr(text.c_str()), config.useBackground,
                         ColorToPackedRounded(config.backColor));
    // The pixels are read after WriteBack, once the drawing has reached the bitmap.
    canvas.WriteBack();
    return Pixels(bitmap);
}

void SetStart(TimecodeConfig& c, LONG h, LONG m, LONG s, LONG f, LONG rate) {
    c.startHours = h;
    c.startMinutes = m;
    c.startSeconds = s;
    c.startFrames = f;
    c.framesPerSecond = rate;
}

TEST(RenderFrame, StampsTheTimecodeOrTheValueText) {
    struct Case {
        LONG start[5]; // hours, minutes, seconds, frames, rate
        // The index is added to the start time in frames: 4 + 26 is 30, which carries into one
        // more second. The total is an unsigned 32-bit count, so -1 is 4294967295 frames; at 30 a
        // second that is 143165576 seconds and 15 frames, or 39768:12:56:15. At rate 0 nothing
        // carries and the 12 stays in the frames field.
        int frameIndex;
        LONG showValue;
        const char* prefix;
        // Value mode prints three significant digits without trailing zeros: 12.345 becomes 12.3
        // and 0.0001234 becomes 0.000123. The prefix goes directly in front, so its space must be
        // part of it.
        float value;
        const char* text;
    } cases[] = {
        {{1, 2, 3, 4, 30}, 0, 0, "", 0, "01:02:03:04"},
        {{1, 2, 3, 4, 30}, 26, 0, "", 0, "01:02:04:00"},
        {{0, 0, 0, 45, 30}, 0, 0, "", 0, "00:00:01:15"},
        {{59, 59, 59, 59, 59}, 0, 0, "", 0, "60:00:00:00"},
        {{0, 0, 0, 0, 1}, 100 * 3600 - 1, 0, "", 0, "99:59:59:00"},
        {{0, 0, 0, 0, 1}, 100 * 3600, 0, "", 0, "100:00:00:00"},
        {{0, 0, 0, 0, 30}, -1, 0, "", 0, "39768:12:56:15"},
        {{0, 0, 0, -1, 30}, 0, 0, "", 0, "39768:12:56:15"},
        {{0, 0, 0, 0, 0}, 12, 0, "", 0, "00:00:00:12"},
        {{0, 0, 0, 5, 30}, 0, 2, "", 0, "00:00:00:05"}, // only 1 selects value mode
        {{0, 0, 0, 0, 30}, 0, 1, "", 12.345f, "12.3"},
        {{0, 0, 0, 0, 30}, 0, 1, "", -7.0f, "-7"},
        {{0, 0, 0, 0, 30}, 0, 1, "", 0.0001234f, "0.000123"},
        {{0, 0, 0, 0, 30}, 0, 1, "Take ", 2.0f, "Take 2"},
    };
    for (const Case& c : cases) {
        Job job;
        SetStart(job.filter.config, c.start[0], c.start[1], c.start[2], c.start[3], c.start[4]);
        job.filter.config.showValue = c.showValue;
        std::strcpy(job.filter.config.prefix, c.prefix);
        // The number goes in through its track, because a render replaces config.value with what
        // the track holds.
        job.Track(kTrackValue).SetConstantValue(&c.value);
        ASSERT_EQ(job.Render(c.frameIndex), 1) << c.text;
        EXPECT_EQ(Pixels(job.bitmap), Expected(job.filter.config, c.text, 320, 60)) << c.text;
    }
}

TEST(RenderFrame, ReducesAnimatedColoursTo8BitsWithoutClamping) {
    struct Case {
        float channel;
        BYTE byte;
    } cases[] = {{0.5f, 127}, {1.0f, 255}, {1.002f, 0}, {-0.1f, 230}};
    for (const Case& c : cases) {
        Job job;
        const Color value(c.channel, 0.0f, c.channel);
        job.Track(kTrackTextColor).SetConstantValue(&value);
        job.Track(kTrackBackColor).SetConstantValue(&value);
        ASSERT_EQ(job.Render(0), 1);
        // Green is 0 in the input, so the byte belongs in the lowest and highest positions: 127
        // gives 0x7F007F. The cast selects the Color constructor that takes a packed value.
        const Color expected(PackedRGB(c.byte | (c.byte << 16)));
        EXPECT_EQ(job.filter.config.textColor, expected) << c.channel;
        EXPECT_EQ(job.filter.config.backColor, expected) << c.channel;
    }
}

TEST(RenderFrame, WithoutASourceUpdatesTheAnimatedFieldsAndDrawsNothing) {
    Job job;
    const int x = 77;
    const float size = 31.9f, value = 2.5f;
    const Color text(0.5f, 0.5f, 0.5f);
    job.Track(kTrackX).SetConstantValue(&x);
    job.Track(kTrackSize).SetConstantValue(&size);
    job.Track(kTrackValue).SetConstantValue(&value);
    job.Track(kTrackTextColor).SetConstantValue(&text);
    const std::vector<BMM_Color_64> before = Pixels(job.bitmap);
    // The filter loses its source but the job still owns the bitmap, so its pixels can be compared
    // with the copy taken before.
    job.filter.SetSource(nullptr);
    // The result is 0, yet the tracks have already been read into the record. The font height is
    // set later, on the drawing path, so it keeps its old value although the size is now 31.9.
    EXPECT_EQ(job.Render(0), 0);
    EXPECT_EQ(job.filter.config.posX, 77);
    EXPECT_EQ(job.filter.config.fontSize, 31.9f);
    EXPECT_EQ(job.filter.config.value, 2.5f);
    EXPECT_EQ(job.filter.config.textColor, Color(PackedRGB(0x7F7F7F)));
    EXPECT_EQ(job.filter.config.logFont.lfHeight, 10); // untouched
    EXPECT_EQ(Pixels(job.bitmap), before);
}

// The cut is toward zero, so -3.7 gives -3 and not -4. NaN, infinity and 3e9, which is past the
// LONG range, all give INT32_MIN, and the render must still succeed with such a height.
TEST(RenderFrame, FontHeightIsTheTruncatedSize) {
    struct Case {
        float size;
        LONG height;
    } cases[] = {{10.9f, 10},
                 {-3.7f, -3},
                 {48.0f, 48},
                 {std::numeric_limits<float>::quiet_NaN(), INT32_MIN},
                 {std::numeric_limits<float>::infinity(), INT32_MIN},
                 {3e9f, INT32_MIN}};
    for (const Case& c : cases) {
        Job job(40, 20);
        job.Track(kTrackSize).SetConstantValue(&c.size);
        ASSERT_EQ(job.Render(0), 1);
        EXPECT_EQ(job.filter.config.logFont.lfHeight, c.height) << c.size;
    }
}

TEST(RenderFrame, MissingTracksKeepTheRecordsValues) {
    TimecodeFilter filter; // no FilterUpdate: no node, no tracks
    Bitmap bitmap = Frame(200, 40);
    ImageFilterInfo info;
    filter.SetSource(&bitmap);
    filter.SetFilterInfo(&info);
    // These channels would change if they were reduced to 8 bits, so finding them intact shows
    // that the reduction applies to values from a track.
    filter.config.textColor = Color(0.5f, 0.25f, 0.125f);
    filter.config.posX = -5;
    EXPECT_EQ(filter.RenderFrame(nullptr), 1);
    EXPECT_EQ(filter.config.textColor, Color(0.5f, 0.25f, 0.125f)); // neither reduced nor replaced
    EXPECT_EQ(filter.config.posX, -5);
    // Comparing with an untouched frame shows that the stamp is drawn even without tracks.
    EXPECT_NE(Pixels(bitmap), Pixels(Frame(200, 40)));
}

TEST(RenderFrame, UnterminatedLoadedPrefixNeverReachesTheFieldsBehindIt) {
    Job job(900, 40);
    TimecodeConfig block = job.filter.config;
    block.showValue = 1;
    // Every byte of the array is filled, so no terminator is left and the length of the text has
    // to be limited by the filter. The record goes in through LoadConfigure, as a saved one would.
    std::memset(block.prefix, 'W', sizeof block.prefix);
    ASSERT_EQ(job.filter.LoadConfigure(&block), 1);
    ASSERT_EQ(job.Render(0), 1);
    // The stamp shows 252 W's and the value "0", nothing of the pointers after the record.
    TimecodeConfig expected = job.filter.config;
    EXPECT_EQ(Pixels(job.bitmap), Expected(expected, std::string(252, 'W') + "0", 900, 40));
}

// Finds the background box: the rectangle of pixels in the box colour.
struct Box {
    // The bounds are inclusive, so bottom - top is one less than the number of rows. If no pixel
    // matches, right stays at -1, below left.
    int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
};
// A pixel counts when it equals the colour exactly. Glyphs drawn inside the box leave holes that
// do not matter, but a matching pixel elsewhere would stretch the result.
Box FindBox(const std::vector<BMM_Color_64>& pixels, int width, BMM_Color_64 colour) {
    Box b;
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (pixels[i] == colour) {
            const int x = int(i % size_t(width)), y = int(i / size_t(width));
            b.left = std::min(b.left, x);
            b.right = std::max(b.right, x);
            b.top = std::min(b.top, y);
            b.bottom = std::max(b.bottom, y);
        }
    }
    return b;
}

TEST(RenderFrame, AnimatedJobMovesGrowsAndRecoloursTheStampFrameByFrame) {
    const int width = 640, height = 120;
    Job job(width, height, 1001);
    // Linear keys over the job's 48 frames: X 0 -> 470, Size 12 -> 59, text red -> blue.
    const int x0 = 0, x1 = 470;
    // Over the 47 steps between the keys X grows by 10 and the size by 1 a frame, so index 10 has
    // X at 100 and size 22.
    const float size0 = 12.0f, size1 = 59.0f;
    const Color red(1.0f, 0.0f, 0.0f), blue(0.0f, 0.0f, 1.0f);
    job.Key(kTrackX, 1001, &x0);
    job.Key(kTrackX, 1048, &x1);
    job.Key(kTrackSize, 1001, &size0);
    job.Key(kTrackSize, 1048, &size1);
    job.Key(kTrackTextColor, 1001, &red);
    job.Key(kTrackTextColor, 1048, &blue);
    // X carries an integer's bits in a float track: between the denormal
    // keys 0 and 470 the floats, and so the bits, run linearly.
    const BMM_Color_64 boxColour = ColorToPixel64(Color(PackedRGB(0xFF0000)));
    for (int index = 0; index < 48; ++index) {
        // A fresh frame removes the previous stamp, which would otherwise widen the box found
        // below. Assigning to the same Bitmap object keeps the filter's source pointer valid.
        job.bitmap = Frame(width, height);
        ASSERT_EQ(job.Render(index), 1);
        const TimecodeConfig& config = job.filter.config;
        const std::vector<BMM_Color_64> pixels = Pixels(job.bitmap);
        const Box box = FindBox(pixels, width, boxColour);
        const float size = size0 + (size1 - size0) * float(index) / 47.0f;
        // Interpolation may round differently from this formula, so a few units in the last place
        // are allowed. For the same reason the height below is checked against the record's own
        // size: a value just under 22 truncates to 21.
        EXPECT_FLOAT_EQ(config.fontSize, size) << index;
        EXPECT_EQ(config.posX, 10 * index) << index;
        EXPECT_EQ(box.left, 10 * index) << index;
        EXPECT_EQ(box.top, 3) << index;
        EXPECT_EQ(config.logFont.lfHeight, LONG(config.fontSize)) << index;
        char text[32];
        // The timecode counts from the index, so the first frame number 1001 does not appear in
        // it: index 31 reads 00:00:01:01.
        std::snprintf(text, sizeof text, "00:00:%02d:%02d", index / 30, index % 30);
        // The box covers the text's extent and one row more.
        EXPECT_EQ(box.bottom - box.top, canvastest::ExtentOf(text, config.logFont).cy) << index;

        // The text colour, cut to 8 bits on the way in.
        const float t = float(index) / 47.0f;
        EXPECT_EQ(config.textColor, Color(ColorToPacked(Color(1.0f - t, 0.0f, t)))) << index;
        // After the box the ink is the packed text colour brought back to 16 bits.
        const BMM_Color_64 ink = ColorToPixel64(Color(ColorToPacked(config.textColor)));
        EXPECT_NE(std::find(pixels.begin(), pixels.end(), ink), pixels.end()) << index;

        // Comparing every pixel also catches marks outside the box and leftovers that the checks
        // above would miss.
        EXPECT_EQ(pixels, Expected(config, text, width, height)) << index;
    }
}

} // namespace
