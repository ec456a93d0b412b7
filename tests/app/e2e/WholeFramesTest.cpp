// Real files of every kind a plate comes in, stamped by the installed command:
// everything outside the stamp comes out exactly as it was stored.
#include "e2e/Workspace.h"

#include <gtest/gtest.h>
#include <OpenImageIO/imageio.h>

#include <cmath>
#include <cstring>
#include <filesystem>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// The image must hold the whole stamp, which the test places at 5,7 and takes as 180x40: it ends
// at column 184 and row 46, inside 200x60.
constexpr int kWidth = 200, kHeight = 60;

// Values that test every type: HDR, negative and NaN for the float types,
// the whole range for the integer ones.
std::vector<unsigned char> Values(const OIIO::ImageSpec& s, int seed) {
    // Passing true asks for the native size, in which every channel counts with its own type. A
    // part that mixes half, float and uint32 is therefore laid out as it is stored.
    std::vector<unsigned char> bytes(s.image_bytes(true));
    size_t at = 0;
    for (size_t i = 0; i < s.image_pixels(); ++i) {
        for (int c = 0; c < s.nchannels; ++c) {
            const OIIO::TypeDesc t = s.channelformat(c);
            // A repeatable scramble of pixel, channel and seed; the 64-bit multiplication is meant
            // to wrap. The same spec and seed give the same bytes on every run.
            const uint64_t k =
                (i * 2654435761u + size_t(c) * 40503u + size_t(seed)) * 11400714819323198485ull;
            if (t == OIIO::TypeDesc::HALF) {
                // 0x7E01 is a half NaN. The other patterns run from 0x3000 to 0x47FF, which is
                // 0.125 to just under 8 and stays below infinity at 0x7C00; every 13th pixel also
                // gets the sign bit.
                const uint16_t h = i % 97 == 5 ? 0x7E01
                                               : uint16_t(0x3000 + (k >> 40) % 0x1800) |
                                                     (i % 13 == 0 ? 0x8000 : 0);
                std::memcpy(bytes.data() + at, &h, 2);
            } else if (t == OIIO::TypeDesc::FLOAT) {
                // The shift leaves 20 bits, 0 to 1048575, so the values run from -4 to just under
                // 17.
                const float f =
                    i % 89 == 3 ? std::nanf("") : float(int64_t(k >> 44) - 200000) / 50000.0f;
                std::memcpy(bytes.data() + at, &f, 4);
            } else {
                // Integer types take as many bytes of the scramble as they need, which works for
                // types of up to eight bytes.
                std::memcpy(bytes.data() + at, &k, t.size());
            }
            at += t.size();
        }
    }
    return bytes;
}

void WriteFile(const std::string& path, std::vector<OIIO::ImageSpec> parts) {
    auto out = OIIO::ImageOutput::create(path);
    ASSERT_TRUE(out) << path;
    // A file with several parts needs all their headers when it is opened. That call also makes
    // the first part current, so only the later ones are appended in the loop.
    ASSERT_TRUE(parts.size() == 1 ? out->open(path, parts[0])
                                  : out->open(path, int(parts.size()), parts.data()))
        << out->geterror();
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            ASSERT_TRUE(out->open(path, parts[i], OIIO::ImageOutput::AppendSubimage));
        }
        // The part's index is the seed, so parts with the same layout would still differ.
        const std::vector<unsigned char> v = Values(parts[i], int(i));
        // TypeUnknown tells the library that the buffer is already in the native channel types, so
        // it matches the layout from Values and is not converted from another type.
        ASSERT_TRUE(out->write_image(OIIO::TypeUnknown, v.data())) << out->geterror();
    }
    ASSERT_TRUE(out->close());
}

OIIO::ImageSpec Spec(std::vector<std::string> names, std::vector<OIIO::TypeDesc> types,
                     const char* partName = nullptr) {
    OIIO::ImageSpec s(kWidth, kHeight, int(names.size()), types.front());
    s.channelnames = std::move(names);
    // A single type covers all channels through the constructor. Only a longer list, which needs
    // one entry per channel name, is stored per channel.
    if (types.size() > 1) {
        s.channelformats = std::move(types);
    }
    if (partName != nullptr) {
        s.attribute("name", partName);
    }
    s.attribute("ImageDescription", "plate A017");
    return s;
}

// One part as stored: its header and its pixels in the native types, each pixel's channels side by
// side.
struct Part {
    OIIO::ImageSpec header;
    std::vector<unsigned char> pixels;
};

std::vector<Part> ReadFile(const std::string& path) {
    std::vector<Part> parts;
    auto in = OIIO::ImageInput::open(path);
    EXPECT_TRUE(in) << path;
    OIIO::ImageSpec header;
    // Goes on until there is no further part. If the file did not open, the failure is recorded
    // above and the list comes back empty.
    for (int i = 0; in && in->seek_subimage(i, 0, header); ++i) {
        Part p{header, std::vector<unsigned char>(header.image_bytes(true))};
        EXPECT_TRUE(
            in->read_image(i, 0, 0, p.header.nchannels, OIIO::TypeUnknown, p.pixels.data()));
        parts.push_back(std::move(p));
    }
    return parts;
}

const OIIO::TypeDesc kHalf = OIIO::TypeDesc::HALF, kFloat = OIIO::TypeDesc::FLOAT,
                     kUInt = OIIO::TypeDesc::UINT32;

} // namespace

TEST(WholeFrames, OutsideTheStampEveryStoredValueOfEveryPartComesOutAsItWas) {
    OIIO::ImageSpec dwaa = Spec({"R", "G", "B", "A"}, {kHalf});
    dwaa.attribute("compression", "dwaa");
    // A data window inside a larger display window, holding the whole stamp
    // (whose position counts from the display window).
    OIIO::ImageSpec mixed =
        Spec({"R", "G", "B", "A", "Z", "id"}, {kHalf, kHalf, kHalf, kHalf, kFloat, kUInt});
    // The data window covers columns 3 to 202 and rows 2 to 61 of the display window, so the stamp
    // at 5,7 still falls wholly inside it.
    mixed.x = 3;
    mixed.y = 2;
    mixed.full_width = kWidth + 40;
    mixed.full_height = kHeight + 20;
    OIIO::ImageSpec tenBits = Spec({"R", "G", "B"}, {OIIO::TypeDesc::UINT16});
    tenBits.attribute("oiio:BitsPerSample", 10);
    const struct {
        const char* name;
        std::vector<OIIO::ImageSpec> parts;
        // Index of the part that should get the stamp. In the multipart file this is 1, the part
        // with colour, not the depth part that comes first.
        size_t stamped;
        std::string compression; // what the output is written with
    } cases[] = {
        {"multipart.exr",
         {Spec({"Z"}, {kFloat}, "depth"), Spec({"R", "G", "B", "A"}, {kHalf}, "beauty"),
          Spec({"id"}, {kUInt}, "ids")},
         1,
         "zip"},
        {"mixed.exr", {mixed}, 0, "zip"},
        {"uint32.tif", {Spec({"R", "G", "B"}, {kUInt})}, 0, "zip"},
        {"dwaa.exr", {dwaa}, 0, "zip"},
        {"ten.dpx", {tenBits}, 0, ""},
        {"sixteen.png", {Spec({"R", "G", "B"}, {OIIO::TypeDesc::UINT16})}, 0, ""},
        {"alpha.png", {Spec({"R", "G", "B", "A"}, {OIIO::TypeDesc::UINT8})}, 0, ""},
    };
    Workspace w;
    MustRun(w, "scene new s.json --rate 24 --frames 1-1 --size 16 --position 5,7 "
               "--text-color '#FFFF00' --back-color '#000080' --start 00:00:10:00 --fps 24");
    for (const auto& c : cases) {
        const std::string in = std::string("in.0001.") + c.name;
        WriteFile(w / in, c.parts);
        const CommandResult r = Tempomark(w.dir, std::string("render s.json -q -i in.####.") +
                                                     c.name + " -o out/o.####." + c.name);
        ASSERT_EQ(r.exitCode, 0) << c.name << ": " << r.err;
        // The reference is read back from the input file rather than taken from Values, because
        // lossy dwaa and ten-bit storage may already have changed the values when it was written.
        const std::vector<Part> before = ReadFile(w / in);
        const std::vector<Part> after = ReadFile(w / (std::string("out/o.0001.") + c.name));
        ASSERT_EQ(after.size(), before.size()) << c.name;
        for (size_t i = 0; i < before.size(); ++i) {
            const OIIO::ImageSpec &a = before[i].header, &b = after[i].header;
            const std::string what = std::string(c.name) + " part " + std::to_string(i + 1);
            ASSERT_EQ(b.width, a.width) << what;
            ASSERT_EQ(b.height, a.height) << what;
            ASSERT_EQ(b.nchannels, a.nchannels) << what;
            EXPECT_EQ(std::vector<int>({b.x, b.y, b.full_x, b.full_y, b.full_width, b.full_height}),
                      std::vector<int>({a.x, a.y, a.full_x, a.full_y, a.full_width, a.full_height}))
                << what;
            EXPECT_EQ(b.channelnames, a.channelnames) << what;
            for (int ch = 0; ch < a.nchannels; ++ch) {
                EXPECT_EQ(b.channelformat(ch), a.channelformat(ch)) << what << " channel " << ch;
            }
            EXPECT_EQ(b.get_int_attribute("oiio:BitsPerSample"),
                      a.get_int_attribute("oiio:BitsPerSample"))
                << what;
            // Metadata: whatever the input held, the output holds, but the compression.
            for (const OIIO::ParamValue& p : a.extra_attribs) {
                // These two may differ: a dwaa input is expected to come out as zip. The
                // compression is checked on its own after the loop.
                if (p.name() == "compression" || p.name() == "openexr:dwaCompressionLevel") {
                    continue;
                }
                // The check runs one way only, so the output may carry extra entries of its own.
                const OIIO::ParamValue* q = b.find_attribute(p.name());
                ASSERT_NE(q, nullptr) << what << ": " << p.name();
                EXPECT_EQ(b.metadata_val(*q), a.metadata_val(p)) << what << ": " << p.name();
            }
            EXPECT_EQ(b.get_string_attribute("compression"), c.compression) << what;
            // Pixels: only the stamped part's colour channels change, and only in the stamp.
            size_t changed = 0, at = 0;
            for (int y = 0; y < a.height; ++y) {
                for (int x = 0; x < a.width; ++x) {
                    for (int ch = 0; ch < a.nchannels; ++ch) {
                        const size_t n = a.channelformat(ch).size();
                        // Compares bytes, not numbers: a NaN never equals itself, and its exact
                        // bits have to survive as well.
                        const bool same = std::memcmp(before[i].pixels.data() + at,
                                                      after[i].pixels.data() + at, n) == 0;
                        // The name must be one letter before it is looked up, so "id" cannot pass
                        // for a colour and the first character is there to read.
                        const bool stampable = i == c.stamped && ch < 4 &&
                                               a.channelnames[size_t(ch)].size() == 1 &&
                                               std::strchr("RGBA", a.channelnames[size_t(ch)][0]);
                        // Turns a position in the stored pixels into one in the display window. In
                        // mixed.exr, stored column 2 and row 5 become 5 and 7, the stamp's first
                        // corner.
                        const int dx = x + a.x - a.full_x, dy = y + a.y - a.full_y;
                        const bool inStamp = dx >= 5 && dx < 5 + 180 && dy >= 7 && dy < 7 + 40;
                        if (!same) {
                            ++changed;
                            EXPECT_TRUE(stampable && inStamp)
                                << what << ": " << a.channelnames[size_t(ch)] << " at " << x << ","
                                << y;
                        }
                        // Must advance for every channel, changed or not, by that channel's own
                        // size; otherwise all later comparisons would read the wrong bytes.
                        at += n;
                    }
                }
            }
            // Works both ways: the stamped part must show some change, so a render that draws
            // nothing fails, and every other part must show none.
            EXPECT_EQ(changed > 0, i == c.stamped) << what << ": the stamp is drawn";
        }
    }
}
