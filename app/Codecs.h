// What the image formats' codecs keep: which compressions lose values, which
// lossless one stands in for them, and which names a format offers.
#pragma once

#include <string>
#include <vector>

namespace tempomark {

// The codec's family, the part of a compression before ":" ("dwaa" of "dwaa:45").
std::string CodecName(const std::string& compression);

// Whether writing with compression in formatName changes values of a frame
// with half or 32-bit float channels (b44 and pxr24 round only those).
bool IsLossyCodec(const std::string& formatName, const std::string& compression, bool halves,
                  bool floats);

// Formats that store every frame lossily whatever the compression.
bool IsLossyFormat(const std::string& formatName);

// The lossless compression a format is written with in place of a lossy one;
// empty when the format's own default already keeps every value.
std::string LosslessCodec(const std::string& formatName);

// The compressions a format offers, for checking --compression; empty when
// the format takes none or is not known here (the name is passed as given).
const std::vector<std::string>& CodecsOf(const std::string& formatName);

// Empty when compression is one formatName offers; otherwise why not.
std::string CheckCodec(const std::string& formatName, const std::string& compression);

} // namespace tempomark
