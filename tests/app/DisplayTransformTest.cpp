// Scene-linear frames made display-referred through the colour configuration.
#include "app/DisplayTransform.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>

using namespace tempomark;

namespace {

// A one-row frame of the given values, one a pixel, grey or RGBA.
Frame Row(PixelType type, int channels, const std::vector<float>& values) {
    auto s = BitmapStorage::Create(type, WORD(values.size()), 1, channels);
    std::vector<float> all;
    for (float v : values) {
        for (int c = 0; c < channels; ++c) {
            // Alpha is 0.5 throughout while the expected colours come from v alone, so a transform
            // that multiplied by alpha or divided by it would miss them.
            all.push_back(c == 3 ? 0.5f : v);
        }
    }
    // The count is of channel values, not pixels: five RGBA pixels give 20.
    OIIO::convert_pixel_values(OIIO::TypeDesc::FLOAT, all.data(), TypeDescOf(type), s->Data(),
                               int(all.size()));
    return MakeFrame(std::move(s));
}

// Reads width x 3 words from the start of the storage with no regard to row padding, which suits
// the one-row frames used here.
std::vector<uint16_t> Words(const Frame& f) {
    const BitmapStorage* s = f.bitmap->Storage();
    EXPECT_EQ(s->Type(), PixelType::UInt16);
    EXPECT_EQ(s->Channels(), 3);
    const auto* p = reinterpret_cast<const uint16_t*>(s->Data());
    return std::vector<uint16_t>(p, p + size_t(s->Width()) * 3);
}

// Rounds v to what a half can hold. 0.18 becomes 1475/8192, about 0.18005, which after encoding
// lies some 4 steps of 65535 away from 0.18, more than the tolerance of 1 the comparison allows.
float AsHalf(float v) {
    uint16_t h = 0;
    OIIO::convert_pixel_values(OIIO::TypeDesc::FLOAT, &v, OIIO::TypeDesc::HALF, &h, 1);
    OIIO::convert_pixel_values(OIIO::TypeDesc::HALF, &h, OIIO::TypeDesc::FLOAT, &v, 1);
    return v;
}

// 0.001 falls on the straight segment (0.01292, about 847 of 65535) and 0.18 on the power curve,
// so the inputs below reach both branches.
double Srgb(double l) {
    return l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
}
double Rec709(double l) {
    return l < 0.018 ? 4.5 * l : 1.099 * std::pow(l, 0.45) - 0.099;
}

// Sets $OCIO for one test and puts it back.
struct ScopedOcio {
    explicit ScopedOcio(const std::string& path) { setenv("OCIO", path.c_str(), 1); }
    ~ScopedOcio() { unsetenv("OCIO"); }
};

// The inverse exponent of 2 is a square root: 0.25 becomes 0.5 under Gamma, while Raw leaves it at
// 0.25. Gamma stands first in the view list, and a choice that names no view gets it.
const char* kConfig = R"(ocio_profile_version: 2
roles:
  default: linear
  scene_linear: linear
displays:
  Review:
    - !<View> {name: Gamma, colorspace: gamma2}
    - !<View> {name: Raw, colorspace: linear}
active_displays: [Review]
active_views: [Gamma, Raw]
colorspaces:
  - !<ColorSpace>
    name: linear
  - !<ColorSpace>
    name: gamma2
    from_scene_reference: !<ExponentTransform> {value: [2, 2, 2, 1], direction: inverse}
)";

} // namespace

TEST(DisplayTransform, TheBuiltInOutputsEncodeLinearAsTheirStandardsSay) {
    // A configuration named in the tester's environment would take the place of the built-in one.
    unsetenv("OCIO");
    const std::vector<float> linear = {0.0f, 0.001f, 0.18f, 0.5f, 1.0f};
    struct Case {
        const char* display;
        double (*encode)(double);
        AVColorTransferCharacteristic transfer;
    } cases[] = {{"", Rec709, AVCOL_TRC_BT709},
                 {"Rec709", Rec709, AVCOL_TRC_BT709},
                 {"sRGB", Srgb, AVCOL_TRC_IEC61966_2_1}};
    for (const Case& c : cases) {
        std::string error;
        auto t = DisplayTransform::Make({"", c.display, ""}, error);
        ASSERT_TRUE(t) << error;
        EXPECT_EQ(t->Transfer(), c.transfer) << c.display;
        EXPECT_NE(t->Description().find("built-in"), std::string::npos) << t->Description();
        for (PixelType type : {PixelType::Half, PixelType::Float}) {
            Frame out;
            ASSERT_TRUE(t->Apply(Row(type, 4, linear), out, error)) << error;
            const std::vector<uint16_t> w = Words(out);
            for (size_t i = 0; i < linear.size(); ++i) {
                const float stored = type == PixelType::Half ? AsHalf(linear[i]) : linear[i];
                const double expected = c.encode(stored) * 65535.0;
                for (int ch = 0; ch < 3; ++ch) {
                    EXPECT_NEAR(w[i * 3 + size_t(ch)], expected, 1.0)
                        << c.display << " " << linear[i] << " channel " << ch;
                }
            }
            // Exact here, where the loop above tolerates a step of error: the last word is the
            // blue of linear 1.0.
            EXPECT_EQ(w.back(), 65535) << "white stays white";
        }
    }
}

TEST(DisplayTransform, OutOfRangeValuesAreKeptToTheDisplayAndGreyBecomesRgb) {
    unsetenv("OCIO");
    std::string error;
    auto t = DisplayTransform::Make({}, error);
    ASSERT_TRUE(t) << error;
    Frame out;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    ASSERT_TRUE(t->Apply(Row(PixelType::Float, 1, {nan, -2.0f, 7.5f, inf, -inf}), out, error));
    // Three words for each grey pixel: NaN, -2 and -inf give 0, while 7.5 and +inf give 65535.
    EXPECT_EQ(Words(out), (std::vector<uint16_t>{0, 0, 0, 0, 0, 0, 65535, 65535, 65535, 65535,
                                                 65535, 65535, 0, 0, 0}));
}

TEST(DisplayTransform, AConfigurationsDisplaysAndViewsAreChosenByName) {
    TempDir dir;
    std::ofstream(dir / "review.ocio") << kConfig;
    ScopedOcio ocio(dir / "review.ocio");
    // 0.5 x 65535 = 32767.5 is rounded up to 32768, and 0.25 x 65535 = 16383.75 to 16384.
    struct Case {
        DisplayChoice choice;
        uint16_t quarter; // what linear 0.25 becomes
    } cases[] = {{{}, 32768}, {{"", "Review", "Gamma"}, 32768}, {{"linear", "", "Raw"}, 16384}};
    for (const Case& c : cases) {
        std::string error;
        auto t = DisplayTransform::Make(c.choice, error);
        ASSERT_TRUE(t) << error;
        // The first case names no display, so this also checks that the default is resolved to a
        // real name.
        EXPECT_NE(t->Description().find("display \"Review\""), std::string::npos)
            << t->Description();
        Frame out;
        ASSERT_TRUE(t->Apply(Row(PixelType::Float, 3, {0.25f, 1.0f}), out, error)) << error;
        EXPECT_EQ(Words(out)[0], c.quarter) << c.choice.view;
        EXPECT_EQ(Words(out)[3], 65535) << c.choice.view;
    }
}

TEST(DisplayTransform, UnknownNamesAreRefusedWithWhatThereIs) {
    TempDir dir;
    std::ofstream(dir / "review.ocio") << kConfig;
    struct Case {
        bool withConfig;
        DisplayChoice choice;
        const char* message;
    } cases[] = {
        {false,
         {"", "P3", ""},
         "--display P3: without $OCIO the display is \"Rec709\" or \"sRGB\""},
        {false, {"", "", "Film"}, "--view Film: without $OCIO there are no views"},
        {false, {"ACEScg", "", ""}, "--colorspace ACEScg: the colour configuration has no such"},
        {true, {"", "TV", ""}, "has no such display; it has \"Review\""},
        {true, {"", "", "Film"}, "has no such view; it has \"Gamma\", \"Raw\""},
    };
    for (const Case& c : cases) {
        // Held by pointer so that it is made just for some cases; its destructor clears $OCIO as
        // each pass ends, after Make has read it.
        std::unique_ptr<ScopedOcio> ocio;
        if (c.withConfig) {
            ocio = std::make_unique<ScopedOcio>(dir / "review.ocio");
        } else {
            unsetenv("OCIO");
        }
        std::string error;
        EXPECT_FALSE(DisplayTransform::Make(c.choice, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // This path is not created, so the variable points at nothing. An unreadable configuration
    // must fail instead of falling back to the built-in outputs.
    ScopedOcio broken(dir / "missing.ocio");
    std::string error;
    EXPECT_FALSE(DisplayTransform::Make({}, error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
}
