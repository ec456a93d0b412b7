#include "app/ImageIO.h"

#include "TempDir.h"
#include "TestFrames.h"

#include <gtest/gtest.h>
#include <OpenImageIO/imagebuf.h>

#include <bit>
#include <cstring>
#include <fstream>

using namespace tempomark;

namespace {

Frame Pattern(PixelType type, int channels) {
    return NoiseFrame(type, channels, 37, 23);
}

std::vector<unsigned char> Bytes(const Frame& f) {
    const BitmapStorage* s = f.bitmap->Storage();
    return std::vector<unsigned char>(s->Data(), s->Data() + s->BytesPerRow() * s->Height());
}

} // namespace

TEST(ImageIO, FilesKeepPixelTypeChannelsAndEveryBit) {
    ConfigureImageLibrary();
    struct Case {
        PixelType type;
        int channels;
        const char* name;
    } cases[] = {
        {PixelType::UInt8, 3, "a.png"},     {PixelType::UInt8, 4, "alpha.png"},
        {PixelType::UInt16, 3, "b.tif"},    {PixelType::UInt16, 4, "alpha.tif"},
        {PixelType::Half, 4, "c.exr"},      {PixelType::Float, 3, "d.exr"},
        {PixelType::UInt16, 1, "grey.png"}, {PixelType::UInt8, 2, "ga.png"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        Frame original = Pattern(c.type, c.channels);
        original.imageSpec.attribute("ImageDescription", "kept through tempomark");
        std::string error;
        ASSERT_TRUE(WriteFrame(dir / c.name, original, false, error)) << c.name << ": " << error;
        Frame read;
        ASSERT_TRUE(ReadFrame(dir / c.name, read, error)) << c.name << ": " << error;
        EXPECT_EQ(read.bitmap->Storage()->Type(), c.type) << c.name;
        EXPECT_EQ(read.bitmap->Storage()->Channels(), c.channels) << c.name;
        EXPECT_EQ(Bytes(read), Bytes(original)) << c.name;
        EXPECT_EQ(read.imageSpec.get_string_attribute("ImageDescription"), "kept through tempomark")
            << c.name;
        // Out again as read: the same bytes.
        const std::string again = dir / (std::string("again-") + c.name);
        ASSERT_TRUE(WriteFrame(again, read, false, error)) << error;
        Frame back;
        ASSERT_TRUE(ReadFrame(again, back, error)) << error;
        EXPECT_EQ(Bytes(back), Bytes(original)) << c.name;
    }
    // Only the finished files: no temporary stays behind.
    EXPECT_EQ(dir.Files().size(), 2 * std::size(cases));
}

TEST(ImageIO, OtherPixelTypesArriveAsFloat) {
    TempDir dir;
    OIIO::ImageBuf buf(OIIO::ImageSpec(4, 3, 3, OIIO::TypeDesc::UINT32));
    ASSERT_TRUE(buf.write(dir / "u32.tif"));
    Frame f;
    std::string error;
    ASSERT_TRUE(ReadFrame(dir / "u32.tif", f, error)) << error;
    EXPECT_EQ(f.bitmap->Storage()->Type(), PixelType::Float);
}

TEST(ImageIO, UnreadableFilesSayWhy) {
    TempDir dir;
    std::string error;
    Frame f;
    EXPECT_FALSE(ReadFrame(dir / "missing.png", f, error));
    EXPECT_EQ(error, "no such file");

    { std::ofstream(dir / "junk.png") << "this is not an image"; }
    EXPECT_FALSE(ReadFrame(dir / "junk.png", f, error));
    EXPECT_FALSE(error.empty());

    // Cut short: each reader must notice, not hand back a frame with a hole.
    for (const char* name : {"cut.png", "cut.tif", "cut.exr"}) {
        const Frame whole =
            Pattern(std::string(name).ends_with(".exr") ? PixelType::Half : PixelType::UInt16, 3);
        ASSERT_TRUE(WriteFrame(dir / name, whole, true, error)) << error;
        std::filesystem::resize_file(dir / name, std::filesystem::file_size(dir / name) * 2 / 3);
        error.clear();
        EXPECT_FALSE(ReadFrame(dir / name, f, error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
}

TEST(ImageIO, WritingRefusesAnExistingFileUnlessAsked) {
    TempDir dir;
    const Frame f = Pattern(PixelType::UInt8, 3);
    std::string error;
    { std::ofstream(dir / "x.png") << "keep me"; }
    EXPECT_FALSE(WriteFrame(dir / "x.png", f, false, error));
    EXPECT_NE(error.find("exists"), std::string::npos);
    EXPECT_EQ(std::filesystem::file_size(dir / "x.png"), 7u);
    EXPECT_TRUE(WriteFrame(dir / "x.png", f, true, error)) << error;
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"x.png"});
}

TEST(ImageIO, AFailedWriteLeavesNoFile) {
    TempDir dir;
    const Frame f = Pattern(PixelType::UInt8, 3);
    std::string error;
    EXPECT_FALSE(WriteFrame(dir / "no-such-folder/x.png", f, false, error));
    EXPECT_FALSE(error.empty());
    // JPEG holds 1 or 3 channels: a fifth, or alpha, would be lost without a word.
    EXPECT_FALSE(WriteFrame(dir / "five.jpg", Pattern(PixelType::UInt8, 5), false, error));
    EXPECT_NE(error.find("cannot hold this frame's 5 channels"), std::string::npos) << error;
    EXPECT_FALSE(WriteFrame(dir / "alpha.jpg", Pattern(PixelType::UInt8, 4), false, error));
    EXPECT_TRUE(dir.Files().empty()) << dir.Files().front();
}
