// The frame comparison fails on what it is there for: one glyph of one
// build's frame one pixel off, whichever build it is.
#include "app/TempDir.h"

#include "winhost/compare/FrameComparison.h"
#include "winhost/FrameFile.h"
#include "winhost/StampHost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using namespace stamphost;

namespace {

// Copies one full row of pixels out of the storage.
std::vector<BMM_Color_64> Row(const BitmapStorage& s, int y) {
    std::vector<BMM_Color_64> row(s.Width());
    s.GetPixels(0, y, s.Width(), row.data());
    return row;
}

// Moves the leftmost glyph (the columns the stamp changed up to the first
// untouched column after them) one pixel to the right.
void MoveFirstGlyphRight(Bitmap& frame, const StampCase& c) {
    const Bitmap start(PatternStorage(c));
    BitmapStorage& s = *frame.Storage();
    // A column counts as changed when at least one of its pixels differs from the unstamped
    // pattern of the same case.
    auto changed = [&](int x) {
        for (int y = 0; y < s.Height(); ++y) {
            if (!(Row(s, y)[x] == Row(*start.Storage(), y)[x])) {
                return true;
            }
        }
        return false;
    };
    int x0 = 0;
    while (x0 < s.Width() && !changed(x0)) {
        ++x0;
    }
    int x1 = x0;
    while (x1 + 1 < s.Width() && changed(x1 + 1)) {
        ++x1;
    }
    // The glyph needs one free column to its right. This also fails when nothing was stamped,
    // since x0 then equals the width.
    ASSERT_LT(x1 + 1, s.Width()) << "no glyph with room to move";
    for (int y = 0; y < s.Height(); ++y) {
        const std::vector<BMM_Color_64> old = Row(s, y), pattern = Row(*start.Storage(), y);
        std::vector<BMM_Color_64> moved = old;
        // With a glyph in columns 4 to 6, columns 4 to 7 are rewritten: 4 gets the pattern and 5
        // to 7 take what 4 to 6 held. Reading from old rather than moved keeps one pixel from
        // smearing along the row. Where the source pixel is bare, the pattern of the target column
        // is used, so the background stays put.
        for (int x = x0; x <= x1 + 1; ++x) {
            const bool inked = x - 1 >= x0 && !(old[x - 1] == pattern[x - 1]);
            moved[x] = inked ? old[x - 1] : pattern[x];
        }
        s.PutPixels(0, y, s.Width(), moved.data());
    }
}

TEST(FrameComparison, AGlyphMovedByOnePixelInEitherBuildFails) {
    std::string error;
    std::unique_ptr<PluginLibrary> plugin = PluginLibrary::Open(TEMPOMARK_FLT_PATH, error);
    ASSERT_TRUE(plugin) << error;
    StampCase c;
    c.name = "moved";
    c.startSeconds = 42;
    // Each pass alters only one side, and a fresh directory keeps the passes apart.
    for (const char* side : {"linux", "windows"}) {
        TempDir dir;
        std::unique_ptr<Bitmap> frame = RenderCase(*plugin, c, error);
        ASSERT_TRUE(frame) << error;
        std::filesystem::create_directories(dir / "linux");
        std::filesystem::create_directories(dir / "windows");
        ASSERT_TRUE(WriteFrame(dir / "linux/moved", *frame));
        ASSERT_TRUE(WriteFrame(dir / "windows/moved", *frame));
        // Identical frames must agree first, or the failure below would prove nothing.
        std::vector<FrameVerdict> same =
            CompareFrames({c}, dir / "linux", dir / "windows", dir / "diff");
        ASSERT_EQ(same.size(), 1u);
        EXPECT_TRUE(same[0].agrees) << same[0].detail;

        MoveFirstGlyphRight(*frame, c);
        // Overwrites this side's file only; the other side keeps the unmoved frame.
        ASSERT_TRUE(WriteFrame(dir / side + "/moved", *frame));
        std::vector<FrameVerdict> moved =
            CompareFrames({c}, dir / "linux", dir / "windows", dir / "diff");
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_FALSE(moved[0].agrees) << side;
        EXPECT_GT(moved[0].differingPixels, 0) << side;
        EXPECT_GT(moved[0].differingBytes, 0u) << side;
        EXPECT_TRUE(std::filesystem::is_regular_file(moved[0].picture)) << moved[0].picture;
    }
}

} // namespace
