#include "host/Bitmap.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

namespace {

// One body over every pixel type: a pixel written back as it was read keeps
// its stored bytes, values above 1.0 included; a changed pixel reads back as written.
void CheckRoundTrip(PixelType type, int channels, const std::vector<unsigned char>& pixel) {
    auto s = BitmapStorage::Create(type, 3, 2, channels);
    ASSERT_TRUE(s);
    ASSERT_EQ(pixel.size(), s->BytesPerPixel());
    for (int i = 0; i < 6; ++i) {
        std::memcpy(s->Data() + i * s->BytesPerPixel(), pixel.data(), pixel.size());
    }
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

    row[1] = BMM_Color_64{0xFFFF, 0, 0x8080, 0xFFFF};
    ASSERT_EQ(bm.PutPixels(0, 1, 3, row), 1);
    BMM_Color_64 back[3];
    ASSERT_EQ(bm.Storage()->GetPixels(0, 1, 3, back), 1);
    if (channels >= 3) {
        EXPECT_EQ(back[1].r, 0xFFFF);
        EXPECT_EQ(back[1].g, 0);
        EXPECT_NEAR(back[1].b, 0x8080, type == PixelType::Half ? 16 : 1);
    }
    EXPECT_EQ(back[1].a, 0xFFFF);
    EXPECT_EQ(back[0], row[0]);
}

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
    CheckRoundTrip(PixelType::Float, 4, Bytes<float>({7.25f, 0.1f, -0.5f, 1.0f}));
    CheckRoundTrip(PixelType::Float, 3, Bytes<float>({1e6f, 0.3333f, 0.0f}));
    CheckRoundTrip(PixelType::UInt16, 1, Bytes<uint16_t>({40000}));
}

TEST(BitmapStorage, FloatReadsClampToTheUnitRange) {
    auto s = BitmapStorage::Create(PixelType::Float, 1, 1, 3);
    const float v[3] = {2.0f, -1.0f, 0.5f};
    std::memcpy(s->Data(), v, sizeof v);
    BMM_Color_64 p;
    ASSERT_EQ(s->GetPixels(0, 0, 1, &p), 1);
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
    EXPECT_EQ(h[2], 0x3800); // 32768/65535 is nearest to 0.5
}

TEST(BitmapStorage, RunsOutsideTheImageAreRefused) {
    auto s = BitmapStorage::Create(PixelType::UInt8, 4, 2, 4);
    BMM_Color_64 row[8] = {};
    EXPECT_EQ(s->GetPixels(0, 2, 4, row), 0);
    EXPECT_EQ(s->GetPixels(1, 0, 4, row), 0);
    EXPECT_EQ(s->GetPixels(-1, 0, 1, row), 0);
    EXPECT_EQ(s->PutPixels(0, -1, 1, row), 0);
    EXPECT_EQ(s->GetPixels(0, 0, -1, row), 0);
    EXPECT_EQ(s->GetPixels(4, 1, 0, row), 1);
    EXPECT_EQ(s->GetPixels(0, 1, 4, row), 1);
}

TEST(Bitmap, WithoutStorageHasNoSizeAndTakesNoRows) {
    Bitmap bm;
    BMM_Color_64 p{};
    EXPECT_EQ(bm.Storage(), nullptr);
    EXPECT_EQ(bm.Width(), 0);
    EXPECT_EQ(bm.PutPixels(0, 0, 1, &p), 0);
}

} // namespace
