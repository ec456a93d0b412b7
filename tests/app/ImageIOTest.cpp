/*
 * Writes frames to real files in a temporary folder and reads them back, comparing raw stored
 * bytes rather than converted values. Most inputs come from the frame helpers here; files a frame
 * cannot describe, such as ones with several parts or mixed channel types, are made directly with
 * OpenImageIO and then read through ReadFrame. The tests also fix the exact wording of many
 * refusals, so changing a message in the reader or writer means changing it here. Several expected
 * counts are worked out from the sizes of the test pictures. Each test has its own folder, and the
 * list of files left in it shows whether temporaries were cleaned up.
 */
#include "app/ImageIO.h"

#include "TempDir.h"
#include "TestFrames.h"

#include <gtest/gtest.h>
#include <OpenImageIO/deepdata.h>
#include <OpenImageIO/imagebuf.h>
#include <sys/stat.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>

using namespace tempomark;

namespace {

// The odd size matters to the loss messages below: 37 x 23 is 851 pixels, so one channel is 851
// values and three channels are 2,553. Changing the size breaks those expected texts.
Frame Pattern(PixelType type, int channels) {
    return NoiseFrame(type, channels, 37, 23);
}

// Copies whole rows by BytesPerRow, so two frames compare equal only if their stored bytes match,
// whatever the pixel type. A comparison of floats would treat a NaN as different from itself;
// bytes do not.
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
        // Set before the write, so that the check after reading shows metadata travelling with the
        // pixels.
        original.imageSpec.attribute("ImageDescription", "kept through tempomark");
        std::string error;
        // The false asks the writer not to replace an existing file, so each name in the folder
        // has to be new; the second write therefore puts "again-" before it.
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
        // Writes the frame that was read, not the original, so whatever the reader put in its
        // header also has to be acceptable to the writer.
        ASSERT_TRUE(WriteFrame(again, read, false, error)) << error;
        Frame back;
        ASSERT_TRUE(ReadFrame(again, back, error)) << error;
        EXPECT_EQ(Bytes(back), Bytes(original)) << c.name;
    }
    // Only the finished files: no temporary stays behind.
    EXPECT_EQ(dir.Files().size(), 2 * std::size(cases));
}

// Writes an image through the library itself, one part a header, each part's
// pixels made from its index so that every value differs.
void WriteParts(const std::string& path, std::vector<OIIO::ImageSpec> headers) {
    // The library picks the format from the path's extension. The ASSERT macros return from this
    // helper alone, which is why it returns void, and the calling test continues after such a
    // failure.
    auto out = OIIO::ImageOutput::create(path);
    ASSERT_TRUE(out);
    // Several parts have to be announced together when the file is opened, as OpenEXR writes the
    // headers ahead of the pixels. A single header takes the plain open, which formats without
    // parts accept too.
    ASSERT_TRUE(headers.size() == 1 ? out->open(path, headers[0])
                                    : out->open(path, int(headers.size()), headers.data()));
    for (size_t i = 0; i < headers.size(); ++i) {
        // The open above already stands at part 0; later parts are reached by appending, in the
        // order in which they were announced.
        if (i > 0) {
            ASSERT_TRUE(out->open(path, headers[i], OIIO::ImageOutput::AppendSubimage));
        }
        std::vector<float> values(headers[i].image_pixels() * size_t(headers[i].nchannels));
        for (size_t k = 0; k < values.size(); ++k) {
            // Values run from 0.00 to 1.00 in hundredths: k = 3 in part 0 gives 111 % 101 = 10, so
            // 0.10, and k = 0 in part 1 gives 0.11. As 37 shares no factor with 101, the cycle
            // goes through 101 different values before it repeats, and i shifts where it starts.
            values[k] = float((k * 37 + i * 11) % 101) / 100.0f;
        }
        ASSERT_TRUE(out->write_image(OIIO::TypeDesc::FLOAT, values.data()));
    }
    ASSERT_TRUE(out->close());
}

// Makes a small 8x6 header for one part. The channel count is taken from the list before the list
// is moved into the spec; the other way round it would be read from a moved-from vector.
OIIO::ImageSpec Part(const char* name, std::vector<std::string> channels, OIIO::TypeDesc type) {
    OIIO::ImageSpec s(8, 6, int(channels.size()), type);
    s.channelnames = std::move(channels);
    s.attribute("name", name);
    return s;
}

TEST(ImageIO, EveryPartComesBackAndTheStampGoesOnTheChosenOne) {
    TempDir dir;
    // Depth first: the default stamp part is the first with colour channels.
    WriteParts(dir / "parts.exr", {Part("depth", {"Z"}, OIIO::TypeDesc::FLOAT),
                                   Part("beauty", {"R", "G", "B", "A"}, OIIO::TypeDesc::HALF),
                                   Part("matte", {"R", "G", "B"}, OIIO::TypeDesc::HALF)});
    // A part can be chosen by name or by a number counted from 1, while stampedPart counts from 0:
    // "1" gives index 0 and "3" gives index 2. An empty choice skips "depth", which has just Z,
    // and takes index 1.
    const struct {
        std::string part;
        size_t stamped;
        const char* name;
    } cases[] = {{"", 1, "beauty"}, {"matte", 2, "matte"}, {"1", 0, "depth"}, {"3", 2, "matte"}};
    for (const auto& c : cases) {
        Frame f;
        std::string error;
        ReadOptions options;
        options.part = c.part;
        ASSERT_TRUE(ReadFrame(dir / "parts.exr", f, error, options)) << error;
        EXPECT_EQ(f.stampedPart, c.stamped) << c.part;
        EXPECT_EQ(f.imageSpec.get_string_attribute("name"), c.name) << c.part;
        // Three parts less the stamped one. The unstamped parts must travel with the frame, or the
        // write below could not put them back.
        EXPECT_EQ(f.otherParts.size(), 2u);
        ASSERT_TRUE(WriteFrame(dir / ("out" + c.part + ".exr"), f, false, error)) << error;
        // Written back untouched: every part, in order, with the same stored bytes.
        auto a = OIIO::ImageInput::open(dir / "parts.exr");
        auto b = OIIO::ImageInput::open(dir / ("out" + c.part + ".exr"));
        for (int i = 0; i < 3; ++i) {
            OIIO::ImageSpec ha, hb;
            // Fetches both headers first, since the buffers below are sized from them.
            ASSERT_TRUE(a->seek_subimage(i, 0, ha) && b->seek_subimage(i, 0, hb)) << i;
            EXPECT_EQ(hb.get_string_attribute("name"), ha.get_string_attribute("name"));
            EXPECT_EQ(hb.channelnames, ha.channelnames);
            EXPECT_EQ(hb.format, ha.format);
            // Sizes are asked for in the stored types, and TypeUnknown below makes the library
            // hand over those types unconverted. The comparison is therefore of half and float
            // bits as stored, not of values converted to a common type.
            std::vector<unsigned char> x(ha.image_bytes(true)), y(hb.image_bytes(true));
            ASSERT_TRUE(a->read_image(i, 0, 0, ha.nchannels, OIIO::TypeUnknown, x.data()));
            ASSERT_TRUE(b->read_image(i, 0, 0, hb.nchannels, OIIO::TypeUnknown, y.data()));
            EXPECT_EQ(x, y) << "part " << i;
        }
        // Parts are numbered from 0, so a fourth one at index 3 would mean the writer had added
        // something.
        EXPECT_FALSE(b->seek_subimage(3, 0));
    }
    Frame f;
    std::string error;
    ReadOptions options;
    // An unknown name must fail rather than fall back to the default part, and the message lists
    // the choices with the same numbers, from 1, that the option takes.
    options.part = "nowhere";
    EXPECT_FALSE(ReadFrame(dir / "parts.exr", f, error, options));
    EXPECT_EQ(error, "the file has no part \"nowhere\" (it has part 1 \"depth\", part 2 "
                     "\"beauty\", part 3 \"matte\")");
}

TEST(ImageIO, ChannelsKeepTheirStoredTypesAndTheFiltersSeeTheColour) {
    TempDir dir;
    OIIO::ImageSpec mixed(8, 6, 6, OIIO::TypeDesc::HALF);
    mixed.channelnames = {"R", "G", "B", "A", "Z", "id"};
    // One type a channel, in the order of the names above, takes precedence over the single HALF
    // given to the constructor. A pixel is then 4 x 2 + 4 + 4 = 16 bytes, with channels of unequal
    // width.
    mixed.channelformats = {OIIO::TypeDesc::HALF, OIIO::TypeDesc::HALF,  OIIO::TypeDesc::HALF,
                            OIIO::TypeDesc::HALF, OIIO::TypeDesc::FLOAT, OIIO::TypeDesc::UINT32};
    WriteParts(dir / "mixed.exr", {mixed});
    WriteParts(dir / "u32.tif", {OIIO::ImageSpec(8, 6, 3, OIIO::TypeDesc::UINT32)});
    WriteParts(dir / "i16.tif", {OIIO::ImageSpec(8, 6, 3, OIIO::TypeDesc::INT16)});
    const struct {
        const char* name;
        std::vector<PixelType> types;
    } cases[] = {
        {"mixed.exr",
         {PixelType::Half, PixelType::Half, PixelType::Half, PixelType::Half, PixelType::Float,
          PixelType::UInt32}},
        {"u32.tif", {PixelType::UInt32, PixelType::UInt32, PixelType::UInt32}},
        {"i16.tif", {PixelType::Int16, PixelType::Int16, PixelType::Int16}},
    };
    for (const auto& c : cases) {
        Frame f;
        std::string error;
        ASSERT_TRUE(ReadFrame(dir / c.name, f, error)) << c.name << ": " << error;
        const BitmapStorage* s = f.bitmap->Storage();
        EXPECT_EQ(s->ChannelTypes(), c.types) << c.name;
        // The view handed to the filters must find red at channel 0, even where the storage also
        // carries Z and an id or holds 32-bit integers.
        EXPECT_EQ(s->GetView().red, 0) << c.name;
        const std::string again = dir / (std::string("again-") + c.name);
        ASSERT_TRUE(WriteFrame(again, f, false, error)) << error;
        Frame back;
        ASSERT_TRUE(ReadFrame(again, back, error)) << error;
        EXPECT_EQ(back.bitmap->Storage()->ChannelTypes(), c.types) << c.name;
        // Compared with the first read, not with the floats given to WriteParts, because the
        // library already converted those to the file's types.
        EXPECT_EQ(Bytes(back), Bytes(f)) << c.name;
    }
}

TEST(ImageIO, ConversionsThatLoseValuesAreCountedOrRefused) {
    TempDir dir;
    // A tiled EXR with smaller MIP levels, which a frame does not keep.
    Frame mipmapped;
    {
        // The top level is 16x16; the levels below it are 8x8, 4x4, 2x2 and 1x1, which are the 4
        // smaller levels in the expected message.
        OIIO::ImageSpec top(16, 16, 3, OIIO::TypeDesc::HALF), below(8, 8, 3, OIIO::TypeDesc::HALF);
        // OpenEXR keeps MIP levels in tiled files, so both specs need a tile size.
        top.tile_width = top.tile_height = below.tile_width = below.tile_height = 8;
        top.attribute("textureformat", "Plain Texture"); // the writer makes 8x8 to 1x1
        auto out = OIIO::ImageOutput::create(dir / "mip.exr");
        // Sized for the top level's 16 x 16 x 3 = 768 values; the 8x8 level needs 192 and reads
        // just the start of it.
        const std::vector<float> zeros(16 * 16 * 3);
        ASSERT_TRUE(out->open(dir / "mip.exr", top) &&
                    out->write_image(OIIO::TypeDesc::FLOAT, zeros.data()) &&
                    out->open(dir / "mip.exr", below, OIIO::ImageOutput::AppendMIPLevel) &&
                    out->write_image(OIIO::TypeDesc::FLOAT, zeros.data()) && out->close())
            << out->geterror();
        // Lets go of the writer before the file is read and then removed.
        out.reset();
        std::string error;
        ASSERT_TRUE(ReadFrame(dir / "mip.exr", mipmapped, error)) << error;
        // The case table writes to this same name and first expects that no such file exists. The
        // frame stays usable afterwards because its pixels are in memory.
        std::filesystem::remove(dir / "mip.exr");
    }
    // Half 4.0, -1.0, NaN and 1.0: an 8-bit file holds only the last.
    auto hdr = BitmapStorage::Create(PixelType::Half, 2, 2, 1);
    // A half has 5 exponent bits with a bias of 15: 0x4400 has exponent 17 and no fraction, so 2^2
    // = 4.0. 0x3C00 has exponent 15, so 1.0, and 0xBC00 is the same with the sign bit set. 0x7E00
    // has all exponent bits set and a fraction, so NaN. An integer scale from 0 to 1 has no place
    // for the other three, hence "3 of 4".
    const uint16_t halves[4] = {0x4400, 0xBC00, 0x7E00, 0x3C00};
    std::memcpy(hdr->Data(), halves, sizeof halves);
    Frame twoParts = Pattern(PixelType::UInt8, 3);
    // The second part copies the pixels of the first, so the loss counts its 37 x 23 x 3 = 2,553
    // values. It is added before the frame is moved into the table below.
    twoParts.otherParts.push_back(FramePart{twoParts.imageSpec, Bytes(twoParts), 0});
    const struct {
        const char* name;
        Frame frame;
        std::string loss; // empty: nothing is lost
    } cases[] = {
        {"hdr.png", MakeFrame(std::move(hdr)),
         "3 of 4 values cannot be had back: the png format stores Y half as uint8"},
        {"alpha.ppm", Pattern(PixelType::UInt8, 4),
         "the pnm format holds 3 of part 1's 4 channels: A (851 values) not written"},
        {"parts.png", std::move(twoParts),
         "the png format holds one image a file: the other 1 parts (2,553 values) are not "
         "written"},
        {"mip.exr", std::move(mipmapped), "part 1's 4 smaller MIP levels are not written"},
        {"bytes.exr", Pattern(PixelType::UInt8, 3), ""}, // as halves, each byte comes back
        {"halves.tif", Pattern(PixelType::Half, 3), ""},
    };
    // Each lossy case is written twice under one name: strict must refuse it and leave no file,
    // then the default options must write it and report the same sentence. Cases without loss must
    // pass strict at the first try.
    for (const auto& c : cases) {
        std::string error;
        WriteReport report;
        WriteOptions strict;
        strict.strict = true;
        if (c.loss.empty()) {
            EXPECT_TRUE(WriteFrame(dir / c.name, c.frame, strict, error, &report)) << error;
            // The streamed text is evaluated just when the expectation fails, and then losses has
            // an entry; front() is not called on an empty vector.
            EXPECT_TRUE(report.losses.empty()) << c.name << ": " << report.losses.front();
            continue;
        }
        EXPECT_FALSE(WriteFrame(dir / c.name, c.frame, strict, error)) << c.name;
        EXPECT_EQ(error, c.loss + " (refused: --strict)");
        EXPECT_FALSE(std::filesystem::exists(dir / c.name));
        ASSERT_TRUE(WriteFrame(dir / c.name, c.frame, WriteOptions(), error, &report)) << error;
        EXPECT_EQ(report.losses, std::vector<std::string>{c.loss});
    }
    // One file for each case: the strict refusals add none, and the mip.exr made at the start was
    // removed before the loop.
    EXPECT_EQ(dir.Files().size(), std::size(cases)); // no temporary left behind
}

TEST(ImageIO, ALossyInputCompressionIsReplacedByALosslessOne) {
    TempDir dir;
    // The codec loses detail when this input is made. What is tested from here on is that no
    // further loss is added after reading.
    OIIO::ImageSpec dwaa(32, 32, 3, OIIO::TypeDesc::HALF);
    dwaa.attribute("compression", "dwaa");
    WriteParts(dir / "in.exr", {dwaa});
    Frame f;
    std::string error;
    ASSERT_TRUE(ReadFrame(dir / "in.exr", f, error)) << error;
    const auto writtenWith = [&](const std::string& name) {
        auto in = OIIO::ImageInput::open(dir / name);
        return in ? HeaderOf(*in).get_string_attribute("compression") : "";
    };
    WriteReport report;
    ASSERT_TRUE(WriteFrame(dir / "out.exr", f, WriteOptions(), error, &report)) << error;
    EXPECT_EQ(writtenWith("out.exr"), "zip");
    EXPECT_EQ(report.notes, std::vector<std::string>{
                                "the input's dwaa compression is lossy; outputs are written with "
                                "zip, which keeps every value (--compression chooses)"});
    Frame back;
    ASSERT_TRUE(ReadFrame(dir / "out.exr", back, error)) << error;
    // The yardstick is the decoded input, not the values WriteParts started from, which dwaa has
    // already altered.
    EXPECT_EQ(Bytes(back), Bytes(f));
    // Chosen: the lossy codec too, said as such, and refused when strict.
    WriteOptions chosen;
    // The number after the colon is part of the request and of the note, while the header check
    // below sees the bare codec name.
    chosen.compression = "dwab:45";
    // Starts from an empty report, so the exact comparison of notes cannot pick up the zip note
    // from the write before.
    report = WriteReport();
    ASSERT_TRUE(WriteFrame(dir / "dwab.exr", f, chosen, error, &report)) << error;
    EXPECT_EQ(writtenWith("dwab.exr"), "dwab");
    EXPECT_EQ(report.notes,
              std::vector<std::string>{
                  "dwab:45 compression is lossy: values outside the stamp change too"});
    chosen.strict = true;
    EXPECT_FALSE(WriteFrame(dir / "strict.exr", f, chosen, error));
    EXPECT_NE(error.find("(refused: --strict)"), std::string::npos);
    // A format that is lossy whatever its compression.
    WriteOptions strict;
    strict.strict = true;
    // Three 8-bit channels are something JPEG can hold, so the refusal comes from the codec and
    // not from a lost channel or type.
    EXPECT_FALSE(WriteFrame(dir / "lossy.jpg", Pattern(PixelType::UInt8, 3), strict, error));
    EXPECT_EQ(error, "the jpeg format is lossy: values outside the stamp change too (refused: "
                     "--strict)");
    // The strict flag is still set, yet the expected text has no "(refused: --strict)": an unknown
    // compression is an error in its own right. The message lists the names that would be
    // accepted.
    chosen.compression = "deflate";
    EXPECT_FALSE(WriteFrame(dir / "bad.exr", f, chosen, error));
    EXPECT_EQ(error, "the openexr format offers the compressions none, rle, zip, zips, piz, "
                     "pxr24, b44, b44a, dwaa, dwab, not \"deflate\"");
}

TEST(ImageIO, UnreadableFilesSayWhy) {
    TempDir dir;
    std::string error;
    Frame f;
    EXPECT_FALSE(ReadFrame(dir / "missing.png", f, error));
    EXPECT_EQ(error, "no such file");

    { std::ofstream(dir / "junk.png") << "this is not an image"; }
    // Here the name promises PNG and the content is plain text. The wording is left open; there
    // just has to be some reason.
    EXPECT_FALSE(ReadFrame(dir / "junk.png", f, error));
    EXPECT_FALSE(error.empty());

    // Cut short: each reader must notice, not hand back a frame with a hole.
    for (const char* name : {"cut.png", "cut.tif", "cut.exr", "cut.dpx", "cut.ppm"}) {
        // EXR gets halves, and the other formats get 16-bit integers.
        const Frame whole =
            Pattern(std::string(name).ends_with(".exr") ? PixelType::Half : PixelType::UInt16, 3);
        ASSERT_TRUE(WriteFrame(dir / name, whole, true, error)) << error;
        // Keeps the first two thirds: a 3,000 byte file is left with 2,000.
        std::filesystem::resize_file(dir / name, std::filesystem::file_size(dir / name) * 2 / 3);
        // Clears the text left by the junk file or an earlier name, so a non-empty error below
        // must come from this read.
        error.clear();
        EXPECT_FALSE(ReadFrame(dir / name, f, error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
}

// 10-bit samples take 16 bits read: a whole 10-bit DPX, larger than any
// slack the check allows, is not taken for a file cut short.
TEST(ImageIO, ATenBitDpxReadsWhole) {
    TempDir dir;
    std::string error;
    // In memory this takes 640 x 480 x 6 = 1,843,200 bytes, while three 10-bit samples a pixel
    // need at least 1,152,000 in the file. A check that used the size in memory would call the
    // whole file short.
    Frame ten = NoiseFrame(PixelType::UInt16, 3, 640, 480, 7);
    ten.imageSpec.attribute("oiio:BitsPerSample", 10);
    ASSERT_TRUE(WriteFrame(dir / "ten.dpx", ten, true, error)) << error;
    Frame back;
    ASSERT_TRUE(ReadFrame(dir / "ten.dpx", back, error)) << error;
    EXPECT_EQ(back.bitmap->Width(), 640);
    EXPECT_EQ(back.imageSpec.get_int_attribute("oiio:BitsPerSample"), 10);
}

TEST(ImageIO, ReadsAreCheckedAgainstWhatTheHeaderPromises) {
    TempDir dir;
    std::string error;
    // A 10-bit DPX, cut inside its pixels and down to its header.
    OIIO::ImageSpec tenBits(48, 20, 3, OIIO::TypeDesc::UINT16);
    // The samples are handed over in 16-bit form, and this attribute asks the writer to store 10
    // bits of each.
    tenBits.attribute("oiio:BitsPerSample", 10);
    WriteParts(dir / "ten.dpx", {tenBits});
    // The expected messages quote this size as the bytes needed, so the reader's own sum, from the
    // start of the pixels at 8192, has to agree with the real file to the byte.
    const auto size = std::filesystem::file_size(dir / "ten.dpx");
    std::filesystem::copy_file(dir / "ten.dpx", dir / "ten-cut.dpx");
    std::filesystem::resize_file(dir / "ten-cut.dpx", size - 100);
    std::filesystem::copy_file(dir / "ten.dpx", dir / "ten-header.dpx");
    // 2048 is below byte 8192, where the pixels start, so no pixel data is left at all.
    std::filesystem::resize_file(dir / "ten-header.dpx", 2048);
    // Whole and well formed, 68 bytes, its header claiming 20000x20000 RGB pixels.
    std::filesystem::copy_file(TEMPOMARK_TEST_DATA "/claims-20000x20000.png", dir / "claims.png");
    OIIO::ImageSpec deep(4, 4, 1, OIIO::TypeDesc::FLOAT);
    deep.channelnames = {"Z"};
    deep.deep = true;
    {
        auto out = OIIO::ImageOutput::create(dir / "deep.exr");
        ASSERT_TRUE(out->open(dir / "deep.exr", deep));
        // Holds no samples for any pixel; marking the header as deep is enough for the refusal
        // tested here.
        OIIO::DeepData data(deep);
        ASSERT_TRUE(out->write_deep_image(data));
        out->close();
    }
    // Opening a FIFO to read normally waits for a writer, and none comes here. The reader has to
    // look at the kind of file first, or the test would hang.
    mkfifo((dir / "fifo.png").c_str(), 0600);
    // /dev/zero never ends, and the link has an ordinary image name. The reader must judge what
    // the link points to, not the link or its extension.
    std::filesystem::create_symlink("/dev/zero", dir / "zero.png");
    std::filesystem::create_directory(dir / "folder.png");
    ReadOptions small;
    // Pixels take 48 x 20 x 6 = 5,760 bytes and the 16-bit copy of four channels 7,680, together
    // 13,440. The limit is 13,439, which is why the expected message shows 13 KB on both sides.
    small.memoryLimit = 48 * 20 * 6 + 48 * 20 * 8 - 1; // one byte short of pixels and copy

    // The 1.1 GB for claims.png is 20000 x 20000 x 3 = 1,200,000,000 bytes divided by 2^30.
    const struct {
        const char* name;
        std::string error;
        ReadOptions options;
    } cases[] = {
        {"ten-cut.dpx",
         "the file is cut short: 48x20 pixels of 10-bit DPX data from byte 8192 needs " +
             std::to_string(size) + " bytes, the file has " + std::to_string(size - 100),
         {}},
        {"ten-header.dpx",
         "the file is cut short: 48x20 pixels of 10-bit DPX data from byte 8192 needs " +
             std::to_string(size) + " bytes, the file has 2048",
         {}},
        {"claims.png",
         "the header claims 20000x20000 pixels (1.1 GB of pixel data), more than a png file "
         "of 68 bytes can hold",
         {}},
        {"ten.dpx",
         "the frame needs 13 KB of memory (48x20 pixels, with the filters' 16-bit copy), more "
         "than the 13 KB a frame may take",
         small},
        {"deep.exr", "the image is a deep image; deep images are not supported", {}},
        {"fifo.png", "it is a FIFO, not an image file", {}},
        {"zero.png", "it is a device, not an image file", {}},
        {"folder.png", "it is a folder, not an image", {}},
    };
    for (const auto& c : cases) {
        Frame f;
        EXPECT_FALSE(ReadFrame(dir / c.name, f, error, c.options)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
    Frame whole;
    // The same file that the small limit refused reads with the default options, so the limit
    // alone caused that refusal.
    EXPECT_TRUE(ReadFrame(dir / "ten.dpx", whole, error)) << error;
}

TEST(ImageIO, WritingRefusesAnExistingFileUnlessAsked) {
    TempDir dir;
    const Frame f = Pattern(PixelType::UInt8, 3);
    std::string error;
    { std::ofstream(dir / "x.png") << "keep me"; }
    EXPECT_FALSE(WriteFrame(dir / "x.png", f, false, error));
    EXPECT_NE(error.find("exists"), std::string::npos);
    // Still the 7 bytes of "keep me": the refusal came before the old content was touched.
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
    // The rename fails (a folder has the name): the system's reason, and no temporary.
    std::filesystem::create_directories(dir / "taken.png/inside");
    // Replacing is allowed here, so that the attempt gets past the check for an existing file and
    // fails at the rename itself.
    EXPECT_FALSE(WriteFrame(dir / "taken.png", f, true, error));
    EXPECT_EQ(error, "Is a directory");
    EXPECT_EQ(dir.Files(), std::vector<std::string>{});
    // Files() does not list the folder, so the raw entries are counted as well: the one entry is
    // taken.png, and a leftover temporary would make two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(ImageIO, AnyNameTheFileSystemTakesCanBeWritten) {
    TempDir dir;
    const Frame f = Pattern(PixelType::UInt8, 3);
    std::string error;
    // 251 + 4 = 255 bytes, the usual limit for one name. A temporary named by adding to the final
    // name would go over it, so the writer cannot build its name that way.
    const std::string longest = std::string(251, 'n') + ".png"; // 255 bytes
    ASSERT_TRUE(WriteFrame(dir / longest, f, false, error)) << error;
    EXPECT_EQ(dir.Files(), std::vector<std::string>{longest});
    // One byte more, 256, is too long for the final name itself; the system's reason is passed on
    // and the earlier file stays alone.
    EXPECT_FALSE(WriteFrame(dir / ("n" + longest), f, false, error));
    EXPECT_EQ(error, "File name too long");
    EXPECT_EQ(dir.Files(), std::vector<std::string>{longest});
}
