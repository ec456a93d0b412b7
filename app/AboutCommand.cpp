/*
 * Runs the plug-in's about box in one of two ways and turns its answer into an exit code. With the
 * display open and no snapshot path, a person dismisses the box; otherwise an automation callback
 * copies its pixels if asked and presses Enter while ShowAboutBox is still running. The captured
 * image is written only after the box has ended with 1 and the copy has succeeded.
 */
#include "app/AboutCommand.h"

#include <OpenImageIO/imageio.h>

#include <tempowin/automation.h>
#include <tempowin/display.h>

#include <windows.h>

#include <filesystem>
#include <memory>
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
    // For process 4321, "dir/shot.png" is written as "dir/.shot.png.partial-4321". Staying in the
    // target's folder lets the final step be a plain rename.
    const std::string temporary = (target.parent_path() / ("." + target.filename().string() +
                                                           ".partial-" + std::to_string(getpid())))
                                      .string();
    OIIO::ImageSpec imageSpec(image.width, image.height, 4, OIIO::TypeDesc::UINT8);
    imageSpec.attribute("oiio:ColorSpace", "sRGB");
    // The steps run in order and stop at the first failure. Closing belongs to the test because
    // buffered data may fail to reach the file only then.
    if (!out->open(temporary, imageSpec) ||
        !out->write_image(OIIO::TypeDesc::UINT8, image.rgba.data()) || !out->close()) {
        error = path + ": " + out->geterror();
        fs::remove(temporary, ec);
        return false;
    }
    fs::rename(temporary, path, ec);
    if (ec) {
        // The message is taken before the cleanup, since remove overwrites ec.
        error = path + ": " + ec.message();
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

int RunAbout(const PluginHost& plugin, const std::string& snapshotPath, bool overwrite,
             std::string& error) {
    if (plugin.Classes().empty()) {
        error = plugin.Path() + ": the library has no classes";
        return 1;
    }
    const PluginClass& c = plugin.Classes()[0];
    FilterPtr filter = plugin.CreateFilter(c.idFirst, c.idSecond, error);
    if (!filter) {
        return 1;
    }
    if (TempoDisplayIsOpen() && snapshotPath.empty()) {
        // A person reads it and closes it: OK, Enter, Escape or the close box.
        const int shown = filter->ShowAboutBox(nullptr);
        if (shown == -1) {
            error = "the about box could not be opened";
            return 1;
        }
        return 0;
    }
    tempowin::SnapshotImage image;
    bool taken = false;
    int result = 0;
    {
        // The inner block ends the automation before the values the callback sets are read.
        tempowin::ScopedAutomation automation([&](HWND dialog, UINT event) {
            if (event == TEMPO_AUTOMATION_OPENED) {
                // The picture must come before the key press, which closes the box.
                if (!snapshotPath.empty()) {
                    taken = tempowin::SnapshotWindow(dialog, image);
                }
                TempoPressKey(dialog, VK_RETURN);
            }
            return true;
        });
        result = filter->ShowAboutBox(nullptr);
    }
    // Any answer but 1 is a failure here, 0 included, while the interactive path refuses only -1.
    if (result != 1) {
        error = "the about box did not open (it answered " + std::to_string(result) + ")";
        return 1;
    }
    if (snapshotPath.empty()) {
        return 0;
    }
    if (!taken) {
        error = "the about box could not be painted";
        return 1;
    }
    return WriteSnapshot(snapshotPath, image, overwrite, error) ? 0 : 1;
}

} // namespace tempomark
