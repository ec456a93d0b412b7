/*
 * Builds a colour transform from the user's choice and applies it to frames one row at a time.
 * Make settles the colour space first, then the display and the view, and checks each name against
 * the configuration so that an error can list the valid ones. It also stores the transfer tag and
 * the description that belong to the same choice. Apply turns each row into float RGB, runs the
 * processor on it in place and rounds the result to 16-bit words.
 */
#include "app/DisplayTransform.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace tempomark {

namespace {

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Gives "a", "b" with the quotes included, or the bare word none for an empty list, so that the
// messages still read well.
std::string Listed(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& n : names) {
        text += (text.empty() ? "\"" : ", \"") + n + "\"";
    }
    return text.empty() ? "none" : text;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

AVColorTransferCharacteristic TransferOf(const std::string& display, const std::string& view) {
    const std::string name = Lower(display + " " + view);
    // sRGB is looked for first, so display "sRGB" with view "Rec.709" is tagged as sRGB. The match
    // ignores case, and a pair with neither text stays unspecified.
    if (name.find("srgb") != std::string::npos) {
        return AVCOL_TRC_IEC61966_2_1;
    }
    if (name.find("709") != std::string::npos) {
        return AVCOL_TRC_BT709;
    }
    return AVCOL_TRC_UNSPECIFIED;
}

uint16_t ToDisplayWord(float v) {
    if (!(v > 0.0f)) {
        return 0; // NaN and negatives alike
    }
    // Infinity ends here too; converting a value beyond 65535 to uint16_t would be undefined.
    if (v >= 1.0f) {
        return 65535;
    }
    // Adding a half before the cut rounds to the nearest word: 0.5 gives 32767.5 + 0.5 = 32768.
    return uint16_t(v * 65535.0f + 0.5f);
}

} // namespace

std::unique_ptr<DisplayTransform> DisplayTransform::Make(const DisplayChoice& choice,
                                                         std::string& error) {
    const char* env = std::getenv("OCIO");
    // A variable that is set but empty counts as unset.
    const bool builtIn = env == nullptr || *env == '\0';
    OIIO::ColorConfig config(builtIn ? "" : env);
    if (!builtIn && config.has_error()) {
        error = "the colour configuration $OCIO (\"" + std::string(env) +
                "\") cannot be read: " + config.geterror();
        return nullptr;
    }
    config.geterror(); // the built-in configuration reports that $OCIO is unset
    auto t = std::unique_ptr<DisplayTransform>(new DisplayTransform());
    const std::vector<std::string> spaces = config.getColorSpaceNames();
    std::string space = choice.colorspace;
    if (space.empty()) {
        const char* role = builtIn ? nullptr : config.getColorSpaceNameByRole("scene_linear");
        // A configuration without the scene_linear role falls back to the name "linear", which
        // must still pass the check below.
        space = role != nullptr ? role : "linear";
    }
    if (!Contains(spaces, space)) {
        error = "--colorspace " + space + ": the colour configuration has no such colour space; " +
                "it has " + Listed(spaces);
        return nullptr;
    }
    if (builtIn) {
        // OpenImageIO's own configuration has colour spaces but no displays:
        // the display is the output encoding.
        const std::string display = choice.display.empty() ? "Rec709" : choice.display;
        if (display != "Rec709" && display != "sRGB") {
            error = "--display " + display +
                    ": without $OCIO the display is \"Rec709\" or \"sRGB\"; set $OCIO to a "
                    "colour configuration for others";
            return nullptr;
        }
        if (!choice.view.empty()) {
            error = "--view " + choice.view +
                    ": without $OCIO there are no views; set $OCIO to a colour configuration";
            return nullptr;
        }
        // The display is itself the name of a colour space here, so an ordinary conversion between
        // two spaces is enough.
        t->processor = config.createColorProcessor(space, display);
        t->transfer = TransferOf(display, "");
        t->description = "scene-linear frames from \"" + space + "\" to \"" + display +
                         "\" (OpenImageIO's built-in colour configuration)";
    } else {
        const std::vector<std::string> displays = config.getDisplayNames();
        const char* defaultDisplay = config.getDefaultDisplayName();
        // A missing default becomes an empty name, since a std::string must not be made from null;
        // the check below then reports it together with the displays there are.
        const std::string display = !choice.display.empty()     ? choice.display
                                    : defaultDisplay != nullptr ? defaultDisplay
                                                                : "";
        if (!Contains(displays, display)) {
            error = "--display " + display + ": the colour configuration \"" + env +
                    "\" has no such display; it has " + Listed(displays);
            return nullptr;
        }
        // Views are listed per display, so the display has to be settled before the view can be
        // checked.
        const std::vector<std::string> views = config.getViewNames(display);
        const char* defaultView = config.getDefaultViewName(display);
        const std::string view = !choice.view.empty()     ? choice.view
                                 : defaultView != nullptr ? defaultView
                                                          : "";
        if (!Contains(views, view)) {
            error = "--view " + view + ": the display \"" + display +
                    "\" has no such view; it has " + Listed(views);
            return nullptr;
        }
        t->processor = config.createDisplayTransform(display, view, space);
        t->transfer = TransferOf(display, view);
        t->description = "scene-linear frames from \"" + space + "\" to display \"" + display +
                         "\", view \"" + view + "\" of the colour configuration \"" + env + "\"";
    }
    // Both branches meet here, so a transform that Make returns has a processor for Apply to call.
    if (!t->processor) {
        error = "the colour configuration cannot make the transform: " + config.geterror();
        return nullptr;
    }
    return t;
}

bool DisplayTransform::Apply(const Frame& in, Frame& out, std::string& error) const {
    const BitmapStorage* src = in.bitmap ? in.bitmap->Storage() : nullptr;
    if (src == nullptr) {
        error = "the frame has no pixels";
        return false;
    }
    const int w = src->Width(), h = src->Height(), n = src->Channels();
    auto dst = BitmapStorage::Create(PixelType::UInt16, WORD(w), WORD(h), 3);
    if (!dst) {
        error = "out of memory for a " + std::to_string(w) + "x" + std::to_string(h) + " frame";
        return false;
    }
    const OIIO::TypeDesc type = TypeDescOf(src->Type());
    // One row of each kind is reused for the whole frame, so the working memory depends on the
    // width and not on the height.
    std::vector<float> row(size_t(w) * size_t(n)), rgb(size_t(w) * 3);
    for (int y = 0; y < h; ++y) {
        // The count is in values, not pixels: a row of 1920 pixels with four channels converts
        // 7680 of them.
        OIIO::convert_pixel_values(type, src->Data() + size_t(y) * src->BytesPerRow(),
                                   OIIO::TypeDesc::FLOAT, row.data(), w * n);
        for (int x = 0; x < w; ++x) {
            const float* p = &row[size_t(x) * size_t(n)];
            for (int c = 0; c < 3; ++c) {
                // With one or two channels the first is repeated, so (0.2, 1.0) becomes (0.2, 0.2,
                // 0.2); with more than three the rest are dropped.
                rgb[size_t(x) * 3 + size_t(c)] = n >= 3 ? p[c] : p[0];
            }
        }
        // The row is handed over as an image of height 1 and changed in place. Strides are in
        // bytes: 4 between channels, 12 between pixels and 12 times the width for the row.
        processor->apply(rgb.data(), w, 1, 3, sizeof(float), 3 * sizeof(float),
                         OIIO::stride_t(w) * 3 * OIIO::stride_t(sizeof(float)));
        auto* d = reinterpret_cast<uint16_t*>(dst->Data() + size_t(y) * dst->BytesPerRow());
        for (size_t i = 0; i < rgb.size(); ++i) {
            d[i] = ToDisplayWord(rgb[i]);
        }
    }
    // The result is assigned only when every row is done, so a failure above leaves the caller's
    // frame as it was.
    out = MakeFrame(std::move(dst));
    return true;
}

} // namespace tempomark
