// A job that fills its disk, on a small file system of its own. Mounting one
// takes root (CI runs as root); elsewhere the test reports itself skipped.
#include "app/ImageIO.h"

#include "e2e/Command.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/mount.h>
#include <unistd.h>

using namespace tempomark;
namespace fs = std::filesystem;

namespace {

constexpr int kSkipped = 77; // CTest's SKIP_RETURN_CODE for this test

struct SmallFileSystem {
    explicit SmallFileSystem(const std::string& at) : path(at) {
        fs::create_directory(path);
        mounted = mount("tmpfs", path.c_str(), "tmpfs", 0, "size=2m") == 0;
    }
    ~SmallFileSystem() {
        if (mounted) {
            umount2(path.c_str(), MNT_DETACH);
        }
    }
    std::string path;
    bool mounted = false;
};

// Noise does not compress: each 16-bit frame takes about 700 KB as PNG.
Frame Noise(int seed) {
    auto s = BitmapStorage::Create(PixelType::UInt16, 400, 300, 3);
    uint64_t k = uint64_t(seed) * 0x9E3779B97F4A7C15ull + 1;
    for (size_t i = 0; i < s->BytesPerRow() * s->Height(); ++i) {
        k ^= k << 13;
        k ^= k >> 7;
        k ^= k << 17;
        s->Data()[i] = static_cast<unsigned char>(k);
    }
    return MakeFrame(std::move(s));
}

} // namespace

TEST(FullDisk, AJobThatFillsItsDiskFailsNamingTheFileAndLeavesOnlyWholeOutputs) {
    TempDir dir;
    SmallFileSystem small(dir / "small");
    if (!small.mounted) {
        std::printf("skipped: cannot mount a small file system here (it takes root)\n");
        std::fflush(stdout);
        std::_Exit(kSkipped);
    }
    std::string error;
    for (int f = 1; f <= 8; ++f) {
        ASSERT_TRUE(
            WriteFrame(dir / ("plate." + std::to_string(f) + ".png"), Noise(f), false, error))
            << error;
    }
    {
        std::ofstream(dir / "s.json")
            << R"({"tempomark_scene": 1, "frame_rate": 24, "frame_range": [1, 8], "filters": []})";
    }
    const CommandResult r =
        Tempomark(dir.path, "render s.json -q -j 2 -i plate.#.png -o small/o.#.png");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    // Named by its whole path, as every path the program prints.
    EXPECT_NE(r.err.find("cannot write \"" + small.path + "/o."), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(".png\": No space left on device"), std::string::npos) << r.err;
    // What has a name is whole, and nothing hidden stays behind.
    int written = 0;
    for (const auto& e : fs::directory_iterator(small.path)) {
        const std::string name = e.path().filename().string();
        ASSERT_EQ(name.rfind("o.", 0), 0u) << name;
        Frame out, in;
        ASSERT_TRUE(ReadFrame(e.path().string(), out, error)) << name << ": " << error;
        ASSERT_TRUE(ReadFrame(dir / ("plate." + name.substr(2)), in, error)) << error;
        const BitmapStorage *a = in.bitmap->Storage(), *b = out.bitmap->Storage();
        EXPECT_EQ(std::memcmp(a->Data(), b->Data(), a->BytesPerRow() * a->Height()), 0) << name;
        ++written;
    }
    EXPECT_LT(written, 8);
}
