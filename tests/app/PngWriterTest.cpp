// The host's own PNG writer against the image library's (libpng's): the same
// chunks for the same description, the same filter on every row, the same
// pixels read back; and the frames it leaves to the library.
#include "app/PngWriter.h"
#include "app/ImageIO.h"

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

struct PngChunk {
    std::string type;
    std::vector<unsigned char> data;
    bool operator==(const PngChunk&) const = default;
};

uint32_t Big32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The file's chunks in order, every CRC checked; IDATs joined into one.
std::vector<PngChunk> Chunks(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> file{std::istreambuf_iterator<char>(in), {}};
    std::vector<PngChunk> chunks;
    EXPECT_GE(file.size(), 8u);
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint32_t n = Big32(&file[at]);
        EXPECT_LE(at + 12 + n, file.size()) << path;
        if (at + 12 + n > file.size()) {
            break;
        }
        EXPECT_EQ(Big32(&file[at + 8 + n]), libdeflate_crc32(0, &file[at + 4], n + 4)) << path;
        PngChunk c{std::string(reinterpret_cast<const char*>(&file[at + 4]), 4),
                   {file.begin() + long(at) + 8, file.begin() + long(at + 8 + n)}};
        if (c.type == "IDAT" && !chunks.empty() && chunks.back().type == "IDAT") {
            chunks.back().data.insert(chunks.back().data.end(), c.data.begin(), c.data.end());
        } else {
            chunks.push_back(std::move(c));
        }
        at += 12 + n;
    }
    return chunks;
}

std::vector<PngChunk> Metadata(const std::string& path) {
    std::vector<PngChunk> chunks = Chunks(path);
    std::erase_if(chunks, [](const PngChunk& c) { return c.type == "IDAT"; });
    return chunks;
}

// Each row's filter byte.
std::string Filters(const std::string& path) {
    const std::vector<PngChunk> chunks = Chunks(path);
    const unsigned char* ihdr = chunks.at(0).data.data();
    const uint32_t width = Big32(ihdr), height = Big32(ihdr + 4);
    const size_t channels[] = {1, 0, 3, 0, 2, 0, 4};
    const size_t rowBytes = size_t(width) * channels[ihdr[9]] * ihdr[8] / 8;
    std::vector<unsigned char> rows((rowBytes + 1) * height);
    const auto idat = std::find_if(chunks.begin(), chunks.end(),
                                   [](const PngChunk& c) { return c.type == "IDAT"; });
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    const libdeflate_result r = libdeflate_zlib_decompress(d, idat->data.data(), idat->data.size(),
                                                           rows.data(), rows.size(), nullptr);
    libdeflate_free_decompressor(d);
    EXPECT_EQ(r, LIBDEFLATE_SUCCESS) << path;
    std::string filters;
    for (size_t y = 0; y < height; ++y) {
        filters += char('0' + rows[y * (rowBytes + 1)]);
    }
    return filters;
}

std::vector<unsigned char> Bytes(const Frame& f) {
    const BitmapStorage* s = f.bitmap->Storage();
    return std::vector<unsigned char>(s->Data(), s->Data() + s->BytesPerRow() * s->Height());
}

// The frame as the image library's own PNG writer writes it, given what
// WriteFrame gives it.
void WriteThroughLibrary(const std::string& path, const Frame& frame) {
    OIIO::ImageSpec spec = frame.imageSpec;
    spec.attribute("oiio:UnassociatedAlpha", 1);
    spec.erase_attribute("compression");
    auto out = OIIO::ImageOutput::create(path);
    ASSERT_TRUE(out && out->open(path, spec)) << OIIO::geterror();
    ASSERT_TRUE(out->write_image(OIIO::TypeUnknown, frame.bitmap->Storage()->Data()));
    ASSERT_TRUE(out->close());
}

Frame Read(const std::string& path) {
    Frame f;
    std::string error;
    EXPECT_TRUE(ReadFrame(path, f, error)) << path << ": " << error;
    return f;
}

// The smallest colour profile libpng takes: a display's RGB header with a D50
// illuminant and no tags.
std::vector<unsigned char> MinimalProfile() {
    std::vector<unsigned char> p(132, 0);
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
             s.attribute("XResolution", 72.0f);
             s.attribute("YResolution", 300.0f);
             s.attribute("ResolutionUnit", "inch");
         },
         true},
        {"aspect", PixelType::UInt8, 3,
         [](OIIO::ImageSpec& s) {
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
             s.attribute("DateTime", "2024:02:29 23:59:60");
             s.attribute("Software", "tempomark");
             s.attribute("smpte:TimeCode", OIIO::TypeTimeCode, std::vector<unsigned>{1, 2}.data());
             s.attribute("planarconfig", "contig");
             s.attribute("oiio:BitsPerSample", 16);
         },
         true},
        {"origin", PixelType::UInt8, 3,
         [](OIIO::ImageSpec& s) {
             s.x = -3;
             s.y = 7;
         },
         true},
        // Left to the library, which keeps them its own way.
        {"icc", PixelType::UInt8, 3,
         [](OIIO::ImageSpec& s) {
             const std::vector<unsigned char> profile = MinimalProfile();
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
        Frame frame = NoiseFrame(c.type, c.channels, 37, 23);
        c.describe(frame.imageSpec);
        const std::string ours = dir / (std::string(c.name) + ".png");
        const std::string theirs = dir / (std::string(c.name) + "-library.png");
        std::string error;
        ASSERT_TRUE(WriteFrame(ours, frame, false, error)) << error;
        WriteThroughLibrary(theirs, frame);
        EXPECT_EQ(PngWriterRefusal(frame.imageSpec).empty(), c.ours)
            << PngWriterRefusal(frame.imageSpec);
        const std::vector<PngChunk> mine = Metadata(ours), library = Metadata(theirs);
        ASSERT_EQ(mine.size(), library.size());
        for (size_t i = 0; i < mine.size(); ++i) {
            EXPECT_EQ(mine[i].type, library[i].type) << i;
            EXPECT_EQ(mine[i].data, library[i].data) << mine[i].type;
        }
        // Read back through the library (libpng): every value as it was.
        const Frame back = Read(ours);
        EXPECT_EQ(back.bitmap->Storage()->Type(), c.type);
        EXPECT_EQ(back.bitmap->Storage()->Channels(), c.channels);
        EXPECT_EQ(Bytes(back), Bytes(frame));
    }
}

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
        ASSERT_TRUE(photo.bitmap);
        if (c.channels != 0) {
            const BitmapStorage* in = photo.bitmap->Storage();
            auto s = BitmapStorage::Create(in->Type(), WORD(in->Width()), WORD(in->Height()),
                                           c.channels);
            const size_t sample = in->BytesPerChannel(), pixels = in->Width() * in->Height();
            for (size_t i = 0; i < pixels; ++i) {
                for (int ch = 0; ch < c.channels; ++ch) {
                    const int from = c.channels == 1 ? 1 : ch < 3 ? ch : int(i % 3);
                    std::memcpy(s->Data() + (i * size_t(c.channels) + size_t(ch)) * sample,
                                in->Data() + (i * 3 + size_t(from)) * sample, sample);
                }
            }
            photo = MakeFrame(std::move(s));
        }
        const std::string ours = dir / (std::string(c.name) + ".png");
        const std::string theirs = dir / (std::string(c.name) + "-library.png");
        std::string error;
        ASSERT_TRUE(PngWriterRefusal(photo.imageSpec).empty());
        ASSERT_TRUE(WriteFrame(ours, photo, false, error)) << error;
        WriteThroughLibrary(theirs, photo);
        const std::string filters = Filters(ours);
        EXPECT_EQ(filters, Filters(theirs));
        // A photograph's rows take more than one filter, so the rows above count.
        EXPECT_GT(std::set<char>(filters.begin(), filters.end()).size(), 2u) << filters;
        EXPECT_EQ(Bytes(Read(ours)), Bytes(photo));
    }
}
