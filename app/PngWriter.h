// PNG files written by the host itself. The image library's PNG writer spends
// most of a 16-bit frame's time in zlib's deflate; this one picks each row's
// filter as libpng's default does, compresses the whole frame at once with
// libdeflate, and writes the same chunks the library's writer writes for the
// same description, so that a file is the same picture with the same
// metadata, only made faster.
#pragma once

#include <OpenImageIO/imageio.h>

#include <cstddef>
#include <functional>
#include <string>

namespace tempomark {

// Empty when WritePng writes the image a header describes as the image
// library's PNG writer would, chunk for chunk; otherwise what it would not
// (the caller then writes through the library): a type other than 8- or
// 16-bit unsigned for every channel, other than 1 to 4 channels, an ICC
// profile, a compression asked for, a text key libpng would alter, a value
// libpng would refuse.
std::string PngWriterRefusal(const OIIO::ImageSpec& header);

// Takes the file's bytes in order; false stops the writing.
using PngSink = std::function<bool(const unsigned char* bytes, size_t count)>;

// Writes the image the header describes (channels interleaved, samples in
// this machine's byte order, rows packed) as a PNG file to sink, for a header
// that PngWriterRefusal accepts. False when the sink refused a write or
// memory ran out, with the reason in error.
bool WritePng(const OIIO::ImageSpec& header, const unsigned char* pixels, const PngSink& sink,
              std::string& error);

} // namespace tempomark
