// Image files in and out of host bitmaps through OpenImageIO. A frame keeps
// everything its file held: every part (subimage), every channel in its stored
// type, and the metadata, so that what the filters leave untouched is written
// back bit for bit.
#pragma once

#include "app/AtomicFile.h"
#include "host/Bitmap.h"

#include <OpenImageIO/imageio.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tempomark {

// A part of the file that the filters do not see, kept as it was stored.
struct FramePart {
    OIIO::ImageSpec imageSpec;         // its description, channel types as stored
    std::vector<unsigned char> pixels; // its stored values, channels interleaved
    int smallerLevels = 0;             // MIP levels below the first, which are not kept
};

struct Frame {
    std::unique_ptr<Bitmap> bitmap;    // the part the filters stamp, in its stored types
    OIIO::ImageSpec imageSpec;         // its description and metadata, channel types as stored
    std::string formatName;            // the format it was read from ("openexr", "png", ...)
    std::vector<FramePart> otherParts; // the file's other parts, in the file's order
    size_t stampedPart = 0;            // the stamped part's place among all the file's parts
    int smallerLevels = 0;             // the stamped part's MIP levels below the first
};

// Sets up the image library's own threads. With 1 (the start) every file is
// read and written on the thread that asks, since a job runs frames in
// parallel on workers of its own; more gives the library's shared pools that
// many threads for compressing and decompressing one file's blocks (EXR and
// TIFF have them), for a job with fewer frames in flight than threads.
void ConfigureImageLibrary(int libraryThreads = 1);

struct ReadOptions {
    // The part the filters stamp: its name, or its number counted from 1.
    // Empty: the first part with colour channels (R, G, B or Y), else the first.
    std::string part;
    // The most a frame may take in memory, its parts and the filters' 16-bit
    // copy of the stamped one; 0 for the memory this process may use.
    uint64_t memoryLimit = 0;
};

// Reads every part of path. Only a regular file is opened; a file shorter
// than its header promises, or a header claiming more pixels than the file or
// the memory limit can hold, is refused before anything is allocated; a deep
// image is refused. On failure returns false with the reason.
bool ReadFrame(const std::string& path, Frame& frame, std::string& error,
               const ReadOptions& options = {});

// A frame made in memory: imageSpec describes the pixels, frame.bitmap holds them.
Frame MakeFrame(std::unique_ptr<BitmapStorage> pixels);

struct WriteOptions {
    bool overwrite = false; // replace an existing file
    // The output's compression ("zip", "dwaa:45", ...). Empty: the input's
    // own when the output has its format, but a lossless one in place of a
    // lossy one; otherwise the output format's default.
    std::string compression;
    bool strict = false; // refuse a frame that would lose values instead of reporting it
};

struct WriteReport {
    std::vector<std::string> notes;  // choices made for every frame alike
    std::vector<std::string> losses; // what this frame lost on the way out, with counts
};

// Writes frame to path: the bytes go to a temporary file in the same folder
// through a buffer whose every write is checked (or, for the few writers that
// cannot take one, the writer writes the temporary itself and it is read back
// whole), the file is flushed and closed, then renamed into place, so that the
// visible name never holds a partial file. The format follows path's
// extension; parts, channel types and metadata follow the frame as far as the
// format holds them, and what it cannot hold is reported in report (or, with
// strict, refused). With overwrite false an existing path is left alone and
// reported.
bool WriteFrame(const std::string& path, const Frame& frame, const WriteOptions& options,
                std::string& error, WriteReport* report = nullptr);
bool WriteFrame(const std::string& path, const Frame& frame, bool overwrite, std::string& error);

// What the image library holds of an open file's current image: its size,
// channels, their types and the metadata.
OIIO::ImageSpec HeaderOf(OIIO::ImageInput& in);

std::optional<PixelType> PixelTypeOf(OIIO::TypeDesc type);
OIIO::TypeDesc TypeDescOf(PixelType type);

} // namespace tempomark
