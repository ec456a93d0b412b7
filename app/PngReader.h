// PNG pixels read by the host itself. The image library reads a PNG's header
// and metadata as it always has; the image data of a plain file (8- or 16-bit
// grey, grey and alpha, RGB or RGBA, not interlaced, no palette or
// transparency chunk) is inflated whole by libdeflate and unfiltered here,
// in well under half the library's time. Anything else, and any file whose
// data is not exactly as it should be, is left to the library, so that
// what it reads and what it refuses (and how it says why) stay as they were.
#pragma once

#include "app/FrameFile.h"

#include <OpenImageIO/imageio.h>

#include <cstddef>

namespace tempomark {

// Decodes file's image, whose header the library read as header, into into
// (channels interleaved, samples in this machine's byte order, rows packed).
// False when this reader does not take the file, or finds anything amiss
// (a checksum, the compressed stream, a filter, the data's length): the
// caller reads it through the library then.
bool ReadPngPixels(const FrameFile& file, const OIIO::ImageSpec& header, unsigned char* into);

} // namespace tempomark
