// A work folder for one run of the installed command, and what the tests read
// back from it.
#pragma once

#include "app/ImageIO.h"

#include "e2e/Command.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

// The work folder lives one level down, so the command's captured output sits outside it.
struct Workspace {
    TempDir root;
    std::string dir = root / "work";
    Workspace() { std::filesystem::create_directory(dir); }
    std::string operator/(const std::string& name) const { return dir + "/" + name; }
    std::vector<std::string> Files() const { return root.Files("work"); }
    // A message as the program prints it here: every path it names is
    // absolute, and "WORK/" in text stands for this folder.
    std::string Named(std::string text) const {
        for (size_t at = text.find("WORK/"); at != std::string::npos;
             at = text.find("WORK/", at + dir.size())) {
            text.replace(at, 4, dir);
        }
        return text;
    }
};

// A frame file's stored bytes (and, when asked, its pixel type).
inline std::vector<unsigned char> Pixels(const std::string& path, PixelType* type = nullptr) {
    tempomark::Frame f;
    std::string error;
    EXPECT_TRUE(tempomark::ReadFrame(path, f, error)) << path << ": " << error;
    if (!f.bitmap) {
        return {};
    }
    const BitmapStorage* s = f.bitmap->Storage();
    if (type != nullptr) {
        *type = s->Type();
    }
    return std::vector<unsigned char>(s->Data(), s->Data() + s->BytesPerRow() * s->Height());
}

inline void MustRun(const Workspace& w, const std::string& args) {
    const CommandResult r = Tempomark(w.dir, args);
    ASSERT_EQ(r.exitCode, 0) << args << "\n" << r.err;
}

} // namespace e2e
