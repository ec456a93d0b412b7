/*
 * Turns an image header and packed pixels into PNG bytes, handed piece by piece to a sink.
 * PlanChunks decides from the header alone whether the picture can be written here, and builds the
 * chunks that precede the image data; PngWriterRefusal runs just that step, and WritePng runs it
 * first. The rows are then filtered one by one against the row above and compressed as one zlib
 * stream, which is cut into IDAT chunks. Planning, filtering and compression finish before the
 * first sink call, so a failure in them sends nothing. Compressors are kept per thread between
 * calls.
 */
#include "app/PngWriter.h"

#include "app/PngFormat.h"
#include "app/PngScratch.h"

#include <OpenImageIO/strutil.h>

#include <libdeflate.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace tempomark {

namespace {

// Levels chosen by measurement against libpng's level 6 (docs/performance.md).
// 16-bit rows of camera plates and photographs have noise in their low bytes
// that no match finder shrinks: level 1 makes files a percent smaller than
// libpng's in a quarter of its time. Rows that shrink to an eighth (smooth,
// synthetic pictures) compress fast at any level and are made again at 9,
// which comes within a few hundred bytes of libpng's. 8-bit rows gain from
// the matches level 6 finds.
constexpr int kSixteenBitLevel = 1;
constexpr int kSmallOutputLevel = 9;
constexpr int kEightBitLevel = 6;

// IDAT chunks of a megabyte: few chunks, and no reader's limit comes near.
constexpr size_t kIdatBytes = size_t(1) << 20;

// Appends v with its high byte first, as PNG stores its integers: 1080 (0x438) becomes 0, 0, 4,
// 56.
void Put32(std::vector<unsigned char>& out, uint32_t v) {
    out.push_back(static_cast<unsigned char>(v >> 24));
    out.push_back(static_cast<unsigned char>(v >> 16));
    out.push_back(static_cast<unsigned char>(v >> 8));
    out.push_back(static_cast<unsigned char>(v));
}

// Appends a whole chunk: length, type, data, checksum. The length counts the data alone, while the
// checksum covers type and data, so start is taken after the length is written.
void Chunk(std::vector<unsigned char>& out, const char* type,
           const std::vector<unsigned char>& data) {
    Put32(out, uint32_t(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    Put32(out, uint32_t(libdeflate_crc32(0, out.data() + start, out.size() - start)));
}

// A text key libpng writes as it is: 1 to 79 printable Latin-1 characters, no
// leading, trailing or doubled space (any other it alters, or refuses).
bool PlainKey(const std::string& key) {
    if (key.empty() || key.size() > 79 || key.front() == ' ' || key.back() == ' ') {
        return false;
    }
    for (size_t i = 0; i < key.size(); ++i) {
        const auto c = static_cast<unsigned char>(key[i]);
        if ((c < 32 || c > 126) && c < 161) {
            return false;
        }
        // Reading key[i + 1] stays inside the key: its last character is not a space, as tested
        // above.
        if (c == ' ' && key[i + 1] == ' ') {
            return false;
        }
    }
    return true;
}

// A float the library would cast to a 32-bit unsigned chunk field, when the
// cast is defined.
bool Unsigned32(float v, uint32_t& out) {
    // Written as a negated test so that NaN is refused too. The upper limit is 2 to the 32nd, the
    // first value that does not fit; what passes is truncated, not rounded.
    if (!(v >= 0.0f) || v >= 4294967296.0f) {
        return false;
    }
    out = uint32_t(v);
    return true;
}

// The chunks between IHDR's end and the image data, as the library's writer
// makes them from header through libpng (which orders them: colour, offset,
// resolution, time, texts). Empty when they can be had; otherwise why not.
std::string PlanChunks(const OIIO::ImageSpec& header, std::vector<unsigned char>& out) {
    if (header.nchannels < 1 || header.nchannels > 4) {
        return "PNG holds 1 to 4 channels";
    }
    if (header.width < 1 || header.height < 1 || header.depth > 1) {
        return "not a flat image of at least one pixel";
    }
    if (header.format != OIIO::TypeDesc::UINT8 && header.format != OIIO::TypeDesc::UINT16) {
        return "samples are not 8- or 16-bit unsigned";
    }
    for (const OIIO::TypeDesc& t : header.channelformats) {
        if (t != header.format) {
            return "channels of different types";
        }
    }
    std::vector<unsigned char> data;
    // Writes the gathered data as one chunk and empties it, so each chunk below starts from
    // nothing.
    const auto put = [&](const char* type) {
        Chunk(out, type, data);
        data.clear();
    };
    Put32(data, uint32_t(header.width));
    Put32(data, uint32_t(header.height));
    data.push_back(static_cast<unsigned char>(header.format.size() * 8));
    data.push_back(PngColourType(header.nchannels));
    // Compression, filter and interlace methods, all 0; with them IHDR has its 13 bytes.
    // ReadPngPixels takes only files with these three at 0.
    data.insert(data.end(), {0, 0, 0});
    put("IHDR");

    // These would change the library's output in ways not reproduced here, so their mere presence
    // refuses the frame, whatever their value.
    for (const char* name : {"ICCProfile", "png:compressionLevel", "png:filter", "oiio:ioproxy"}) {
        if (header.find_attribute(name) != nullptr) {
            return std::string("the frame carries ") + name;
        }
    }
    if (!header.get_string_attribute("compression").empty()) {
        return "a compression is asked for";
    }

    // Colour: a gamma of its own, or sRGB's chunks.
    OIIO::string_view colourSpace = header.get_string_attribute("oiio:ColorSpace");
    // This value reaches the file only when the colour space is Linear or begins with Gamma. For
    // the latter it is the fallback when the number in the name is unusable.
    float gamma = header.get_float_attribute("oiio:Gamma", 1.0f);
    bool gammaOnly = false;
    if (OIIO::Strutil::iequals(colourSpace, "Linear")) {
        gamma = 1.0f;
        gammaOnly = true;
    } else if (OIIO::Strutil::istarts_with(colourSpace, "Gamma")) {
        // Takes the leading word off colourSpace, so that "Gamma2.2" leaves "2.2" to be parsed.
        OIIO::Strutil::parse_word(colourSpace);
        const float g = OIIO::Strutil::from_string<float>(colourSpace);
        if (g >= 0.01f && g <= 10.0f) {
            gamma = g;
        }
        gammaOnly = true;
    } else if (OIIO::Strutil::iequals(colourSpace, "sRGB")) {
        Put32(data, 45455);
        put("gAMA");
        data.push_back(3); // absolute colorimetric, as the library asks
        put("sRGB");
        for (uint32_t v : {31270u, 32900u, 64000u, 33000u, 30000u, 60000u, 15000u, 6000u}) {
            Put32(data, v);
        }
        put("cHRM");
    }
    if (gammaOnly) {
        // gAMA stores the inverse of the gamma times 100000, rounded: 2.2 gives 45455, the number
        // written for sRGB above. The range test is negated so that NaN is refused as well; a
        // gamma of 0 gives infinity and fails it too.
        const double fixed = std::floor(100000.0 * double(1.0f / gamma) + 0.5);
        if (!(fixed >= 16.0 && fixed <= 625000000.0)) {
            return "a gamma libpng would not write";
        }
        Put32(data, uint32_t(fixed));
        put("gAMA");
    }

    // Written even when both are 0. A negative origin goes through the cast as two's complement,
    // which is how oFFs holds signed numbers.
    Put32(data, uint32_t(header.x));
    Put32(data, uint32_t(header.y));
    data.push_back(0); // in pixels
    put("oFFs");

    const std::string unit = header.get_string_attribute("ResolutionUnit");
    float xres = header.get_float_attribute("XResolution");
    float yres = header.get_float_attribute("YResolution");
    const float aspect = header.get_float_attribute("PixelAspectRatio");
    // One of the four is enough to call for a pHYs chunk; what is missing is filled in below.
    if (xres != 0.0f || yres != 0.0f || aspect != 0.0f || !unit.empty()) {
        // Type 0 means no unit, so the two numbers give only the pixel's shape; type 1 means per
        // metre, and scale turns the header's unit into that.
        unsigned char unitType = 0;
        float scale = 1;
        if (OIIO::Strutil::iequals(unit, "meter") || OIIO::Strutil::iequals(unit, "m")) {
            unitType = 1;
        } else if (OIIO::Strutil::iequals(unit, "cm")) {
            unitType = 1;
            scale = 100;
        } else if (OIIO::Strutil::iequals(unit, "inch") || OIIO::Strutil::iequals(unit, "in")) {
            unitType = 1;
            scale = float(100.0 / 2.54);
        }
        // A given aspect outranks one of two resolutions: the vertical one is dropped when there
        // is a horizontal one, and worked out anew below. With 72 by 72 and an aspect of 2, yres
        // becomes 0 and then 72 x 2 = 144.
        if (aspect != 0.0f) {
            (xres != 0.0f ? yres : xres) = 0.0f;
        }
        const float ratio = aspect != 0.0f ? aspect : 1.0f;
        // With no resolution at all, 100 serves as the base and the aspect alone decides the
        // other: 2 gives 100 by 200.
        if (xres == 0.0f && yres == 0.0f) {
            xres = 100.0f;
            yres = xres * ratio;
        } else if (xres == 0.0f) {
            // With only yres known the ratio is divided out: 72 at an aspect of 2 gives an xres of
            // 36.
            xres = yres / ratio;
        } else if (yres == 0.0f) {
            yres = xres * ratio;
        }
        uint32_t x = 0, y = 0;
        // The fraction is cut off after scaling: 72 to the inch is 2834.6 to the metre and is
        // stored as 2834.
        if (!Unsigned32(xres * scale, x) || !Unsigned32(yres * scale, y)) {
            return "a resolution outside what PNG holds";
        }
        Put32(data, x);
        Put32(data, y);
        data.push_back(unitType);
        put("pHYs");
    }

    // Every other string is a text, but for the few the library names anew or
    // leaves out; a date becomes the time chunk, ahead of the texts.
    std::vector<unsigned char> texts;
    for (const OIIO::ParamValue& p : header.extra_attribs) {
        std::string name = p.name().string();
        if (p.type() != OIIO::TypeDesc::STRING) {
            continue;
        }
        // For a string attribute the data is a pointer to the character pointer, hence the double
        // indirection. The pointer may be null, which both uses below allow for.
        const char* value = *static_cast<const char* const*>(p.data());
        // The resolution fields have already gone into pHYs, so they must not appear again as
        // texts.
        if (OIIO::Strutil::iequals(name, "planarconfig") ||
            OIIO::Strutil::iequals(name, "compression") ||
            OIIO::Strutil::iequals(name, "ResolutionUnit") ||
            OIIO::Strutil::iequals(name, "XResolution") ||
            OIIO::Strutil::iequals(name, "YResolution")) {
            continue;
        }
        if (OIIO::Strutil::iequals(name, "Artist")) {
            name = "Author";
        } else if (OIIO::Strutil::iequals(name, "name") ||
                   OIIO::Strutil::iequals(name, "DocumentName")) {
            name = "Title";
        } else if (OIIO::Strutil::iequals(name, "description") ||
                   OIIO::Strutil::iequals(name, "ImageDescription")) {
            name = "Description";
        }
        if (OIIO::Strutil::iequals(name, "DateTime")) {
            int year, month, day, hour, minute, second;
            // A date that does not parse is dropped without refusing the frame; one that parses
            // but has a field out of range refuses it.
            if (!OIIO::Strutil::scan_datetime(value ? value : "", year, month, day, hour, minute,
                                              second)) {
                continue;
            }
            // Second 60 is allowed, for a leap second.
            if (year < 0 || year > 65535 || month < 1 || month > 12 || day < 1 || day > 31 ||
                hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60) {
                return "a date libpng would not write";
            }
            // The year takes two bytes, high byte first: 2024 becomes 7 and 232. The other fields
            // take one each.
            data.push_back(static_cast<unsigned char>(year >> 8));
            data.push_back(static_cast<unsigned char>(year));
            for (int v : {month, day, hour, minute, second}) {
                data.push_back(static_cast<unsigned char>(v));
            }
            // Goes straight into out while texts gather apart, so the time chunk comes first
            // wherever the date stands among the attributes.
            put("tIME");
            continue;
        }
        // Tested after the renaming above, since the new name is the key that gets written.
        if (!PlainKey(name)) {
            return "a text key libpng would alter (\"" + name + "\")";
        }
        data.insert(data.end(), name.begin(), name.end());
        // A zero byte parts key from text. The text has none at its end, as the chunk's length
        // marks that.
        data.push_back(0);
        if (value != nullptr) {
            data.insert(data.end(), value, value + std::strlen(value));
        }
        Chunk(texts, "tEXt", data);
        data.clear();
    }
    out.insert(out.end(), texts.begin(), texts.end());
    return "";
}

// A filtered byte read as signed, its magnitude: written without branches,
// so that the loops below become vector code.
unsigned Cost(unsigned char d) {
    // Negation wraps in eight bits: 255 becomes 1 and costs 1, while 128 stays 128, the highest
    // cost there is.
    const auto negated = static_cast<unsigned char>(-d);
    return d < negated ? d : negated;
}

// The five filters' sums in one pass over the row, none of them written out.
template <size_t B> int Choose(const unsigned char* x, const unsigned char* up, size_t n) {
    uint32_t none = 0, sub = 0, above = 0, average = 0, paeth = 0;
    const size_t head = n < B ? n : B;
    for (size_t i = 0; i < head; ++i) {
        none += Cost(x[i]);
        above += Cost(static_cast<unsigned char>(x[i] - up[i]));
        average += Cost(static_cast<unsigned char>(x[i] - (up[i] >> 1)));
    }
    // In the first B bytes the left and upper left neighbours count as zero. Sub then changes
    // nothing and Paeth's guess is the byte above, so their sums so far equal those of none and
    // above.
    sub = none;
    paeth = above;
    for (size_t i = B; i < n; ++i) {
        const int a = x[i - B], b = up[i], c = up[i - B];
        none += Cost(x[i]);
        sub += Cost(static_cast<unsigned char>(x[i] - a));
        above += Cost(static_cast<unsigned char>(x[i] - b));
        average += Cost(static_cast<unsigned char>(x[i] - ((a + b) >> 1)));
        paeth += Cost(static_cast<unsigned char>(x[i] - PaethPredictor(a, b, c)));
    }
    int best = 0;
    uint32_t least = none;
    const uint32_t sums[] = {sub, above, average, paeth};
    for (int f = 1; f <= 4; ++f) {
        // Strictly less, so on a tie the lower filter number stays, and none wins over an equal
        // rival.
        if (sums[f - 1] < least) {
            least = sums[f - 1];
            best = f;
        }
    }
    return best;
}

// Each byte is predicted from the unfiltered row, so out must not overlap x: x[i - B] is read
// after out[i - B] has been written. Differences wrap modulo 256 and the reader's sums wrap back:
// 5 - 250 is stored as 11, and 250 + 11 gives 5 again.
template <size_t B>
void Filter(int filter, const unsigned char* x, const unsigned char* up, size_t n,
            unsigned char* out) {
    const size_t head = n < B ? n : B;
    switch (filter) {
    case 0:
        std::memcpy(out, x, n);
        break;
    case 1:
        std::memcpy(out, x, head);
        for (size_t i = B; i < n; ++i) {
            out[i] = static_cast<unsigned char>(x[i] - x[i - B]);
        }
        break;
    case 2:
        for (size_t i = 0; i < n; ++i) {
            out[i] = static_cast<unsigned char>(x[i] - up[i]);
        }
        break;
    case 3:
        for (size_t i = 0; i < head; ++i) {
            out[i] = static_cast<unsigned char>(x[i] - (up[i] >> 1));
        }
        for (size_t i = B; i < n; ++i) {
            // The sum is made in int, so it does not wrap before it is halved: 200 and 100 average
            // to 150.
            out[i] = static_cast<unsigned char>(x[i] - ((x[i - B] + up[i]) >> 1));
        }
        break;
    default:
        // With nothing to the left, Paeth's guess is the byte above, just as Choose counted it.
        for (size_t i = 0; i < head; ++i) {
            out[i] = static_cast<unsigned char>(x[i] - up[i]);
        }
        for (size_t i = B; i < n; ++i) {
            out[i] = static_cast<unsigned char>(x[i] - PaethPredictor(x[i - B], up[i], up[i - B]));
        }
        break;
    }
}

// One row filtered into out: its filter's byte, then its bytes.
template <size_t B>
void FilterRow(const unsigned char* x, const unsigned char* up, size_t n, unsigned char* out) {
    const int f = Choose<B>(x, up, n);
    out[0] = static_cast<unsigned char>(f);
    Filter<B>(f, x, up, n, out + 1);
}

using RowFilter = void (*)(const unsigned char*, const unsigned char*, size_t, unsigned char*);

// Picks the version built for this pixel size, which makes the distance to the left neighbour a
// constant in the inner loops. One to four channels of one or two bytes give 1, 2, 3, 4, 6 or 8;
// the default therefore stands for 8.
RowFilter RowFilterFor(size_t bpp) {
    switch (bpp) {
    case 1:
        return FilterRow<1>;
    case 2:
        return FilterRow<2>;
    case 3:
        return FilterRow<3>;
    case 4:
        return FilterRow<4>;
    case 6:
        return FilterRow<6>;
    default:
        return FilterRow<8>;
    }
}

struct CompressorFree {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// One compressor a thread for each level, kept: making one costs more than a
// small frame.
libdeflate_compressor* CompressorFor(int level) {
    // One slot for each libdeflate level, 0 to 12, so level indexes it directly. The compressors
    // are freed when the thread ends, and no lock is needed as threads share none.
    thread_local std::unique_ptr<libdeflate_compressor, CompressorFree> compressors[13];
    std::unique_ptr<libdeflate_compressor, CompressorFree>& c = compressors[level];
    // A failed allocation leaves the slot empty: the caller gets null, and the next call tries
    // again.
    if (!c) {
        c.reset(libdeflate_alloc_compressor(level));
    }
    return c.get();
}

} // namespace

// Gives the reason WritePng would refuse this header, or an empty string, by running the same plan
// and throwing the chunks away. Failures of memory, compression or the sink are not foreseen here.
std::string PngWriterRefusal(const OIIO::ImageSpec& header) {
    std::vector<unsigned char> chunks;
    return PlanChunks(header, chunks);
}

bool WritePng(const OIIO::ImageSpec& header, const unsigned char* pixels, const PngSink& sink,
              std::string& error) {
    std::vector<unsigned char> head(std::begin(kPngSignature), std::end(kPngSignature));
    if (const std::string why = PlanChunks(header, head); !why.empty()) {
        error = "cannot write this PNG here: " + why;
        return false;
    }
    const size_t sample = header.format.size();
    const size_t bpp = sample * size_t(header.nchannels);
    const size_t rowBytes = bpp * size_t(header.width);
    const size_t height = size_t(header.height);
    // Each row has one more byte, for its filter number: 1920 by 1080 in 8-bit RGB makes 5761 x
    // 1080 = 6221880.
    const size_t filteredBytes = (rowBytes + 1) * height;
    libdeflate_compressor* compressor =
        CompressorFor(sample == 2 ? kSixteenBitLevel : kEightBitLevel);
    if (compressor == nullptr) {
        error = "out of memory for the PNG compressor";
        return false;
    }
    // Every level's compressor bounds its output alike.
    const size_t bound = libdeflate_zlib_compress_bound(compressor, filteredBytes);
    // Both blocks get the same size, enough for either use: PngBlockBytes exceeds the filtered
    // rows, and bound is the room given to the compressor.
    const size_t blockBytes = std::max(PngBlockBytes(rowBytes * height, height), bound);
    std::unique_ptr<unsigned char[]> packedBlock(new (std::nothrow) unsigned char[blockBytes]);
    std::unique_ptr<unsigned char[]> filteredBlock(new (std::nothrow) unsigned char[blockBytes]);
    if (!packedBlock || !filteredBlock) {
        error = "out of memory for the PNG's compressed rows";
        return false;
    }
    unsigned char* const packed = packedBlock.get();
    unsigned char* const filtered = filteredBlock.get();

    // PNG's samples are big-endian: 16-bit rows are swapped into a row of
    // their own first, the row above kept beside it.
    const bool swap = sample == 2 && std::endian::native == std::endian::little;
    // Room for two rows, used in turn by y % 2, so the swapped row above is still whole while the
    // current one is filled. With one row's room, each row would be filtered against itself.
    std::vector<unsigned char> rows(swap ? 2 * rowBytes : 0);
    std::vector<unsigned char> zeros(rowBytes, 0);
    const unsigned char* above = zeros.data();
    const RowFilter filterRow = RowFilterFor(bpp);
    for (size_t y = 0; y < height; ++y) {
        const unsigned char* row = pixels + y * rowBytes;
        if (swap) {
            unsigned char* into = rows.data() + (y % 2) * rowBytes;
            for (size_t i = 0; i < rowBytes; i += 2) {
                into[i] = row[i + 1];
                into[i + 1] = row[i];
            }
            row = into;
        }
        // Above must be the unfiltered row in PNG's byte order, since a decoder predicts from the
        // rows it has restored. The first row is filtered against zeros.
        filterRow(row, above, rowBytes, filtered + y * (rowBytes + 1));
        above = row;
    }
    size_t packedBytes =
        libdeflate_zlib_compress(compressor, filtered, filteredBytes, packed, bound);
    // For 1920 by 1080 in 16-bit RGB the filtered rows take 12442680 bytes, so the second pass
    // runs when the first made fewer than 1555335. It starts again from filtered, which
    // compression leaves unchanged, and overwrites packed. Without memory for the finer
    // compressor, the first result stands.
    if (sample == 2 && packedBytes > 0 && packedBytes < filteredBytes / 8) {
        if (libdeflate_compressor* finer = CompressorFor(kSmallOutputLevel)) {
            packedBytes = libdeflate_zlib_compress(finer, filtered, filteredBytes, packed, bound);
        }
    }
    // libdeflate returns 0 when the output does not fit the room given.
    if (packedBytes == 0) {
        error = "the PNG's rows did not compress within their bound";
        return false;
    }

    // A false from the sink ends the write at once, here and below, and error is left as it was.
    if (!sink(head.data(), head.size())) {
        return false;
    }
    for (size_t at = 0; at < packedBytes; at += kIdatBytes) {
        // The last chunk takes what remains: 2500000 bytes go out as two chunks of 1048576 and one
        // of 402848.
        const size_t n = std::min(kIdatBytes, packedBytes - at);
        std::vector<unsigned char> frame;
        Put32(frame, uint32_t(n));
        frame.insert(frame.end(), {'I', 'D', 'A', 'T'});
        // The checksum runs over the type and is then carried on over the data, so the packed
        // bytes go to the sink without being copied into a chunk first.
        uint32_t crc = uint32_t(libdeflate_crc32(0, frame.data() + 4, 4));
        crc = uint32_t(libdeflate_crc32(crc, packed + at, n));
        std::vector<unsigned char> tail;
        Put32(tail, crc);
        if (!sink(frame.data(), frame.size()) || !sink(packed + at, n) ||
            !sink(tail.data(), tail.size())) {
            return false;
        }
    }
    std::vector<unsigned char> end;
    // IEND has no data, so it is 12 bytes: a zero length, the type and its checksum.
    Chunk(end, "IEND", {});
    return sink(end.data(), end.size());
}

} // namespace tempomark
