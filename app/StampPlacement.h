// Stamps the host places on each frame: an anchor (nine places) with margins,
// and a size in percent of the frame's height, resolved for each frame size
// into the filter's own pixel position and font size. The stamp's text is
// measured with the GDI font the filter will draw with, through the same
// calls its canvas makes, so a centred stamp is centred to the pixel.
//
// The box stands still: it is measured on the widest text the stamp shows over
// the scene's range (for a time code, the widest digit in every place), so a
// proportional font cannot make it jitter from frame to frame, and every
// chunk of a split range places it alike.
#pragma once

#include "app/Scene.h"
#include "filter/TimecodeConfig.h"

#include "host/ImageFilter.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace tempomark {

// top-left, top-center, top-right, center-left, center, center-right,
// bottom-left, bottom-center, bottom-right ("centre" is taken for "center").
// The name as scene files hold it; nothing for a word that is none of them.
std::optional<std::string> AnchorNamed(const std::string& text);
bool IsAnchor(const std::string& name);
std::string AnchorNames();

// The box the filter fills behind its text: the text's extent, cx columns
// and cy + 1 rows, from the corner the filter is given.
struct StampBox {
    int width = 0, height = 0;
};
// The box of text in font, measured as the filter's canvas measures it: the
// font made with CreateFontIndirectA, selected into the screen's device
// context, the text metrics read and the extent taken with GetTextExtentPoint32A.
StampBox MeasureStamp(const LOGFONTA& font, const std::string& text);

// The corner of a box at the anchor, margins in from the frame's edges; a
// centred box splits what is left over, the odd pixel going right or down.
POINT AnchorCorner(const std::string& anchor, int marginX, int marginY, StampBox box, int width,
                   int height);

// The time-code text that the font draws widest among those that frame
// numbers from first to last show: the widest digit in every place, the hours
// as many digits as the range needs.
std::string WidestTimecode(const LOGFONTA& font, const TimecodeConfig& c, long long firstIndex,
                           long long lastIndex);

// Where one filter stands on a frame of one size.
struct PlacedStamp {
    int32_t x = 0, y = 0;
    float size = 0;
    StampBox box;
};

// The scene's filters that the host places, resolved for each frame size and
// written into the bound filters' tracks before they render.
class StampPlacer {
public:
    // filters: the scene's filters as BindScene made them, in the scene's
    // order. False with the reason when a placement cannot hold (an anchor on
    // an animated position or size).
    bool Prepare(const Scene& scene, const std::vector<ImageFilter*>& filters, std::string& error);
    bool Active() const { return !stamps.empty(); }
    // Sets the tracks for frames of this display size; true when it differed
    // from the last size, so the placements changed.
    bool Place(int width, int height);
    // One line a placed filter: where it stands at the last size placed.
    std::vector<std::string> Describe() const;

private:
    struct Stamp {
        size_t index = 0; // in the scene
        ImageFilter* filter = nullptr;
        StampPlacement placement;
        TimecodeConfig record{};
        float fixedSize = 0; // the Size track's value, when not in percent
        std::vector<std::string> texts;
        bool timecode = true;
        long long firstIndex = 0, lastIndex = 0;
        PlacedStamp placed;
    };
    std::vector<Stamp> stamps;
    int lastWidth = -1, lastHeight = -1;
};

// What a placement resolves to on a frame of width x height, for one filter
// whose texts are those given (empty: the widest time code of the range).
PlacedStamp ResolvePlacement(const StampPlacement& p, const TimecodeConfig& record, float fixedSize,
                             const std::vector<std::string>& texts, long long firstIndex,
                             long long lastIndex, int width, int height);

} // namespace tempomark
