// Pictures between host frames and FFmpeg's: display-referred RGB frames into
// an encoder's YUV with the BT.709 matrix, and decoded pictures back into RGB.
#pragma once

#include "app/FfmpegOwners.h"
#include "app/ImageIO.h"

#include <string>

namespace tempomark {

// An 8- or 16-bit frame (any channel count: grey is repeated, alpha left out)
// as a picture of format at width x height in the limited range, BT.709. A
// frame smaller than that is padded by repeating its last column and row.
// Safe to call on several threads at once.
AvFramePtr ToVideoPicture(const Frame& frame, AVPixelFormat format, int width, int height,
                          AVColorTransferCharacteristic transfer, std::string& error);

// A decoded picture as an RGB frame: 16 bits a channel when the picture has
// more than 8 bits a component, else 8. The picture's matrix and range are
// honoured; an untagged picture is taken as BT.709.
bool FromVideoPicture(const AVFrame& picture, Frame& out, std::string& error);

// Bits a component of a pixel format (8 for yuv420p, 10 for yuv422p10le).
int ComponentBits(AVPixelFormat format);

} // namespace tempomark
