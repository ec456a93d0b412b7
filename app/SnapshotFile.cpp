/*
 * Saves RGBA pixels as an sRGB image through OpenImageIO, writing to a temporary file that takes
 * the final name once it is complete.
 */
#include "app/SnapshotFile.h"

#include <OpenImageIO/imageio.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tempomark {

bool WriteSnapshot(const std::string& path, const tempowin::SnapshotImage& image, bool overwrite,
                   std::string& error) {
    std::error_code ec;
    if (!overwrite && fs::exists(path, ec)) {
        error = path + ": the file exists; use --overwrite to replace it";
        return false;
    }
    // The writer is chosen by the final name; the pixels go to a temporary beside it.
    auto out = OIIO::ImageOutput::create(path);
    if (!out) {
        error = path + ": " + OIIO::geterror();
        return false;
    }
    const fs::path target(path);
    // Staying in the target's folder keeps the rename on one file system, and the process id keeps
    // two running processes from sharing a temporary.
    const std::string temporary = (target.parent_path() / ("." + target.filename().string() +
                                                           ".partial-" + std::to_string(getpid())))
                                      .string();
    OIIO::ImageSpec imageSpec(image.width, image.height, 4, OIIO::TypeDesc::UINT8);
    imageSpec.attribute("oiio:ColorSpace", "sRGB");
    // close is checked as well, since a writer may put out its last data there.
    if (!out->open(temporary, imageSpec) ||
        !out->write_image(OIIO::TypeDesc::UINT8, image.rgba.data()) || !out->close()) {
        error = path + ": " + out->geterror();
        fs::remove(temporary, ec);
        return false;
    }
    fs::rename(temporary, path, ec);
    if (ec) {
        // The message is read first because the remove below reuses ec.
        error = path + ": " + ec.message();
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

} // namespace tempomark
