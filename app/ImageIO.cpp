#include "app/ImageIO.h"

#include "app/AtomicFile.h"
#include "app/TextParsers.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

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

} // namespace

std::vector<Temporary> FindTemporaries(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path p(path);
    const std::string prefix = TempPrefixFor(p), ext = p.extension().string();
    const fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
    std::vector<Temporary> found;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        if (name.size() <= prefix.size() + ext.size() || name.compare(0, prefix.size(), prefix) ||
            name.compare(name.size() - ext.size(), ext.size(), ext)) {
            continue;
        }
        // What lies between is "PID-N", nothing else.
        const std::string middle =
            name.substr(prefix.size(), name.size() - prefix.size() - ext.size());
        const size_t dash = middle.find('-');
        long long pid = 0;
        if (dash == 0 || dash == std::string::npos || dash + 1 == middle.size() ||
            middle.find_first_not_of("0123456789-") != std::string::npos ||
            middle.find('-', dash + 1) != std::string::npos || dash > 9 ||
            !ParseInteger(middle.substr(0, dash), 0, 999'999'999, pid)) {
            continue;
        }
        found.push_back({e.path().string(), long(pid)});
    }
    return found;
}

void ConfigureImageLibrary() {
    OIIO::attribute("threads", 1);
    OIIO::attribute("exr_threads", 1);
}

PixelType PixelTypeOf(OIIO::TypeDesc type) {
    switch (type.basetype) {
    case OIIO::TypeDesc::UINT8:
        return PixelType::UInt8;
    case OIIO::TypeDesc::UINT16:
        return PixelType::UInt16;
    case OIIO::TypeDesc::HALF:
        return PixelType::Half;
    default:
        return PixelType::Float;
    }
}

OIIO::TypeDesc TypeDescOf(PixelType type) {
    switch (type) {
    case PixelType::UInt8:
        return OIIO::TypeDesc::UINT8;
    case PixelType::UInt16:
        return OIIO::TypeDesc::UINT16;
    case PixelType::Half:
        return OIIO::TypeDesc::HALF;
    case PixelType::Float:
        return OIIO::TypeDesc::FLOAT;
    }
    return OIIO::TypeDesc::FLOAT;
}

bool ReadFrame(const std::string& path, Frame& frame, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        error = "no such file";
        return false;
    }
    if (std::filesystem::is_directory(path, ec)) {
        error = "it is a folder, not an image";
        return false;
    }
    // Keep alpha as the file holds it: premultiplying on the way in and
    // dividing on the way out would change pixels the filter never touched.
    OIIO::ImageSpec config;
    config.attribute("oiio:UnassociatedAlpha", 1);
    auto in = OIIO::ImageInput::create(path);
    OIIO::ImageSpec imageSpec;
    if (!in || !in->open(path, imageSpec, config)) {
        error = Reason(in ? in->geterror() : OIIO::geterror());
        return false;
    }
    if (imageSpec.deep) {
        error = "deep images are not supported";
        return false;
    }
    if (imageSpec.width < 1 || imageSpec.height < 1 || imageSpec.width > 65535 ||
        imageSpec.height > 65535) {
        error = "the image is " + std::to_string(imageSpec.width) + "x" +
                std::to_string(imageSpec.height) +
                " pixels; frames of 1 to 65535 pixels a side are supported";
        return false;
    }
    if (imageSpec.depth != 1) {
        error = "volume images are not supported";
        return false;
    }
    if (imageSpec.nchannels < 1 || imageSpec.nchannels > 64) {
        error = "the image has " + std::to_string(imageSpec.nchannels) +
                " channels (1 to 64 supported)";
        return false;
    }
    PixelType type = PixelTypeOf(imageSpec.format);
    for (const OIIO::TypeDesc& t : imageSpec.channelformats) {
        if (PixelTypeOf(t) != type) {
            type = PixelType::Float; // mixed channel types share the widest exact form
        }
    }
    auto storage = BitmapStorage::Create(type, WORD(imageSpec.width), WORD(imageSpec.height),
                                         imageSpec.nchannels);
    if (!storage) {
        error = "out of memory for a " + std::to_string(imageSpec.width) + "x" +
                std::to_string(imageSpec.height) + " frame";
        return false;
    }
    if (!in->read_image(0, 0, 0, imageSpec.nchannels, TypeDescOf(type), storage->Data()) ||
        in->has_error()) {
        error = Reason(in->geterror());
        return false;
    }
    frame.imageSpec = imageSpec;
    frame.imageSpec.set_format(TypeDescOf(type));
    frame.formatName = in->format_name();
    frame.bitmap = std::make_unique<Bitmap>(std::move(storage));
    if (!in->close()) {
        error = Reason(in->geterror());
        return false;
    }
    return true;
}

Frame MakeFrame(std::unique_ptr<BitmapStorage> pixels) {
    Frame f;
    f.imageSpec = OIIO::ImageSpec(pixels->Width(), pixels->Height(), pixels->Channels(),
                                  TypeDescOf(pixels->Type()));
    f.imageSpec.default_channel_names();
    f.bitmap = std::make_unique<Bitmap>(std::move(pixels));
    return f;
}

bool WriteFrame(const std::string& path, const Frame& frame, bool overwrite, std::string& error) {
    const BitmapStorage* pixels = frame.bitmap ? frame.bitmap->Storage() : nullptr;
    if (pixels == nullptr) {
        error = "the frame has no pixels";
        return false;
    }
    std::error_code ec;
    if (!overwrite && std::filesystem::exists(path, ec)) {
        error = "the file exists (use --overwrite to replace it)";
        return false;
    }
    auto out = OIIO::ImageOutput::create(path);
    if (!out) {
        error = Reason(OIIO::geterror());
        return false;
    }
    OIIO::ImageSpec imageSpec = frame.imageSpec;
    imageSpec.set_format(TypeDescOf(pixels->Type()));
    imageSpec.width = pixels->Width();
    imageSpec.height = pixels->Height();
    imageSpec.nchannels = pixels->Channels();
    if (int(imageSpec.channelnames.size()) != imageSpec.nchannels) {
        imageSpec.default_channel_names();
    }
    // The frame holds alpha as the file did; writing must not divide it out again.
    imageSpec.attribute("oiio:UnassociatedAlpha", 1);
    // A format that cannot hold every channel would drop some without a word.
    if (!out->supports("nchannels") &&
        (imageSpec.nchannels > 4 || (imageSpec.alpha_channel >= 0 && !out->supports("alpha")))) {
        error = std::string("the ") + out->format_name() + " format cannot hold this frame's " +
                std::to_string(imageSpec.nchannels) +
                " channels; choose a format that can (EXR, TIFF)";
        return false;
    }
    if (imageSpec.tile_width > 0 && !out->supports("tiles")) {
        imageSpec.tile_width = imageSpec.tile_height = imageSpec.tile_depth = 0;
    }
    const std::string temp = TempPathFor(path);
    const auto discard = [&] { std::remove(temp.c_str()); };
    if (!out->open(temp, imageSpec)) {
        error = Reason(out->geterror());
        discard();
        return false;
    }
    if (!out->write_image(TypeDescOf(pixels->Type()), pixels->Data()) || !out->close()) {
        error = Reason(out->geterror());
        out.reset();
        discard();
        return false;
    }
    out.reset();
    if (!Publish(temp, path, overwrite, error)) {
        discard();
        return false;
    }
    return true;
}

} // namespace tempomark
