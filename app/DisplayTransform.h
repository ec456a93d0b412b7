// Scene-linear frames (half and float) made display-referred for a review
// movie through OpenColorIO, by way of OpenImageIO's colour configuration: the
// $OCIO configuration when it is set, OpenImageIO's built-in one otherwise.
#pragma once

#include "app/ImageIO.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <OpenImageIO/color.h>

#include <memory>
#include <string>

namespace tempomark {

struct DisplayChoice {
    std::string colorspace; // the frames' colour space; empty: scene-linear
    std::string display;    // empty: the configuration's default (Rec709 when built in)
    std::string view;       // empty: the display's default view
};

class DisplayTransform {
public:
    // The transform chosen, or nothing and a message naming what the
    // configuration lacks (and what it has).
    static std::unique_ptr<DisplayTransform> Make(const DisplayChoice& choice, std::string& error);

    // The choice in words, printed once for a job.
    const std::string& Description() const { return description; }
    // The transfer the display's output is encoded with, for the stream's tag.
    AVColorTransferCharacteristic Transfer() const { return transfer; }

    // A half or float frame as a 16-bit RGB frame for the display: values are
    // kept to 0-1 (NaN as 0), grey frames become RGB and alpha is left out.
    bool Apply(const Frame& in, Frame& out, std::string& error) const;

private:
    OIIO::ColorProcessorHandle processor;
    std::string description;
    AVColorTransferCharacteristic transfer = AVCOL_TRC_UNSPECIFIED;
};

} // namespace tempomark
