/*
 * Checks pixel storage that keeps channels in their own types but exchanges rows as 16-bit
 * BMM_Color_64 values. The tests plant raw bytes through Data(), read rows with GetPixels, write
 * them with PutPixels and then compare the memory again. The rule behind most of them is that
 * writing back what was read leaves the stored bytes alone, since 16 bits cannot hold HDR,
 * negative or high-precision values. The rest pin down how values scale and round, which channels
 * a view selects, and which runs are refused.
 */
#include "host/Bitmap.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

namespace {

// One body over every pixel type: a pixel written back as it was read keeps
// its stored bytes, values above 1.0 included; a changed pixel reads back as written.
void CheckRoundTrip(PixelType type, int channels, const std::vector<unsigned char>& pixel,
                    int tolerance = 1) {
    auto s = BitmapStorage::Create(type, 3, 2, channels);
    ASSERT_TRUE(s);
    // The byte list must describe exactly one pixel, or the copies below would read past it or
    // leave part of the pixel unset.
    ASSERT_EQ(pixel.size(), s->BytesPerPixel());
    for (int i = 0; i < 6; ++i) {
        std::memcpy(s->Data() + i * s->BytesPerPixel(), pixel.data(), pixel.size());
    }
    // Taken before the storage moves into the Bitmap; from then on s is null and access goes
    // through bm.Storage().
    const std::vector<unsigned char> before(s->Data(), s->Data() + s->BytesPerRow() * 2);
    Bitmap bm(std::move(s));
    BMM_Color_64 row[3];
    for (int y = 0; y < 2; ++y) {
        ASSERT_EQ(bm.Storage()->GetPixels(0, y, 3, row), 1);
        ASSERT_EQ(bm.PutPixels(0, y, 3, row), 1);
    }
    EXPECT_EQ(
        std::vector<unsigned char>(bm.Storage()->Data(), bm.Storage()->Data() + before.size()),
        before);

    // Only the middle pixel changes, so its neighbour can show that a write leaves the rest of the
    // row alone. Alpha is full because a type without an alpha channel reads back as 0xFFFF.
    row[1] = BMM_Color_64{0xFFFF, 0, 0x8080, 0xFFFF};
    ASSERT_EQ(bm.PutPixels(0, 1, 3, row), 1);
    BMM_Color_64 back[3];
    ASSERT_EQ(bm.Storage()->GetPixels(0, 1, 3, back), 1);
    // A single channel keeps one grey value, so separate colours cannot come back from it.
    if (channels >= 3) {
        EXPECT_EQ(back[1].r, 0xFFFF);
        EXPECT_EQ(back[1].g, 0);
        // Between 0.5 and 1 halves are 1/2048 apart, about 32 steps of 65535, so rounding is off
        // by up to 16. Int8 has 127 positive steps of about 516, which gives the tolerance of 258
        // its caller passes.
        EXPECT_NEAR(back[1].b, 0x8080, type == PixelType::Half ? 16 : tolerance);
    }
    EXPECT_EQ(back[1].a, 0xFFFF);
    EXPECT_EQ(back[0], row[0]);
}

// Lays the values out as they lie in memory. Callers name T explicitly, since it sets the width of
// each channel.
template <typename T> std::vector<unsigned char> Bytes(std::initializer_list<T> values) {
    std::vector<unsigned char> out;
    for (T v : values) {
        const auto* p = reinterpret_cast<const unsigned char*>(&v);
        out.insert(out.end(), p, p + sizeof(T));
    }
    return out;
}

TEST(BitmapStorage, UnchangedPixelsStayBitIdenticalForEveryType) {
    CheckRoundTrip(PixelType::UInt8, 4, {10, 200, 33, 128});
    CheckRoundTrip(PixelType::UInt8, 3, {10, 200, 33});
    CheckRoundTrip(PixelType::UInt16, 4, Bytes<uint16_t>({1, 65535, 30000, 12345}));
    // 1.5, 0.25, -2, 1 in half
    CheckRoundTrip(PixelType::Half, 4, Bytes<uint16_t>({0x3E00, 0x3400, 0xC000, 0x3C00}));
    // 7.25 and -0.5 lie outside what a row can express, so they survive only if PutPixels
    // recognises an unchanged pixel.
    CheckRoundTrip(PixelType::Float, 4, Bytes<float>({7.25f, 0.1f, -0.5f, 1.0f}));
    CheckRoundTrip(PixelType::Float, 3, Bytes<float>({1e6f, 0.3333f, 0.0f}));
    CheckRoundTrip(PixelType::UInt16, 1, Bytes<uint16_t>({40000}));
    // The integer types files also hold, signed ones with negatives, and double.
    CheckRoundTrip(PixelType::UInt32, 3, Bytes<uint32_t>({7, 4294967295u, 123456789}));
    CheckRoundTrip(PixelType::Int32, 3, Bytes<int32_t>({-5, INT32_MAX, 1000}));
    CheckRoundTrip(PixelType::Int16, 4, Bytes<int16_t>({-32768, 32767, 5, 100}));
    CheckRoundTrip(PixelType::Int8, 3, Bytes<int8_t>({-1, 127, 9}), 258);
    // 1 is far below one 16-bit step of a 64-bit channel and reads as 0; converting that back
    // would lose it.
    CheckRoundTrip(PixelType::UInt64, 3, Bytes<uint64_t>({1, UINT64_MAX, 1ull << 40}));
    CheckRoundTrip(PixelType::Int64, 3, Bytes<int64_t>({INT64_MIN, INT64_MAX, 77}));
    // 1e300 does not fit a float either, so going through float would lose it as well.
    CheckRoundTrip(PixelType::Double, 3, Bytes<double>({3.5, -0.25, 1e300}));
}

TEST(BitmapStorage, IntegerChannelsSpanTheirWholeRange) {
    // Unsigned types repeat the 16-bit pattern: 0xFFFF * 65537 is 0xFFFFFFFF, and 0x8000 gives
    // 0x80008000. Signed types scale to their positive maximum and round: 32768 / 65535 * 32767 is
    // about 16383.75, stored as 16384.
    struct Case {
        PixelType type;
        std::vector<unsigned char> top, half; // what 0xFFFF and 0x8000 are stored as
    } cases[] = {
        {PixelType::UInt32, Bytes<uint32_t>({0xFFFFFFFFu}), Bytes<uint32_t>({0x8000u * 65537u})},
        {PixelType::UInt64, Bytes<uint64_t>({UINT64_MAX}),
         Bytes<uint64_t>({0x8000ull * 0x0001000100010001ull})},
        {PixelType::Int16, Bytes<int16_t>({32767}), Bytes<int16_t>({16384})},
        {PixelType::Int32, Bytes<int32_t>({INT32_MAX}), Bytes<int32_t>({1073758208})},
        {PixelType::Int64, Bytes<int64_t>({INT64_MAX}), Bytes<int64_t>({4611756388245323776})},
    };
    for (const Case& c : cases) {
        auto s = BitmapStorage::Create(c.type, 2, 1, 1);
        // Equal red, green and blue make the luma that single channel receives the same number.
        // The second pixel's alpha of 0 has nowhere to go and must not darken it.
        const BMM_Color_64 row[2] = {{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, {0x8000, 0x8000, 0x8000, 0}};
        ASSERT_EQ(s->PutPixels(0, 0, 2, row), 1);
        const size_t n = s->BytesPerPixel();
        EXPECT_EQ(std::vector<unsigned char>(s->Data(), s->Data() + n), c.top);
        EXPECT_EQ(std::vector<unsigned char>(s->Data() + n, s->Data() + 2 * n), c.half);
        BMM_Color_64 back[2];
        ASSERT_EQ(s->GetPixels(0, 0, 2, back), 1);
        EXPECT_EQ(back[0].r, 0xFFFF);
        // Reading can land one step off: 16384 / 32767 * 65535 is just over 32768.5, which rounds
        // to 32769.
        EXPECT_NEAR(back[1].r, 0x8000, 1);
    }
    // Negative values of signed channels read as 0, as negative floats do.
    auto s = BitmapStorage::Create(PixelType::Int32, 1, 1, 1);
    // Planted directly in memory, because the unsigned values of a row cannot express a negative
    // number.
    const int32_t negative = -7;
    std::memcpy(s->Data(), &negative, 4);
    BMM_Color_64 p;
    ASSERT_EQ(s->GetPixels(0, 0, 1, &p), 1);
    EXPECT_EQ(p.r, 0);
}

// An EXR-like pixel: half R, G, B, A, a float depth and a 32-bit integer id.
std::unique_ptr<BitmapStorage> Mixed() {
    // The channels start at bytes 0, 2, 4, 6, 8 and 12, so a pixel takes 16 bytes without padding.
    auto s = BitmapStorage::Create({PixelType::Half, PixelType::Half, PixelType::Half,
                                    PixelType::Half, PixelType::Float, PixelType::UInt32},
                                   4, 2);
    for (int i = 0; i < 8; ++i) {
        unsigned char* p = s->Data() + size_t(i) * s->BytesPerPixel();
        // Red, depth and id differ from pixel to pixel, so a value written to the wrong place is
        // noticed.
        const uint16_t rgba[4] = {uint16_t(0x4400 + i), 0x3400, 0xBC00, 0x3C00}; // 4+, 0.25, -1, 1
        const float depth = 1000.5f + float(i);
        const uint32_t id = 0xDEADBEEF - uint32_t(i);
        std::memcpy(p, rgba, 8);
        std::memcpy(p + 8, &depth, 4);
        std::memcpy(p + 12, &id, 4);
    }
    return s;
}

TEST(BitmapStorage, MixedChannelTypesKeepEveryStoredValueOutsideWhatIsDrawn) {
    auto s = Mixed();
    ASSERT_FALSE(s->Uniform());
    EXPECT_EQ(s->BytesPerPixel(), 16u);
    EXPECT_EQ(s->ChannelOffset(5), 12u);
    const std::vector<unsigned char> before(s->Data(), s->Data() + s->BytesPerRow() * 2);
    BMM_Color_64 row[4];
    ASSERT_EQ(s->GetPixels(0, 1, 4, row), 1);
    // Row 1 starts at pixel 4. Its red above 4 clamps to 0xFFFF, 0.25 * 65535 = 16383.75 rounds to
    // 16384, and -1 clamps to 0.
    EXPECT_EQ(row[0], (BMM_Color_64{0xFFFF, 16384, 0, 0xFFFF}));
    // Back unchanged: every byte as it was, HDR, negative and the other channels included.
    ASSERT_EQ(s->PutPixels(0, 1, 4, row), 1);
    EXPECT_EQ(std::vector<unsigned char>(s->Data(), s->Data() + before.size()), before);
    // One pixel drawn: only its colour channels change; its depth and id stay.
    row[2] = BMM_Color_64{0, 0xFFFF, 0xFFFF, 0xFFFF};
    ASSERT_EQ(s->PutPixels(0, 1, 4, row), 1);
    for (int pixel = 0; pixel < 8; ++pixel) {
        for (int c = 0; c < 6; ++c) {
            const size_t at = size_t(pixel) * 16 + s->ChannelOffset(c);
            const size_t n = PixelTypeSize(s->ChannelType(c));
            const bool drawn = pixel == 6 && c < 3; // R, G, B of (2, 1); its alpha was 1 already
            // Compares in both directions: the drawn channels must differ from before and the
            // others must not. Pixel 6 is x 2 in row 1 of an image 4 wide.
            EXPECT_EQ(std::memcmp(s->Data() + at, before.data() + at, n) != 0, drawn)
                << "channel " << c << " of pixel " << pixel;
        }
    }
}

TEST(BitmapStorage, TheViewNamesWhichChannelsTheFiltersSee) {
    // Depth first, then B, G, R: the filters see R, G, B wherever they lie.
    auto s = BitmapStorage::Create(
        {PixelType::Float, PixelType::UInt8, PixelType::UInt8, PixelType::UInt8}, 1, 1);
    const unsigned char pixel[7] = {0, 0, 0x40, 0x3F, 10, 20, 30}; // depth 0.75, B 10, G 20, R 30
    std::memcpy(s->Data(), pixel, 7);
    // Unless told otherwise, the view takes the first four channels in order, which here would
    // show depth as red.
    EXPECT_EQ(s->GetView(), (BitmapStorage::View{0, 1, 2, 3}));
    // The view lists the channels for red, green, blue and alpha; -1 stands for no alpha, which
    // then reads as 0xFFFF.
    ASSERT_TRUE(s->SetView({3, 2, 1, -1}));
    BMM_Color_64 p;
    ASSERT_EQ(s->GetPixels(0, 0, 1, &p), 1);
    // A byte widens by 257, which maps 255 exactly to 65535; 30 becomes 7710.
    EXPECT_EQ(p, (BMM_Color_64{30 * 257, 20 * 257, 10 * 257, 0xFFFF}));
    p = BMM_Color_64{0xFFFF, 0, 0, 0};
    // The alpha of 0 is dropped as the view has none, and the depth bytes stay because the view
    // leaves that channel out.
    ASSERT_EQ(s->PutPixels(0, 0, 1, &p), 1);
    EXPECT_EQ(std::vector<unsigned char>(s->Data(), s->Data() + 7),
              (std::vector<unsigned char>{0, 0, 0x40, 0x3F, 0, 0, 255}));
    // A grey view writes the luma of what is drawn into its one channel.
    ASSERT_TRUE(s->SetView({2, 2, 2, -1}));
    p = BMM_Color_64{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    ASSERT_EQ(s->PutPixels(0, 0, 1, &p), 1);
    // Channel 2 is byte 5, after four bytes of depth and one of blue; byte 4 keeps the 0 written
    // before.
    EXPECT_EQ(s->Data()[5], 255);
    EXPECT_EQ(s->Data()[4], 0);
    // Channels that do not exist, and an alpha that is also a colour, are refused.
    EXPECT_FALSE(s->SetView({0, 1, 4, -1}));
    EXPECT_FALSE(s->SetView({-1, 1, 2, -1}));
    EXPECT_FALSE(s->SetView({1, 2, 3, 3}));
    // A refused view leaves the last accepted one in place.
    EXPECT_EQ(s->GetView(), (BitmapStorage::View{2, 2, 2, -1}));
}

TEST(BitmapStorage, FloatReadsClampToTheUnitRange) {
    auto s = BitmapStorage::Create(PixelType::Float, 1, 1, 3);
    const float v[3] = {2.0f, -1.0f, 0.5f};
    std::memcpy(s->Data(), v, sizeof v);
    BMM_Color_64 p;
    ASSERT_EQ(s->GetPixels(0, 0, 1, &p), 1);
    // 0.5 * 65535 is 32767.5 and rounds up. Without a stored alpha the pixel reads as opaque.
    EXPECT_EQ(p, (BMM_Color_64{0xFFFF, 0, 32768, 0xFFFF}));
}

TEST(BitmapStorage, HalfWritesRoundToTheNearestHalf) {
    auto s = BitmapStorage::Create(PixelType::Half, 1, 1, 3);
    const BMM_Color_64 p{65535, 0, 32768, 0xFFFF};
    ASSERT_EQ(s->PutPixels(0, 0, 1, &p), 1);
    uint16_t h[3];
    std::memcpy(h, s->Data(), sizeof h);
    EXPECT_EQ(h[0], 0x3C00); // 1.0
    EXPECT_EQ(h[1], 0x0000);
    // The value is about 0.500008 and the next half above 0.5 is about 0.500488, so 0.5 is much
    // the closer.
    EXPECT_EQ(h[2], 0x3800); // 32768/65535 is nearest to 0.5
}

TEST(BitmapStorage, RunsOutsideTheImageAreRefused) {
    auto s = BitmapStorage::Create(PixelType::UInt8, 4, 2, 4);
    BMM_Color_64 row[8] = {};
    // A result of 0 means refused. Row 2 is one past the last, and the next run would end at x 5
    // in an image 4 wide.
    EXPECT_EQ(s->GetPixels(0, 2, 4, row), 0);
    EXPECT_EQ(s->GetPixels(1, 0, 4, row), 0);
    EXPECT_EQ(s->GetPixels(-1, 0, 1, row), 0);
    EXPECT_EQ(s->PutPixels(0, -1, 1, row), 0);
    EXPECT_EQ(s->GetPixels(0, 0, -1, row), 0);
    // An empty run may start right at the right edge, whereas a negative count is refused.
    EXPECT_EQ(s->GetPixels(4, 1, 0, row), 1);
    EXPECT_EQ(s->GetPixels(0, 1, 4, row), 1);
}

TEST(Bitmap, WithoutStorageHasNoSizeAndTakesNoRows) {
    Bitmap bm;
    BMM_Color_64 p{};
    EXPECT_EQ(bm.Storage(), nullptr);
    EXPECT_EQ(bm.Width(), 0);
    // Rows are refused with 0 instead of reaching through the null storage.
    EXPECT_EQ(bm.PutPixels(0, 0, 1, &p), 0);
}

} // namespace
