// Scene files: what the host keeps of a render job. JSON, documented in
// docs/scene-format.md. Configuration blocks are kept exactly as the filter saved them and
// track values as 32-bit patterns, so nothing is lost on the way through.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TimecodeTrack;

namespace tempomark {

// How a key leads to the next: the words scene files use.
inline constexpr const char* kInterpolations[] = {"linear", "constant", "smooth"};
bool IsInterpolation(const std::string& name);

struct SceneKey {
    int32_t time = 0;           // ticks
    std::vector<uint32_t> bits; // one word for a float track, three for a colour
    std::string interpolation = "linear";
    friend bool operator==(const SceneKey&, const SceneKey&) = default;
};

struct SceneTrack {
    std::string name;
    uint32_t idFirst = 0, idSecond = 0;
    std::string kind;                // "float" or "color"
    std::vector<uint32_t> valueBits; // the track's value when it has no keys
    std::vector<SceneKey> keys;      // in ascending time
    size_t Width() const { return kind == "color" ? 3 : 1; }
    friend bool operator==(const SceneTrack&, const SceneTrack&) = default;
};

// A length on the frame: pixels, or percent of the frame's height.
struct FrameLength {
    double amount = 0;
    bool percent = false;
    // In pixels on a frame of this height, to the nearest pixel.
    int Pixels(int frameHeight) const;
    std::string Text() const; // "40" or "3%", as typed and as scene files hold it
    friend bool operator==(const FrameLength&, const FrameLength&) = default;
};

// Where the host puts a time-code stamp on each frame, whatever its size: an
// anchor with margins, and a size in percent of the frame's height. The host
// resolves them for each frame size into the filter's own pixel position
// (the "X" and "Y" tracks) and font size (the "Size" track) before the filter
// renders, so the filter itself draws as always.
struct StampPlacement {
    std::string anchor; // "bottom-left" ...; empty: the X and Y tracks place the stamp
    FrameLength marginX, marginY;
    std::optional<double> sizePercent; // none: the Size track holds the size in pixels
    bool Any() const { return !anchor.empty() || sizePercent.has_value(); }
    friend bool operator==(const StampPlacement&, const StampPlacement&) = default;
};

struct SceneFilter {
    uint32_t classFirst = 0, classSecond = 0;
    std::vector<uint8_t> config; // the block as SaveConfigure wrote it
    std::vector<SceneTrack> tracks;
    // What the host does for this filter before a render: place it on the
    // frame, and start its time code at the plate's own.
    StampPlacement placement;
    bool startFromPlate = false;
    SceneTrack* FindTrack(const std::string& name);
    friend bool operator==(const SceneFilter&, const SceneFilter&) = default;
};

struct Scene {
    int frameRate = 30;
    // The rate exactly, when it is an NTSC rate that the host's ticks and the
    // time code count as frameRate (24000/1001 at 24): what a movie runs at.
    // 0 when frameRate is the rate itself.
    long long exactRateNum = 0, exactRateDen = 1;
    int firstFrame = 0, lastFrame = 47;
    int currentFrame = 0;
    std::string input; // empty: synthetic frames of width x height
    std::string output;
    int width = 1920, height = 1080;
    std::vector<SceneFilter> filters;
    friend bool operator==(const Scene&, const Scene&) = default;
};

inline constexpr int kSceneFormatVersion = 1;

// Whether the entry is a Tempomark time-code filter, by its class id.
bool IsTimecodeFilter(const SceneFilter& f);
// The time-code filter's track that t is, by class and track id; null for a
// track of another filter or an id the filter does not have.
const TimecodeTrack* TimecodeTrackOf(const SceneFilter& f, const SceneTrack& t);

// Reads a scene file; on failure returns nothing and error names the file, the
// place in it (line and column, or a JSON pointer) and what is wrong.
std::optional<Scene> LoadScene(const std::string& path, std::string& error);
std::optional<Scene> ParseScene(const std::string& text, const std::string& name,
                                std::string& error);
std::string SceneToJson(const Scene& scene);
// Written through a temporary file and a rename: an interrupted save keeps the old scene.
bool SaveScene(const std::string& path, const Scene& scene, std::string& error);

std::string Base64Encode(const std::vector<uint8_t>& bytes);
std::optional<std::vector<uint8_t>> Base64Decode(const std::string& text);

} // namespace tempomark
