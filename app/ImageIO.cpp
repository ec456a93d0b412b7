#include "app/ImageIO.h"

#include "app/AtomicFile.h"
#include "app/Codecs.h"
#include "app/FileProxy.h"
#include "app/FrameFile.h"
#include "app/PngReader.h"
#include "app/PngWriter.h"

#include <OpenImageIO/filesystem.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

namespace tempomark {

namespace {

// The first line of a library message; the rest repeats it in other words.
std::string Reason(std::string text) {
    if (const size_t nl = text.find('\n'); nl != std::string::npos && nl > 0) {
        text.resize(nl);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text.empty() ? "unknown error" : text;
}

std::string Thousands(uint64_t n) {
    const std::string digits = std::to_string(n);
    std::string s;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            s += ',';
        }
        s += digits[i];
    }
    return s;
}

bool SameName(const std::string& a, const char* b) {
    return a.size() == std::strlen(b) && std::equal(a.begin(), a.end(), b, [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == y;
           });
}

int ChannelNamed(const OIIO::ImageSpec& s, const char* name) {
    for (int c = 0; c < s.nchannels && c < int(s.channelnames.size()); ++c) {
        if (SameName(s.channelnames[size_t(c)], name)) {
            return c;
        }
    }
    return -1;
}

bool HasColour(const OIIO::ImageSpec& s) {
    return (ChannelNamed(s, "R") >= 0 && ChannelNamed(s, "G") >= 0 && ChannelNamed(s, "B") >= 0) ||
           ChannelNamed(s, "Y") >= 0;
}

// The view the filters get: the channels named R, G, B (or Y) and A where
// the file names them, else the storage's own by position.
void ChooseView(const OIIO::ImageSpec& s, BitmapStorage& storage) {
    const int r = ChannelNamed(s, "R"), g = ChannelNamed(s, "G"), b = ChannelNamed(s, "B");
    const int y = ChannelNamed(s, "Y");
    int a = ChannelNamed(s, "A");
    if (a < 0) {
        a = s.alpha_channel;
    }
    if (r >= 0 && g >= 0 && b >= 0) {
        storage.SetView({r, g, b, a});
    } else if (y >= 0) {
        storage.SetView({y, y, y, a});
    }
}

std::string PartName(const OIIO::ImageSpec& s, size_t index) {
    const std::string name = s.get_string_attribute("name");
    return "part " + std::to_string(index + 1) + (name.empty() ? "" : " \"" + name + "\"");
}

// Bytes a part's stored pixels take; false when they would not fit in 64 bits.
bool PartBytes(const OIIO::ImageSpec& s, uint64_t& bytes) {
    uint64_t pixel = 0;
    for (int c = 0; c < s.nchannels; ++c) {
        pixel += s.channelformat(c).size();
    }
    uint64_t n;
    return !__builtin_mul_overflow(uint64_t(s.width), uint64_t(s.height), &n) &&
           !__builtin_mul_overflow(n, pixel, &bytes);
}

std::vector<PixelType> ChannelTypes(const OIIO::ImageSpec& s) {
    std::vector<PixelType> types;
    for (int c = 0; c < s.nchannels; ++c) {
        types.push_back(*PixelTypeOf(s.channelformat(c)));
    }
    return types;
}

// Why this host cannot keep a part (what names it); empty when it can.
std::string Refusal(const OIIO::ImageSpec& s, const std::string& what) {
    if (s.deep) {
        return what + " is a deep image; deep images are not supported";
    }
    if (s.depth != 1) {
        return what + " is a volume image; volume images are not supported";
    }
    if (s.width < 0 || s.height < 0 || s.nchannels < 1 || s.nchannels > 1024) {
        return what + " has " + std::to_string(s.nchannels) + " channels (1 to 1024 supported)";
    }
    for (int c = 0; c < s.nchannels; ++c) {
        if (!PixelTypeOf(s.channelformat(c))) {
            return what + " stores channel " + std::to_string(c) + " as " +
                   s.channelformat(c).c_str() + ", which is not a pixel type";
        }
    }
    return "";
}

size_t ChoosePart(const std::vector<OIIO::ImageSpec>& parts, const std::string& wanted,
                  std::string& error) {
    if (wanted.empty()) {
        for (size_t i = 0; i < parts.size(); ++i) {
            if (HasColour(parts[i])) {
                return i;
            }
        }
        return 0;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].get_string_attribute("name") == wanted) {
            return i;
        }
    }
    char* end = nullptr;
    const long n = std::strtol(wanted.c_str(), &end, 10);
    if (end == wanted.c_str() + wanted.size() && n >= 1 && size_t(n) <= parts.size()) {
        return size_t(n - 1);
    }
    std::string names;
    for (size_t i = 0; i < parts.size(); ++i) {
        names += (i ? ", " : "") + PartName(parts[i], i);
    }
    error = "the file has no part \"" + wanted + "\" (it has " + names + ")";
    return parts.size();
}

} // namespace

OIIO::ImageSpec HeaderOf(OIIO::ImageInput& in) {
    OIIO::ImageSpec header;
    in.seek_subimage(in.current_subimage(), in.current_miplevel(), header);
    return header;
}

void ConfigureImageLibrary(int libraryThreads) {
    const int threads = std::max(1, libraryThreads);
    OIIO::attribute("threads", threads);
    // -1: no pool at all, every block on the caller's thread. A pool of one
    // thread would make every worker's file wait for that one thread.
    OIIO::attribute("exr_threads", threads > 1 ? threads : -1);
}

namespace {

// Every pixel type and the image library's name for it.
constexpr std::pair<PixelType, OIIO::TypeDesc::BASETYPE> kPixelTypes[] = {
    {PixelType::UInt8, OIIO::TypeDesc::UINT8},   {PixelType::Int8, OIIO::TypeDesc::INT8},
    {PixelType::UInt16, OIIO::TypeDesc::UINT16}, {PixelType::Int16, OIIO::TypeDesc::INT16},
    {PixelType::UInt32, OIIO::TypeDesc::UINT32}, {PixelType::Int32, OIIO::TypeDesc::INT32},
    {PixelType::UInt64, OIIO::TypeDesc::UINT64}, {PixelType::Int64, OIIO::TypeDesc::INT64},
    {PixelType::Half, OIIO::TypeDesc::HALF},     {PixelType::Float, OIIO::TypeDesc::FLOAT},
    {PixelType::Double, OIIO::TypeDesc::DOUBLE},
};

} // namespace

std::optional<PixelType> PixelTypeOf(OIIO::TypeDesc type) {
    if (type.aggregate != OIIO::TypeDesc::SCALAR || type.arraylen != 0) {
        return std::nullopt;
    }
    for (const auto& [pixel, base] : kPixelTypes) {
        if (type.basetype == base) {
            return pixel;
        }
    }
    return std::nullopt;
}

OIIO::TypeDesc TypeDescOf(PixelType type) {
    for (const auto& [pixel, base] : kPixelTypes) {
        if (pixel == type) {
            return OIIO::TypeDesc(base);
        }
    }
    return OIIO::TypeDesc::FLOAT;
}

bool ReadFrame(const std::string& path, Frame& frame, std::string& error,
               const ReadOptions& options) {
    const std::unique_ptr<FrameFile> file = FrameFile::Open(path, error);
    if (!file) {
        return false;
    }
    // A PNG's chunks are measured before the library reads its header (its
    // reader loses its error text when it reads past the end of a cut file);
    // other formats' data once the library has named the format.
    std::string cut = CheckFileLength(*file, "png");
    if (!cut.empty()) {
        error = cut;
        return false;
    }
    OIIO::Filesystem::IOFile proxy(file->Stream(), OIIO::Filesystem::IOProxy::Read);
    auto in = OIIO::ImageInput::create(path, false, nullptr, &proxy);
    if (!in) {
        error = Reason(OIIO::geterror());
        return false;
    }
    const std::string formatName = in->format_name();
    if (formatName != "png") {
        cut = CheckFileLength(*file, formatName);
    }
    if (!cut.empty()) {
        error = cut;
        return false;
    }
    // Keep alpha as the file holds it: premultiplying on the way in and
    // dividing on the way out would change pixels the filter never touched.
    OIIO::ImageSpec config;
    config.attribute("oiio:UnassociatedAlpha", 1);
    // Read the file checked above, not whatever the name holds by now. PNG's
    // and DPX's codecs ask for a few kilobytes at a time, which the plain
    // proxy makes a system call each: they read through a buffer.
    BufferedReader buffered(fileno(file->Stream()), file->Size(), path);
    OIIO::Filesystem::IOProxy* io = &proxy;
    if (formatName == "png" || formatName == "dpx") {
        io = &buffered;
    }
    if (in->supports("ioproxy")) {
        // The reader keeps the proxy it was made with unless it is given another.
        in->set_ioproxy(io);
        config.attribute("oiio:ioproxy", OIIO::TypeDesc::PTR, &io);
    }
    OIIO::ImageSpec first;
    if (!in->open(path, first, config)) {
        error = Reason(in->geterror());
        return false;
    }
    std::vector<OIIO::ImageSpec> parts;
    std::vector<int> levels;
    OIIO::ImageSpec header;
    for (int s = 0; s < 4096 && in->seek_subimage(s, 0, header); ++s) {
        parts.push_back(header);
        int m = 0;
        while (m < 64 && in->seek_subimage(s, m + 1)) {
            ++m;
        }
        levels.push_back(m);
    }
    // Seeking past the last part or level leaves an error behind; only the reads' count from here.
    const std::string seekError = in->geterror();
    if (parts.empty()) {
        error = Reason(seekError);
        return false;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        error = Refusal(parts[i], parts.size() == 1 ? "the image" : PartName(parts[i], i));
        if (!error.empty()) {
            return false;
        }
    }
    const size_t stamped = ChoosePart(parts, options.part, error);
    if (stamped == parts.size()) {
        return false;
    }
    const OIIO::ImageSpec& main = parts[stamped];
    if (main.width < 1 || main.height < 1 || main.width > 65535 || main.height > 65535) {
        error = "the image is " + std::to_string(main.width) + "x" + std::to_string(main.height) +
                " pixels; frames of 1 to 65535 pixels a side are supported";
        return false;
    }
    // What the header claims, against the file's size and the memory a frame may take.
    uint64_t pixelBytes = 0, neededFile = 0;
    bool bounded = true;
    for (const OIIO::ImageSpec& s : parts) {
        uint64_t bytes;
        if (!PartBytes(s, bytes) || __builtin_add_overflow(pixelBytes, bytes, &pixelBytes)) {
            pixelBytes = UINT64_MAX;
            break;
        }
        double expansion = MaxExpansion(formatName, s.get_string_attribute("compression", "none"));
        // Samples stored in fewer bits than the type they are read as (10-bit
        // DPX read as 16-bit) take that much more room read.
        const int storedBits = s.get_int_attribute("oiio:BitsPerSample", 0);
        const int readBits = 8 * int(s.format.size());
        if (storedBits > 0 && storedBits < readBits) {
            expansion *= double(readBits) / double(storedBits);
        }
        bounded = bounded && expansion > 0;
        neededFile += bounded ? uint64_t(double(bytes) / expansion) : 0;
    }
    const std::string claim =
        std::to_string(main.width) + "x" + std::to_string(main.height) +
        (parts.size() > 1 ? " pixels in " + std::to_string(parts.size()) + " parts" : " pixels");
    if (bounded && neededFile > file->Size() + 65536) {
        error = "the header claims " + claim + " (" + ByteCount(pixelBytes) +
                " of pixel data), more than a " + formatName + " file of " +
                ByteCount(file->Size()) + " can hold";
        return false;
    }
    const uint64_t limit = options.memoryLimit ? options.memoryLimit : AvailableMemory();
    const uint64_t workingCopy = uint64_t(main.width) * uint64_t(main.height) * 8;
    if (pixelBytes > limit || workingCopy > limit - pixelBytes) {
        error = "the frame needs " +
                ByteCount(pixelBytes > limit ? pixelBytes : pixelBytes + workingCopy) +
                " of memory (" + claim + ", with the filters' 16-bit copy), more than the " +
                ByteCount(limit) + " a frame may take";
        return false;
    }
    Frame result;
    result.formatName = formatName;
    result.stampedPart = stamped;
    for (size_t i = 0; i < parts.size(); ++i) {
        const OIIO::ImageSpec& s = parts[i];
        unsigned char* into = nullptr;
        if (i == stamped) {
            auto storage = BitmapStorage::Create(ChannelTypes(s), WORD(s.width), WORD(s.height));
            if (!storage) {
                error = "out of memory for a " + claim + " frame";
                return false;
            }
            ChooseView(s, *storage);
            into = storage->Data();
            result.bitmap = std::make_unique<Bitmap>(std::move(storage));
            result.imageSpec = s;
            result.smallerLevels = levels[i];
        } else {
            uint64_t bytes = 0;
            PartBytes(s, bytes);
            FramePart part;
            part.imageSpec = s;
            part.smallerLevels = levels[i];
            part.pixels.resize(size_t(bytes));
            result.otherParts.push_back(std::move(part));
            into = result.otherParts.back().pixels.data();
        }
        // A plain PNG's pixels are read here; any other, or one with
        // anything amiss, through the library.
        const bool ownPng =
            formatName == "png" && parts.size() == 1 && ReadPngPixels(*file, s, into);
        if (!ownPng && s.width > 0 && s.height > 0 &&
            (!in->read_image(int(i), 0, 0, s.nchannels, OIIO::TypeUnknown, into) ||
             in->has_error())) {
            error = Reason(in->geterror());
            if (parts.size() > 1) {
                error = PartName(s, i) + ": " + error;
            }
            return false;
        }
    }
    if (!in->close()) {
        error = Reason(in->geterror());
        return false;
    }
    frame = std::move(result);
    return true;
}

Frame MakeFrame(std::unique_ptr<BitmapStorage> pixels) {
    Frame f;
    f.imageSpec = OIIO::ImageSpec(pixels->Width(), pixels->Height(), pixels->Channels(),
                                  TypeDescOf(pixels->Type()));
    if (!pixels->Uniform()) {
        for (PixelType t : pixels->ChannelTypes()) {
            f.imageSpec.channelformats.push_back(TypeDescOf(t));
        }
    }
    f.imageSpec.default_channel_names();
    f.bitmap = std::make_unique<Bitmap>(std::move(pixels));
    return f;
}

namespace {

// One part on its way out: what it is, and where its stored values lie.
struct OutPart {
    OIIO::ImageSpec imageSpec;
    const unsigned char* pixels;
    std::string name; // "part 2 \"depth\"", for reports
    int smallerLevels;
};

// The single type that keeps every channel's values, for formats that store
// one type for all channels: float holds halves and 8- and 16-bit integers
// exactly, double the wider ones.
OIIO::TypeDesc HoldingType(const OIIO::ImageSpec& s) {
    bool real = false, wide = false, isSigned = false, isUnsigned = false;
    OIIO::TypeDesc widest = s.channelformat(0);
    for (int c = 0; c < s.nchannels; ++c) {
        const OIIO::TypeDesc t = s.channelformat(c);
        const bool integer = !t.is_floating_point();
        real = real || !integer;
        wide = wide || t == OIIO::TypeDesc::DOUBLE || (integer && t.size() >= 4);
        isSigned = isSigned || (integer && t.is_signed());
        isUnsigned = isUnsigned || (integer && !t.is_signed());
        if (t.size() > widest.size()) {
            widest = t;
        }
    }
    if (real || (isSigned && isUnsigned)) {
        return wide ? OIIO::TypeDesc::DOUBLE : OIIO::TypeDesc::FLOAT;
    }
    return widest;
}

// The number of channels a format can hold of a part, keeping colour before alpha.
int ChannelsHeld(const OIIO::ImageOutput& out, const OIIO::ImageSpec& s) {
    if (out.supports("nchannels")) {
        return s.nchannels;
    }
    int held = std::min(s.nchannels, 4);
    const bool alpha = s.alpha_channel >= 0 || held == 2 || held == 4;
    if (alpha && !out.supports("alpha")) {
        held = held >= 3 ? 3 : 1;
    }
    return held;
}

std::string ChannelList(const OIIO::ImageSpec& s, int from, int to) {
    std::string list;
    for (int c = from; c < to; ++c) {
        list += (list.empty() ? "" : ", ") + (c < int(s.channelnames.size())
                                                  ? s.channelnames[size_t(c)]
                                                  : "channel " + std::to_string(c));
    }
    return list;
}

// Whether two headers hold as many channels, each of the same type.
bool SameChannelTypes(const OIIO::ImageSpec& a, const OIIO::ImageSpec& b) {
    if (a.nchannels != b.nchannels) {
        return false;
    }
    for (int c = 0; c < a.nchannels; ++c) {
        if (a.channelformat(c) != b.channelformat(c)) {
            return false;
        }
    }
    return true;
}

// What a writer was opened for, in the types it chose to store (a format may
// store others than those asked). The library keeps it as a protected member
// of every writer; a class derived for nothing else reads it.
struct OpenedWriter : OIIO::ImageOutput {
    static const OIIO::ImageSpec& Of(const OIIO::ImageOutput& out) {
        return out.*(&OpenedWriter::m_spec);
    }
};

// The stored values of part in the types the writer has chosen (actual), and
// how many of them would not come back as they were. Returns the values to
// hand to the writer: the stored ones themselves when nothing changes.
const unsigned char* ForWriter(const OutPart& part, const OIIO::ImageSpec& actual,
                               std::vector<unsigned char>& converted, uint64_t& changed,
                               std::vector<std::string>& typeChanges) {
    const OIIO::ImageSpec& s = part.imageSpec;
    const int kept = actual.nchannels;
    changed = 0;
    if (SameChannelTypes(actual, s)) {
        return part.pixels;
    }
    const size_t srcPixel = s.pixel_bytes(true), dstPixel = actual.pixel_bytes(true);
    const size_t count = size_t(s.width) * size_t(s.height);
    converted.assign(dstPixel * count, 0);
    std::vector<unsigned char> back;
    size_t srcOffset = 0, dstOffset = 0;
    for (int c = 0; c < kept; ++c) {
        const OIIO::TypeDesc from = s.channelformat(c), to = actual.channelformat(c);
        const unsigned char* src = part.pixels + srcOffset;
        unsigned char* dst = converted.data() + dstOffset;
        OIIO::convert_image(1, s.width, s.height, 1, src, from, OIIO::stride_t(srcPixel),
                            OIIO::stride_t(srcPixel * size_t(s.width)), OIIO::AutoStride, dst, to,
                            OIIO::stride_t(dstPixel), OIIO::stride_t(dstPixel * size_t(s.width)),
                            OIIO::AutoStride);
        if (from != to) {
            // What a reader of the output would get back in the stored type.
            back.assign(from.size() * count, 0);
            OIIO::convert_image(1, s.width, s.height, 1, dst, to, OIIO::stride_t(dstPixel),
                                OIIO::stride_t(dstPixel * size_t(s.width)), OIIO::AutoStride,
                                back.data(), from, OIIO::AutoStride, OIIO::AutoStride,
                                OIIO::AutoStride);
            uint64_t lost = 0;
            for (size_t i = 0; i < count; ++i) {
                lost += std::memcmp(back.data() + i * from.size(), src + i * srcPixel,
                                    from.size()) != 0;
            }
            if (lost > 0) {
                changed += lost;
                typeChanges.push_back(ChannelList(s, c, c + 1) + " " + from.c_str() + " as " +
                                      to.c_str());
            }
        }
        srcOffset += from.size();
        dstOffset += to.size();
    }
    return converted.data();
}

// The compression the output is written with, and what the user is told of it.
std::string ChooseCompression(const Frame& frame, const std::string& outFormat,
                              const WriteOptions& options, bool halves, bool floats,
                              WriteReport& report) {
    if (!options.compression.empty()) {
        if (IsLossyCodec(outFormat, options.compression, halves, floats)) {
            report.notes.push_back(options.compression +
                                   " compression is lossy: values outside the stamp change too");
        }
        return options.compression;
    }
    if (IsLossyFormat(outFormat)) {
        report.notes.push_back("the " + outFormat +
                               " format is lossy: values outside the stamp change too");
        return "";
    }
    if (frame.formatName != outFormat) {
        return ""; // the output format's default, which keeps every value
    }
    const std::string given = frame.imageSpec.get_string_attribute("compression");
    if (!given.empty() && IsLossyCodec(outFormat, given, halves, floats)) {
        const std::string lossless = LosslessCodec(outFormat);
        report.notes.push_back("the input's " + given +
                               " compression is lossy; outputs are written " + "with " + lossless +
                               ", which keeps every value (--compression " + "chooses)");
        return lossless;
    }
    return given;
}

// A PNG the host writes itself, through the same checked temporary and
// rename as the library's writers.
bool WriteOwnPng(const std::string& path, const OIIO::ImageSpec& header,
                 const unsigned char* pixels, bool overwrite, std::string& error) {
    const std::string temp = TempPathFor(path);
    TemporaryFile file;
    if (!file.Create(temp, error)) {
        return false;
    }
    BufferedWriter writer(file, temp);
    const bool written = WritePng(
        header, pixels,
        [&](const unsigned char* bytes, size_t count) {
            return writer.write(bytes, count) == count;
        },
        error);
    // A write that failed is the file's to tell, in the system's words.
    if (!writer.Flush() || !written) {
        if (file.Failed()) {
            file.Finish(error); // which removes it
        } else if (error.empty()) {
            error = "the file could not be written";
        }
        return false; // a temporary file not finished removes itself
    }
    if (!file.Finish(error)) {
        return false;
    }
    if (!Publish(temp, path, overwrite, error)) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

} // namespace

bool WriteFrame(const std::string& path, const Frame& frame, const WriteOptions& options,
                std::string& error, WriteReport* reportOut) {
    const BitmapStorage* pixels = frame.bitmap ? frame.bitmap->Storage() : nullptr;
    if (pixels == nullptr) {
        error = "the frame has no pixels";
        return false;
    }
    std::error_code ec;
    if (!options.overwrite && std::filesystem::exists(path, ec)) {
        error = "the file exists (use --overwrite to replace it)";
        return false;
    }
    auto out = OIIO::ImageOutput::create(path);
    if (!out) {
        error = Reason(OIIO::geterror());
        return false;
    }
    const std::string outFormat = out->format_name();
    WriteReport localReport;
    WriteReport& report = reportOut ? *reportOut : localReport;

    // The stamped part's description follows its storage, which is what is written.
    OIIO::ImageSpec stampedSpec = frame.imageSpec;
    stampedSpec.width = pixels->Width();
    stampedSpec.height = pixels->Height();
    stampedSpec.nchannels = pixels->Channels();
    stampedSpec.set_format(TypeDescOf(pixels->Type()));
    if (!pixels->Uniform()) {
        for (PixelType t : pixels->ChannelTypes()) {
            stampedSpec.channelformats.push_back(TypeDescOf(t));
        }
    }
    if (int(stampedSpec.channelnames.size()) != stampedSpec.nchannels) {
        stampedSpec.default_channel_names();
    }
    std::vector<OutPart> parts;
    const size_t total = frame.otherParts.size() + 1;
    for (size_t i = 0, other = 0; i < total; ++i) {
        if (i == frame.stampedPart) {
            parts.push_back(
                {stampedSpec, pixels->Data(), PartName(stampedSpec, i), frame.smallerLevels});
        } else {
            const FramePart& p = frame.otherParts[other++];
            parts.push_back(
                {p.imageSpec, p.pixels.data(), PartName(p.imageSpec, i), p.smallerLevels});
        }
    }
    if (parts.size() > 1 && !out->supports("multiimage")) {
        uint64_t values = 0;
        for (size_t i = 0; i < parts.size(); ++i) {
            if (i != frame.stampedPart) {
                values += uint64_t(parts[i].imageSpec.image_pixels()) *
                          uint64_t(parts[i].imageSpec.nchannels);
            }
        }
        report.losses.push_back("the " + outFormat + " format holds one image a file: the other " +
                                std::to_string(parts.size() - 1) + " parts (" + Thousands(values) +
                                " values) are not written");
        parts = {parts[frame.stampedPart]};
    }
    bool halves = false, floats = false;
    for (const OutPart& p : parts) {
        for (int c = 0; c < p.imageSpec.nchannels; ++c) {
            halves = halves || p.imageSpec.channelformat(c) == OIIO::TypeDesc::HALF;
            floats = floats || p.imageSpec.channelformat(c) == OIIO::TypeDesc::FLOAT;
        }
    }
    if (!options.compression.empty()) {
        if (const std::string why = CheckCodec(outFormat, options.compression); !why.empty()) {
            error = why;
            return false;
        }
    }
    const std::string compression =
        ChooseCompression(frame, outFormat, options, halves, floats, report);
    if (options.strict && !report.notes.empty() &&
        (IsLossyFormat(outFormat) || IsLossyCodec(outFormat, compression, halves, floats))) {
        error = report.notes.back() + " (refused: --strict)";
        return false;
    }
    std::vector<OIIO::ImageSpec> requests;
    for (OutPart& p : parts) {
        OIIO::ImageSpec s = p.imageSpec;
        // The frame holds alpha as the file did; writing must not divide it out again.
        s.attribute("oiio:UnassociatedAlpha", 1);
        if (compression.empty()) {
            s.erase_attribute("compression");
        } else {
            s.attribute("compression", compression);
        }
        if (s.tile_width > 0 && !out->supports("tiles")) {
            s.tile_width = s.tile_height = s.tile_depth = 0;
        }
        const int held = ChannelsHeld(*out, s);
        if (held < s.nchannels) {
            report.losses.push_back(
                "the " + outFormat + " format holds " + std::to_string(held) + " of " + p.name +
                "'s " + std::to_string(s.nchannels) +
                " channels: " + ChannelList(s, held, s.nchannels) + " (" +
                Thousands(uint64_t(s.image_pixels()) * uint64_t(s.nchannels - held)) +
                " values) not written");
            const OIIO::TypeDesc holding = HoldingType(s);
            s.nchannels = held;
            s.channelnames.resize(size_t(held));
            if (!s.channelformats.empty()) {
                s.channelformats.resize(size_t(held));
            }
            if (s.alpha_channel >= held) {
                s.alpha_channel = -1;
            }
            if (s.z_channel >= held) {
                s.z_channel = -1;
            }
            s.set_format(holding);
        }
        if (!s.channelformats.empty() && !out->supports("channelformats")) {
            s.set_format(HoldingType(s));
        }
        if (p.smallerLevels > 0) {
            report.losses.push_back(p.name + "'s " + std::to_string(p.smallerLevels) +
                                    " smaller MIP levels are not written");
        }
        requests.push_back(std::move(s));
    }
    if (options.strict && !report.losses.empty()) {
        error = report.losses.front() + " (refused: --strict)";
        return false;
    }

    if (outFormat == "png" && requests.size() == 1 &&
        SameChannelTypes(requests[0], parts[0].imageSpec) &&
        PngWriterRefusal(requests[0]).empty()) {
        return WriteOwnPng(path, requests[0], parts[0].pixels, options.overwrite, error);
    }

    const std::string temp = TempPathFor(path);
    // This library's multi-part EXR writer opens the file by name whatever it is given.
    const bool proxied =
        out->supports("ioproxy") &&
        (requests.size() == 1 || out->supports("appendsubimage") || outFormat != "openexr");
    TemporaryFile file;
    std::optional<BufferedWriter> writer;
    if (proxied) {
        if (!file.Create(temp, error)) {
            return false;
        }
        writer.emplace(file, temp);
        out->set_ioproxy(&*writer);
    }
    const auto fail = [&](const std::string& why) {
        error = why;
        out.reset();
        if (!proxied) {
            std::remove(temp.c_str());
        } else if (file.Failed()) {
            file.Finish(error); // the system's reason, which the writer may not have kept
        }
        return false; // a temporary file not finished removes itself
    };
    const bool opened = requests.size() > 1 ? out->open(temp, int(requests.size()), requests.data())
                                            : out->open(temp, requests.front());
    if (!opened) {
        return fail(Reason(out->geterror()));
    }
    std::vector<unsigned char> converted;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0 && !out->open(temp, requests[i], OIIO::ImageOutput::AppendSubimage)) {
            return fail(Reason(out->geterror()));
        }
        const OIIO::ImageSpec& actual = OpenedWriter::Of(*out);
        uint64_t changed = 0;
        std::vector<std::string> typeChanges;
        const unsigned char* data = ForWriter(parts[i], actual, converted, changed, typeChanges);
        if (changed > 0) {
            std::string how;
            for (const std::string& t : typeChanges) {
                how += (how.empty() ? "" : ", ") + t;
            }
            const uint64_t values =
                uint64_t(actual.image_pixels()) * uint64_t(std::max(actual.nchannels, 0));
            report.losses.push_back(Thousands(changed) + " of " + Thousands(values) + " values" +
                                    (parts.size() > 1 ? " of " + parts[i].name : "") +
                                    " cannot be had back: the " + outFormat + " format stores " +
                                    how);
            if (options.strict) {
                return fail(report.losses.back() + " (refused: --strict)");
            }
        }
        if (actual.image_pixels() > 0 && !out->write_image(OIIO::TypeUnknown, data)) {
            return fail(Reason(out->geterror()));
        }
    }
    if (!out->close()) {
        return fail(Reason(out->geterror()));
    }
    out.reset();
    if (proxied) {
        writer->Flush(); // a write that failed is the file's to tell
        if (!file.Finish(error)) {
            return false;
        }
    } else {
        // A writer that writes the file itself may not check every write: the
        // temporary is read back whole before it takes the name.
        Frame check;
        std::string why;
        if (!SyncFile(temp, error) || !ReadFrame(temp, check, why)) {
            if (error.empty()) {
                error = "the file written cannot be read back: " + why;
            }
            std::remove(temp.c_str());
            return false;
        }
    }
    if (!Publish(temp, path, options.overwrite, error)) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

bool WriteFrame(const std::string& path, const Frame& frame, bool overwrite, std::string& error) {
    WriteOptions options;
    options.overwrite = overwrite;
    return WriteFrame(path, frame, options, error);
}

} // namespace tempomark
