// Image files in and out of host bitmaps through OpenImageIO. A frame keeps the
// file's pixel type (8-bit, 16-bit, half, float; anything else becomes float),
// channels and metadata, so what the filters leave untouched is written back
// bit for bit.
#pragma once

#include "host/Bitmap.h"

#include <OpenImageIO/imageio.h>

#include <memory>
#include <string>
#include <vector>

namespace tempomark {

struct Frame {
    std::unique_ptr<Bitmap> bitmap;
    OIIO::ImageSpec imageSpec; // the file's description and metadata, its pixel type as stored
    std::string formatName;    // the format it was read from ("openexr", "png", ...)
};

// Sets OpenImageIO up for the host: one thread per file, since we run frames in parallel.
void ConfigureImageLibrary();

// Reads the first subimage of path. On failure returns false with the reason.
bool ReadFrame(const std::string& path, Frame& frame, std::string& error);

// A frame made in memory: imageSpec describes the pixels, frame.bitmap holds them.
Frame MakeFrame(std::unique_ptr<BitmapStorage> pixels);

// Writes frame to path through a temporary file in the same folder, renamed into
// place when complete, so that no reader ever sees a partial file. The format
// follows path's extension; pixel type, channels and metadata follow the frame.
// With overwrite false an existing path is left alone and reported.
bool WriteFrame(const std::string& path, const Frame& frame, bool overwrite, std::string& error);

// A hidden temporary that WriteFrame made for path and never renamed: left by a
// writer that was killed. pid is the writing process's id on its machine.
struct Temporary {
    std::string path;
    long pid = 0;
};
std::vector<Temporary> FindTemporaries(const std::string& path);

PixelType PixelTypeOf(OIIO::TypeDesc type);
OIIO::TypeDesc TypeDescOf(PixelType type);

} // namespace tempomark
