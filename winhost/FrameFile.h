// Frames as plain files that need no image library: a PAM picture of the
// frame as the filter reads it (16-bit RGBA), and the storage's own bytes.
#pragma once

#include "host/Bitmap.h"

#include <cstdint>
#include <string>
#include <vector>

namespace stamphost {

struct FramePicture {
    int width = 0;
    int height = 0;
    std::vector<BMM_Color_64> pixels; // row-major, top row first
};

// Writes PATH.pam and PATH.raw; false when a file cannot be written.
bool WriteFrame(const std::string& path, const Bitmap& frame);

// Reads what WriteFrame wrote; false and the reason otherwise.
bool ReadPicture(const std::string& pamPath, FramePicture& picture, std::string& error);
bool ReadBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

} // namespace stamphost
