// `tempomark about --snapshot`: the about box written as a picture. Each test
// runs in a workspace of its own, whose folder keeps the command's captured
// output apart from every other test's.
#include "e2e/Workspace.h"

#include <OpenImageIO/imageio.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(AboutCommand, PrintsTheTextsTheBoxShows) {
    e2e::Workspace w;
    const CommandResult r = Tempomark(w.dir, "about");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.rfind("About Tempomark\nTempomark\nVersion 2.5\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("Copyright"), std::string::npos) << r.out;
    EXPECT_TRUE(r.out.ends_with("\nOK\n")) << r.out;
}

TEST(AboutCommand, WritesThePictureOfTheAboutBox) {
    e2e::Workspace w;
    const CommandResult r = Tempomark(w.dir, "about --snapshot about.png");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Wrote " + w / "about.png"), std::string::npos) << r.out;
    auto in = OIIO::ImageInput::create(w / "about.png");
    ASSERT_TRUE(in);
    OIIO::ImageSpec imageSpec;
    ASSERT_TRUE(in->open(w / "about.png", imageSpec)) << in->geterror();
    // 189 x 115 dialog units at 6 x 13 base units, a 3-pixel frame, an 18-pixel caption.
    EXPECT_EQ(imageSpec.width, 284 + 6);
    EXPECT_EQ(imageSpec.height, 187 + 6 + 18);
    ASSERT_EQ(imageSpec.nchannels, 4);
    std::vector<unsigned char> pixels(size_t(imageSpec.width) * size_t(imageSpec.height) * 4);
    ASSERT_TRUE(in->read_image(0, 0, 0, 4, OIIO::TypeDesc::UINT8, pixels.data()));
    const unsigned char* caption = &pixels[(size_t(4) * size_t(imageSpec.width) + 4) * 4];
    EXPECT_EQ(caption[0], 0);
    EXPECT_EQ(caption[2], 128); // the active caption's navy
    EXPECT_EQ(caption[3], 255);
    EXPECT_EQ(w.Files(), std::vector<std::string>({"about.png"})); // no temporary left
}

TEST(AboutCommand, KeepsAnExistingPictureUnlessAsked) {
    e2e::Workspace w;
    ASSERT_EQ(Tempomark(w.dir, "about --snapshot a.png").exitCode, 0);
    const CommandResult again = Tempomark(w.dir, "about --snapshot a.png");
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("a.png: the file exists"), std::string::npos) << again.err;
    EXPECT_EQ(Tempomark(w.dir, "about --snapshot a.png --overwrite").exitCode, 0);
    EXPECT_EQ(Tempomark(w.dir, "about").exitCode, 0);
    const CommandResult bad = Tempomark(w.dir, "about --snapshot a.unknownformat");
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("a.unknownformat"), std::string::npos) << bad.err;
}

} // namespace
