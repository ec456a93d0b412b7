// The movies Tempomark writes: containers by extension, the four codecs and
// their settings, and what each codec needs of a frame.
#pragma once

extern "C" {
#include <libavutil/pixfmt.h>
#include <libavutil/rational.h>
}

#include <optional>
#include <string>

namespace tempomark {

struct MovieCodec {
    const char* name;    // as --codec takes it
    const char* encoder; // FFmpeg's encoder
    const char* label;   // as people call it
    // The encoder's pixel format, for frames of up to 8 bits and for deeper ones.
    AVPixelFormat shallowFormat, deepFormat;
    bool takesQuality; // --crf and --preset
    int minWidth, minHeight;
};

// The codec --codec names, or nothing.
const MovieCodec* FindMovieCodec(const std::string& name);

// A path whose extension is a movie container, for reading ("mov", "mp4",
// "mkv", and the other movie files people hand over: "m4v", "avi", "webm", "mxf").
bool IsMovieFile(const std::string& path);

struct MovieSettings {
    std::string codec; // empty: the container's default
    std::optional<int> crf;
    std::string preset;
};

// A movie output, checked before any frame is touched.
struct MoviePlan {
    const MovieCodec* codec = nullptr;
    std::string muxer; // FFmpeg's name for the container
};

// Checks the container (from path's extension), the codec and its options.
// Nothing and a message naming the fault when they do not go together.
std::optional<MoviePlan> PlanMovie(const std::string& path, const MovieSettings& settings,
                                   std::string& error);

// The frame size the encoder gets for a width x height frame: H.264's 4:2:0
// needs both even, so an odd side grows by one repeated row or column.
void EncodedSize(const MovieCodec& codec, int width, int height, int& outWidth, int& outHeight);

} // namespace tempomark
