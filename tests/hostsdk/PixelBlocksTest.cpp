// Frame-sized pixel blocks come back for the next bitmap of their size,
// cleared, and no more of them are kept than the host allows.
#include "host/Bitmap.h"

#include <tempohost/HostProcess.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// 1024 x 512 RGB 16-bit: 3 MiB, frame-sized.
std::unique_ptr<BitmapStorage> Frame() {
    return BitmapStorage::Create(PixelType::UInt16, 1024, 512, 3);
}
constexpr size_t kFrameBytes = 1024 * 512 * 6;

bool AllZero(const BitmapStorage& s) {
    const size_t n = s.BytesPerRow() * s.Height();
    for (size_t i = 0; i < n; ++i) {
        if (s.Data()[i] != 0) {
            return false;
        }
    }
    return true;
}

TEST(PixelBlocks, AReleasedFrameIsReusedClearedByTheNextOfItsSize) {
    KeepFramePixels(4 * kFrameBytes);
    auto first = Frame();
    const unsigned char* block = first->Data();
    std::memset(first->Data(), 0xAB, kFrameBytes);
    first.reset();
    EXPECT_EQ(KeptFramePixels(), kFrameBytes);
    // Another size does not take it.
    auto other = BitmapStorage::Create(PixelType::UInt8, 1000, 1000, 3);
    EXPECT_NE(other->Data(), block);
    EXPECT_EQ(KeptFramePixels(), kFrameBytes);
    auto second = Frame();
    EXPECT_EQ(second->Data(), block);
    EXPECT_TRUE(AllZero(*second));
    EXPECT_EQ(KeptFramePixels(), 0u);
    KeepFramePixels(0);
}

TEST(PixelBlocks, KeepsNoMoreThanTheLimitAndDropsTheOldestFirst) {
    KeepFramePixels(2 * kFrameBytes);
    auto a = Frame(), b = Frame(), c = Frame();
    const unsigned char* bBlock = b->Data();
    const unsigned char* cBlock = c->Data();
    a.reset();
    b.reset();
    c.reset(); // a goes
    EXPECT_EQ(KeptFramePixels(), 2 * kFrameBytes);
    auto d = Frame(), e = Frame();
    EXPECT_EQ(d->Data(), cBlock); // the warmest first
    EXPECT_EQ(e->Data(), bBlock);
    KeepFramePixels(0);
    d.reset();
    EXPECT_EQ(KeptFramePixels(), 0u);
    // Small bitmaps are never kept.
    KeepFramePixels(size_t(1) << 30);
    BitmapStorage::Create(PixelType::UInt8, 16, 16, 3).reset();
    EXPECT_EQ(KeptFramePixels(), 0u);
    KeepFramePixels(0);
}

} // namespace
