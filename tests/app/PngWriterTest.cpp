// The host's own PNG writer and reader against the image library's (libpng):
// the same chunks for the same description, the same filter on every row,
// the same pixels read back; and the frames and files left to the library.
#include "app/PngWriter.h"
#include "app/FrameFile.h"
#include "app/ImageIO.h"
#include "app/PngReader.h"

#include "TempDir.h"
#include "TestFrames.h"

#include <gtest/gtest.h>
#include <libdeflate.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

using namespace tempomark;

namespace {

// One chunk without its length and checksum, which Chunks checks on reading and WriteChunks works
// out again on writing. The type is the four letters as they stand in the file.
struct PngChunk {
    std::string type;
    std::vector<unsigned char> data;
    bool operator==(const PngChunk&) const = default;
};

// PNG stores its numbers high byte first. Each byte is widened before the shift, since a byte of
// 0x80 or more shifted by 24 would overflow an int.
uint32_t Big32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The file's chunks in order, every CRC checked; IDATs joined into one.
std::vector<PngChunk> Chunks(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> file{std::istreambuf_iterator<char>(in), {}};
    std::vector<PngChunk> chunks;
    EXPECT_GE(file.size(), 8u);
    // The first 8 bytes are the PNG signature. A chunk takes 12 bytes besides its data: four each
    // for length, type and checksum, so fewer than 12 left over cannot be a chunk and end the
    // walk.
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint32_t n = Big32(&file[at]);
        EXPECT_LE(at + 12 + n, file.size()) << path;
        // EXPECT_LE only records the failure and carries on, so the loop has to stop here itself
        // or the checksum below would read past the end of the file.
        if (at + 12 + n > file.size()) {
            break;
        }
        // A PNG checksum covers the type and the data but not the length, hence the start at at +
        // 4 and the n + 4 bytes.
        EXPECT_EQ(Big32(&file[at + 8 + n]), libdeflate_crc32(0, &file[at + 4], n + 4)) << path;
        PngChunk c{std::string(reinterpret_cast<const char*>(&file[at + 4]), 4),
                   {file.begin() + long(at) + 8, file.begin() + long(at + 8 + n)}};
        // Only IDATs that follow one another are joined. How a writer cuts the stream into chunks
        // carries no meaning, and joined data can be inflated in one call.
        if (c.type == "IDAT" && !chunks.empty() && chunks.back().type == "IDAT") {
            chunks.back().data.insert(chunks.back().data.end(), c.data.begin(), c.data.end());
        } else {
            chunks.push_back(std::move(c));
        }
        at += 12 + n;
    }
    return chunks;
}

// The compressed data is left out because two compressors may turn the same rows into different
// bytes. The tests compare pixels and row filters separately.
std::vector<PngChunk> Metadata(const std::string& path) {
    std::vector<PngChunk> chunks = Chunks(path);
    std::erase_if(chunks, [](const PngChunk& c) { return c.type == "IDAT"; });
    return chunks;
}

// Each row's filter byte.
std::string Filters(const std::string& path) {
    const std::vector<PngChunk> chunks = Chunks(path);
    // IHDR comes first in a PNG: width at byte 0, height at 4, bits per sample at 8 and colour
    // type at 9.
    const unsigned char* ihdr = chunks.at(0).data.data();
    const uint32_t width = Big32(ihdr), height = Big32(ihdr + 4);
    // Indexed by colour type: 0 is grey, 2 RGB, 4 grey with alpha and 6 RGBA. The zeros stand at
    // types these tests do not write.
    const size_t channels[] = {1, 0, 3, 0, 2, 0, 4};
    // For 37 pixels of 16-bit RGB this is 37 * 3 * 16 / 8 = 222 bytes. In the inflated data each
    // row has one filter byte in front, so rows lie rowBytes + 1 apart.
    const size_t rowBytes = size_t(width) * channels[ihdr[9]] * ihdr[8] / 8;
    std::vector<unsigned char> rows((rowBytes + 1) * height);
    const auto idat = std::find_if(chunks.begin(), chunks.end(),
                                   [](const PngChunk& c) { return c.type == "IDAT"; });
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    // With no place given for the actual size, libdeflate succeeds only if the output is filled
    // exactly, so success also proves that the stream holds height whole rows.
    const libdeflate_result r = libdeflate_zlib_decompress(d, idat->data.data(), idat->data.size(),
                                                           rows.data(), rows.size(), nullptr);
    libdeflate_free_decompressor(d);
    EXPECT_EQ(r, LIBDEFLATE_SUCCESS) << path;
    std::string filters;
    for (size_t y = 0; y < height; ++y) {
        // PNG's filters are numbered 0 to 4, so each row becomes one digit and a failed comparison
        // prints readable text.
        filters += char('0' + rows[y * (rowBytes + 1)]);
    }
    return filters;
}

// Copies the stored samples as they are, rows one after another from the top, to be compared byte
// for byte with what the library reads into a packed buffer.
std::vector<unsigned char> Bytes(const Frame& f) {
    const BitmapStorage* s = f.bitmap->Storage();
    return std::vector<unsigned char>(s->Data(), s->Data() + s->BytesPerRow() * s->Height());
}

// The frame as the image library's own PNG writer writes it, given what
// WriteFrame gives it.
void WriteThroughLibrary(const std::string& path, const Frame& frame) {
    // The header is a copy, so the frame can still be compared afterwards. Marking the alpha as
    // unassociated keeps the library from dividing the colours by it, which would change the
    // values of RGBA frames.
    OIIO::ImageSpec header = frame.imageSpec;
    header.attribute("oiio:UnassociatedAlpha", 1);
    header.erase_attribute("compression");
    auto out = OIIO::ImageOutput::create(path);
    ASSERT_TRUE(out && out->open(path, header)) << OIIO::geterror();
    // TypeUnknown means the data is already in the file's own sample type, so nothing is converted
    // on the way.
    ASSERT_TRUE(out->write_image(OIIO::TypeUnknown, frame.bitmap->Storage()->Data()));
    ASSERT_TRUE(out->close());
}

// The file's values as the image library (libpng) reads them.
std::vector<unsigned char> ReadThroughLibrary(const std::string& path) {
    OIIO::ImageSpec config;
    // Without this the library multiplies colour by alpha on reading, and RGBA values would not
    // match the frame written.
    config.attribute("oiio:UnassociatedAlpha", 1);
    auto in = OIIO::ImageInput::open(path, &config);
    EXPECT_TRUE(in) << OIIO::geterror();
    // ASSERT_TRUE works only in functions that return void, so a failed open is recorded above and
    // an empty vector returned, which then also fails the caller's comparison.
    if (!in) {
        return {};
    }
    std::vector<unsigned char> values(HeaderOf(*in).image_bytes());
    EXPECT_TRUE(in->read_image(0, 0, 0, HeaderOf(*in).nchannels, OIIO::TypeUnknown, values.data()));
    return values;
}

// A failed read is recorded but a frame is still returned, so a caller that needs its bitmap has
// to check for it.
Frame Read(const std::string& path) {
    Frame f;
    std::string error;
    EXPECT_TRUE(ReadFrame(path, f, error)) << path << ": " << error;
    return f;
}

// The smallest colour profile libpng takes: a display's RGB header with a D50
// illuminant and no tags.
std::vector<unsigned char> MinimalProfile() {
    // An ICC header is 128 bytes, and the last four of the 132 are a tag count of zero. The
    // profile's size opens the header as a big-endian number, so 132 goes into its fourth byte.
    std::vector<unsigned char> p(132, 0);
    // Copies just the four letters, without the zero that ends the literal.
    const auto put = [&](size_t at, const char* four) { std::memcpy(&p[at], four, 4); };
    p[3] = 132;
    p[8] = 2;
    p[9] = 0x10;
    put(12, "mntr");
    put(16, "RGB ");
    put(20, "XYZ ");
    put(36, "acsp");
    const unsigned char d50[] = {0, 0, 0xF6, 0xD6, 0, 1, 0, 0, 0, 0, 0xD3, 0x2D};
    std::memcpy(&p[68], d50, sizeof d50);
    return p;
}

} // namespace

// Each description is written once by WriteFrame and once by the library, and the two files are
// compared chunk by chunk. The pixels are then checked crosswise, each file through the other
// side's reader, so a mistake shared by the host's own writer and reader cannot hide.
TEST(PngWriter, WritesTheLibrarysChunksAndPixelsForEveryTypeAndDescription) {
    ConfigureImageLibrary();
    using Describe = std::function<void(OIIO::ImageSpec&)>;
    struct Case {
        const char* name;
        PixelType type;
        int channels;
        Describe describe;
        bool ours; // written by the host's writer, else left to the library
    } cases[] = {
        {"grey8", PixelType::UInt8, 1, [](OIIO::ImageSpec&) {}, true},
        {"greyalpha8", PixelType::UInt8, 2, [](OIIO::ImageSpec&) {}, true},
        {"rgb8", PixelType::UInt8, 3, [](OIIO::ImageSpec&) {}, true},
        {"rgba8", PixelType::UInt8, 4, [](OIIO::ImageSpec&) {}, true},
        {"grey16", PixelType::UInt16, 1, [](OIIO::ImageSpec&) {}, true},
        {"greyalpha16", PixelType::UInt16, 2, [](OIIO::ImageSpec&) {}, true},
        {"rgb16", PixelType::UInt16, 3, [](OIIO::ImageSpec&) {}, true},
        {"rgba16", PixelType::UInt16, 4, [](OIIO::ImageSpec&) {}, true},
        // What a PNG plate read carries, and what other formats' frames may.
        {"srgb", PixelType::UInt16, 3,
         [](OIIO::ImageSpec& s) { s.attribute("oiio:ColorSpace", "sRGB"); }, true},
        {"linear", PixelType::UInt16, 3,
         [](OIIO::ImageSpec& s) { s.attribute("oiio:ColorSpace", "Linear"); }, true},
        {"gamma", PixelType::UInt8, 3,
         [](OIIO::ImageSpec& s) {
             // The colour space name and the gamma number are set together, as two separate
             // attributes that have to agree.
             s.attribute("oiio:ColorSpace", "Gamma2.2");
             s.attribute("oiio:Gamma", 2.2f);
         },
         true},
        {"corrected", PixelType::UInt8, 3,
         [](OIIO::ImageSpec& s) {
             s.attribute("oiio:ColorSpace", "GammaCorrected");
             s.attribute("oiio:Gamma", 1.8f);
         },
         true},
        {"dpi", PixelType::UInt8, 3,
         [](OIIO::ImageSpec& s) {
             // Different values across and down show whether the two are swapped.
             s.attribute("XResolution", 72.0f);
             s.attribute("YResolution", 300.0f);
             s.attribute("ResolutionUnit", "inch");
         },
         true},
        {"aspect", PixelType::UInt8, 3,
         [](OIIO::ImageSpec& s) {
             // The vertical resolution is left out on purpose: both writers have to reach the same
             // one from the horizontal resolution and the aspect.
             s.attribute("PixelAspectRatio", 2.0f);
             s.attribute("XResolution", 40.0f);
             s.attribute("ResolutionUnit", "cm");
         },
         true},
        {"texts", PixelType::UInt16, 4,
         [](OIIO::ImageSpec& s) {
             s.attribute("Artist", "someone");
             s.attribute("DocumentName", "plate");
             s.attribute("ImageDescription", "kept");
             // A leap day and a second of 60, the highest a PNG time chunk allows, so a stricter
             // date check would drop a time the library keeps.
             s.attribute("DateTime", "2024:02:29 23:59:60");
             s.attribute("Software", "tempomark");
             // A time code is two unsigned numbers rather than text. It and the two attributes
             // after it check that both writers treat such entries alike, whether they keep or
             // drop them.
             s.attribute("smpte:TimeCode", OIIO::TypeTimeCode, std::vector<unsigned>{1, 2}.data());
             s.attribute("planarconfig", "contig");
             s.attribute("oiio:BitsPerSample", 16);
         },
         true},
        {"origin", PixelType::UInt8, 3,
         [](OIIO::ImageSpec& s) {
             // The offsets are signed, and the negative one shows whether the sign survives.
             s.x = -3;
             s.y = 7;
         },
         true},
        // Left to the library, which keeps them its own way.
        {"icc", PixelType::UInt8, 3,
         [](OIIO::ImageSpec& s) {
             const std::vector<unsigned char> profile = MinimalProfile();
             // The attribute copies the bytes, so the local profile may go away when the lambda
             // returns.
             s.attribute("ICCProfile", OIIO::TypeDesc(OIIO::TypeDesc::UINT8, int(profile.size())),
                         profile.data());
         },
         false},
        {"level", PixelType::UInt8, 3,
         [](OIIO::ImageSpec& s) { s.attribute("png:compressionLevel", 9); }, false},
        {"oddkey", PixelType::UInt8, 3,
         [](OIIO::ImageSpec& s) { s.attribute("two  spaces", "libpng folds them"); }, false},
        {"hugedpi", PixelType::UInt8, 3,
         [](OIIO::ImageSpec& s) { s.attribute("XResolution", 1e12f); }, false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same noise goes to both writers. The odd sizes, 37 by 23, differ from each other, so
        // a mix-up of width and height would show.
        Frame frame = NoiseFrame(c.type, c.channels, 37, 23);
        c.describe(frame.imageSpec);
        const std::string ours = dir / (std::string(c.name) + ".png");
        const std::string theirs = dir / (std::string(c.name) + "-library.png");
        std::string error;
        // WriteFrame has to succeed for the refused descriptions too, since it hands those to the
        // library. The checks below therefore hold for all the cases, whichever writer did the
        // work.
        ASSERT_TRUE(WriteFrame(ours, frame, false, error)) << error;
        WriteThroughLibrary(theirs, frame);
        // An empty refusal means the host's writer takes the description. Otherwise the text is
        // the reason, printed if the case expected the other outcome.
        EXPECT_EQ(PngWriterRefusal(frame.imageSpec).empty(), c.ours)
            << PngWriterRefusal(frame.imageSpec);
        const std::vector<PngChunk> mine = Metadata(ours), library = Metadata(theirs);
        // The loop indexes both lists with the same i, so a difference in count has to stop the
        // test here.
        ASSERT_EQ(mine.size(), library.size());
        for (size_t i = 0; i < mine.size(); ++i) {
            EXPECT_EQ(mine[i].type, library[i].type) << i;
            EXPECT_EQ(mine[i].data, library[i].data) << mine[i].type;
        }
        // Read back through libpng, and libpng's file through the host's
        // reader: every value as it was, the same description.
        EXPECT_EQ(ReadThroughLibrary(ours), Bytes(frame));
        const Frame back = Read(theirs);
        EXPECT_EQ(back.bitmap->Storage()->Type(), c.type);
        EXPECT_EQ(back.bitmap->Storage()->Channels(), c.channels);
        EXPECT_EQ(Bytes(back), Bytes(frame));
        // The whole description is compared as text, so an attribute found in one file and not in
        // the other fails as well. Both files go through the same reader, leaving the writers as
        // the only difference.
        EXPECT_EQ(back.imageSpec.serialize(OIIO::ImageSpec::SerialText),
                  Read(ours).imageSpec.serialize(OIIO::ImageSpec::SerialText));
    }
}

// The filter is chosen row by row from the pixel values, and smooth picture content gives the
// choice something to work on, which noise does not. The filters are compared directly because a
// different choice would still decode to the same pixels.
TEST(PngWriter, FiltersEveryRowOfAPhotographAsLibpng) {
    ConfigureImageLibrary();
    struct Case {
        const char* name;
        const char* file;
        int channels; // 0: as read; 1: its green; 4: with an alpha of its own
    } cases[] = {
        {"rgb8", "rose.png", 0},
        {"rgb16", "rose-16bit.png", 0},
        {"grey16", "rose-16bit.png", 1},
        {"rgba8", "rose.png", 4},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame photo = Read(std::string(TEMPOMARK_TEST_DATA) + "/" + c.file);
        // Read returns an empty frame on failure, and the code below uses the bitmap at once.
        ASSERT_TRUE(photo.bitmap);
        if (c.channels != 0) {
            const BitmapStorage* in = photo.bitmap->Storage();
            auto s = BitmapStorage::Create(in->Type(), WORD(in->Width()), WORD(in->Height()),
                                           c.channels);
            const size_t sample = in->BytesPerChannel(), pixels = in->Width() * in->Height();
            for (size_t i = 0; i < pixels; ++i) {
                for (int ch = 0; ch < c.channels; ++ch) {
                    // Grey takes channel 1, the green. With four channels the first three are
                    // copied, and alpha takes the colours in turn: pixel 4 gets 4 % 3 = 1, its own
                    // green. That gives an alpha with real picture content instead of a constant.
                    const int from = c.channels == 1 ? 1 : ch < 3 ? ch : int(i % 3);
                    // Whole samples are copied, one byte or two, so the same loop serves both
                    // depths. The source step of i * 3 relies on the photographs being RGB.
                    std::memcpy(s->Data() + (i * size_t(c.channels) + size_t(ch)) * sample,
                                in->Data() + (i * 3 + size_t(from)) * sample, sample);
                }
            }
            // The old bitmap, which in points into, may be freed by this assignment, so it comes
            // after the last pixel is copied.
            photo = MakeFrame(std::move(s));
        }
        const std::string ours = dir / (std::string(c.name) + ".png");
        const std::string theirs = dir / (std::string(c.name) + "-library.png");
        std::string error;
        // Had the host's writer refused the photograph, WriteFrame would use the library and the
        // test would compare the library with itself.
        ASSERT_TRUE(PngWriterRefusal(photo.imageSpec).empty());
        ASSERT_TRUE(WriteFrame(ours, photo, false, error)) << error;
        WriteThroughLibrary(theirs, photo);
        const std::string filters = Filters(ours);
        EXPECT_EQ(filters, Filters(theirs));
        // A photograph's rows take more than one filter, so the rows above count.
        EXPECT_GT(std::set<char>(filters.begin(), filters.end()).size(), 2u) << filters;
        EXPECT_EQ(ReadThroughLibrary(ours), Bytes(photo));
    }
}

namespace {

// The reverse of Big32: the high byte goes first, and the cast keeps the low eight bits of each
// shift.
void PutBig32(std::vector<unsigned char>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<unsigned char>(v >> shift));
    }
}

// A file of these chunks, each with its checksum right unless badCrc names it.
void WriteChunks(const std::string& path, const std::vector<PngChunk>& chunks, int badCrc = -1) {
    std::vector<unsigned char> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (size_t i = 0; i < chunks.size(); ++i) {
        PutBig32(file, uint32_t(chunks[i].data.size()));
        // Taken after the length is written, so that the checksum covers just the type and the
        // data.
        const size_t start = file.size();
        file.insert(file.end(), chunks[i].type.begin(), chunks[i].type.end());
        file.insert(file.end(), chunks[i].data.begin(), chunks[i].data.end());
        const uint32_t crc = uint32_t(libdeflate_crc32(0, &file[start], file.size() - start));
        // Inverting all the bits always gives a different number, so the checksum is sure to be
        // wrong. The default of -1 matches no index and leaves them all right.
        PutBig32(file, int(i) == badCrc ? ~crc : crc);
    }
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the caller opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
}

// The size has to be the exact inflated size: a stream that gives fewer or more bytes fails the
// check.
std::vector<unsigned char> Inflate(const std::vector<unsigned char>& z, size_t size) {
    std::vector<unsigned char> out(size);
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    EXPECT_EQ(libdeflate_zlib_decompress(d, z.data(), z.size(), out.data(), size, nullptr),
              LIBDEFLATE_SUCCESS);
    libdeflate_free_decompressor(d);
    return out;
}

// Level 0 stores the rows without compressing them, which the last case below uses to make a file
// larger than its pixels.
std::vector<unsigned char> Deflate(const std::vector<unsigned char>& rows, int level = 6) {
    libdeflate_compressor* c = libdeflate_alloc_compressor(level);
    std::vector<unsigned char> out(libdeflate_zlib_compress_bound(c, rows.size()));
    // The bound covers the worst case, so the compressor always has room, and the resize then cuts
    // the buffer to the bytes really written.
    out.resize(libdeflate_zlib_compress(c, rows.data(), rows.size(), out.data(), out.size()));
    libdeflate_free_compressor(c);
    return out;
}

} // namespace

// Takes one good file apart, changes one thing at a time and puts it together again. For each
// result it checks whether ReadPngPixels takes the file, and that ReadFrame ends up with what the
// library makes of it.
TEST(PngReader, ReadsPlainFilesAndLeavesAnythingElseToTheLibrary) {
    ConfigureImageLibrary();
    TempDir dir;
    const Frame frame = NoiseFrame(PixelType::UInt16, 3, 37, 23);
    std::string error;
    ASSERT_TRUE(WriteFrame(dir / "plain.png", frame, false, error)) << error;
    const std::vector<PngChunk> plain = Chunks(dir / "plain.png");
    // The changes below find the data by its place, second from the end with only IEND after it,
    // so this has to hold before any of them runs.
    ASSERT_EQ(plain[plain.size() - 2].type, "IDAT");
    // 37 pixels of three 16-bit samples are 222 bytes. With the filter byte that is 223 a row and
    // 5129 for the 23 rows.
    const size_t rowBytes = 37 * 6, filteredBytes = (rowBytes + 1) * 23;
    const std::vector<unsigned char> rows = Inflate(plain[plain.size() - 2].data, filteredBytes);

    using Change = std::function<void(std::vector<PngChunk>&, int& badCrc)>;
    const auto withRows = [](std::vector<unsigned char> r) {
        // The lambda keeps its own copy of the rows, because it runs later, when the case is
        // reached.
        return [r](std::vector<PngChunk>& c, int&) { c[c.size() - 2].data = Deflate(r); };
    };
    std::vector<unsigned char> badFilter = rows, shortRows = rows;
    // Row 5 starts at 5 * 223 = 1115 with its filter byte, and 5 is one past the last filter PNG
    // defines.
    badFilter[5 * (rowBytes + 1)] = 5;
    // Takes off the last row with its filter byte, leaving 4906 bytes: a valid stream that ends
    // too early for the header's height.
    shortRows.resize(rows.size() - rowBytes - 1);
    // The changes work on chunks before WriteChunks computes the checksums, so a damaged stream
    // still has a correct checksum and is only found out while inflating. Byte 12 of the first
    // chunk, the IHDR, is the interlace method.
    struct Case {
        const char* name;
        Change change;
        bool ours; // read by the host's reader, else by the library
    } cases[] = {
        {"plain", [](std::vector<PngChunk>&, int&) {}, true},
        {"data in many chunks",
         [](std::vector<PngChunk>& c, int&) {
             // A copy, since the chunk that holds the stream is erased on the next line.
             const std::vector<unsigned char> z = c[c.size() - 2].data;
             c.erase(c.end() - 2);
             for (size_t at = 0; at < z.size(); at += 100) {
                 // Inserting before the last chunk keeps the pieces in order and IEND at the end.
                 // The final piece may be shorter than 100 bytes.
                 c.insert(c.end() - 1,
                          {"IDAT",
                           {z.begin() + long(at), z.begin() + long(std::min(z.size(), at + 100))}});
             }
         },
         true},
        {"text after the data",
         [](std::vector<PngChunk>& c, int&) {
             c.insert(c.end() - 1, {"tEXt", {'k', 0, 'v'}});
         },
         false},
        {"transparency",
         [](std::vector<PngChunk>& c, int&) {
             // Placed in front of the data, where PNG requires it. The six bytes are three
             // two-byte samples, 1, 2 and 3, the one colour to be shown as transparent.
             c.insert(c.end() - 2, {"tRNS", {0, 1, 0, 2, 0, 3}});
         },
         false},
        {"a wrong checksum on the data",
         [](std::vector<PngChunk>& c, int& bad) { bad = int(c.size()) - 2; }, false},
        {"a wrong checksum on a text",
         [](std::vector<PngChunk>& c, int& bad) {
             // Goes in right after the IHDR and so becomes chunk 1, the index marked for the bad
             // checksum.
             c.insert(c.begin() + 1, {"tEXt", {'k', 0, 'v'}});
             bad = 1;
         },
         false},
        {"a corrupt stream",
         [](std::vector<PngChunk>& c, int&) { c[c.size() - 2].data[40] ^= 0x55; }, false},
        {"an unknown filter", withRows(badFilter), false},
        {"a row short", withRows(shortRows), false},
        {"interlaced", [](std::vector<PngChunk>& c, int&) { c[0].data[12] = 1; }, false},
        // Rows stored uncompressed make a file larger than the frame it is read into.
        {"larger than its frame",
         [rows](std::vector<PngChunk>& c, int&) { c[c.size() - 2].data = Deflate(rows, 0); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the undamaged chunks, so no change carries over to the next.
        std::vector<PngChunk> chunks = plain;
        int badCrc = -1;
        c.change(chunks, badCrc);
        const std::string path = dir / "changed.png";
        WriteChunks(path, chunks, badCrc);

        auto in = OIIO::ImageInput::open(path);
        ASSERT_TRUE(in) << OIIO::geterror();
        const std::unique_ptr<FrameFile> file = FrameFile::Open(path, error);
        ASSERT_TRUE(file) << error;
        std::vector<unsigned char> values(frame.imageSpec.image_bytes());
        // The reader's answer says whether it took the file. The values are compared only if it
        // did, since a file may be refused when part of the buffer has already been filled.
        EXPECT_EQ(ReadPngPixels(*file, HeaderOf(*in), values.data()), c.ours);
        if (c.ours) {
            EXPECT_EQ(values, Bytes(frame));
        }
        // What the library makes of the file, the frame read makes of it too.
        std::vector<unsigned char> library(HeaderOf(*in).image_bytes());
        OIIO::ImageSpec config;
        config.attribute("oiio:UnassociatedAlpha", 1);
        auto direct = OIIO::ImageInput::open(path, &config);
        // The library can report success with an error still pending, so both are checked before
        // its read counts as good.
        const bool libraryReads = direct->read_image(0, 0, 0, HeaderOf(*direct).nchannels,
                                                     OIIO::TypeUnknown, library.data()) &&
                                  !direct->has_error();
        Frame read;
        const bool frameReads = ReadFrame(path, read, error);
        // For a damaged file the library itself may succeed or fail. The test does not fix which,
        // only that ReadFrame does the same.
        EXPECT_EQ(frameReads, libraryReads) << error;
        if (frameReads && libraryReads) {
            EXPECT_EQ(Bytes(read), library);
        } else {
            // A failed read has to come with a message for the user.
            EXPECT_FALSE(error.empty());
        }
    }
}
