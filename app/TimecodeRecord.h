// Plain-word reading and editing of the time-code filter's 388-byte record and
// of its track values, so that no one edits bytes by hand. The record layout is
// the filter's persisted format (filter/TimecodeConfig.h); this is host code
// that reads and writes that format, never the filter's own.
#pragma once

#include "app/Scene.h"
#include "filter/TimecodeConfig.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tempomark {

inline constexpr uint32_t kTimecodeClassFirst = 0x2E3E2CEF;
inline constexpr uint32_t kTimecodeClassSecond = 0x25DE73BB;

bool IsTimecodeFilter(const SceneFilter& f);

// The record from a block; nothing when the block is not one (size or signature).
std::optional<TimecodeConfig> ReadRecord(const std::vector<uint8_t>& block);
std::vector<uint8_t> RecordBytes(const TimecodeConfig& c);

// Texts of the record, each read within its field: a loaded block may lack terminators.
std::string PrefixText(const TimecodeConfig& c);
std::string FaceText(const TimecodeConfig& c);
// Control characters (C0, DEL, C1) and bytes that are not UTF-8 shown as
// \xNN, so that a bad block or a file name cannot play with a terminal.
std::string Printable(const std::string& s);

// Colours as the swatches give them: a byte a channel.
bool ParseColor(const std::string& text, PackedRGB& packed, std::string& error);
// A track value whose 8-bit reduction at render time gives k back (the swatch's form).
uint32_t PackedChannelBits(unsigned k);
// The bytes a rendered frame stamps for a track colour: bits 8-15 of f x 65535, truncated.
unsigned RenderedByte(float f);

// The six tracks by the names people type: "X", "x", "text-color", "Text Color", ...
struct TrackInfo {
    const char* name;
    const char* alias;
    uint32_t idFirst, idSecond;
    const char* kind;
};
const std::vector<TrackInfo>& TimecodeTracks();
const TrackInfo* FindTrackInfo(const std::string& nameOrAlias);

// A track value in its own units: pixels for "X" and "Y" (stored as the
// integer's bit pattern), a colour for the colour tracks, a number otherwise;
// "bits:0x7FC00001" (or three words for a colour) takes raw patterns.
bool ParseTrackValue(const TrackInfo& track, const std::string& text, std::vector<uint32_t>& bits,
                     std::string& error);
std::string ShowTrackValue(const TrackInfo* track, const std::vector<uint32_t>& bits);

// Sets one animated value the way the setup dialog does at the current frame:
// a track without keys takes it as its value, an animated track gets a key
// there. The record's working copy is set too.
void SetAnimated(SceneFilter& f, TimecodeConfig& c, const TrackInfo& track,
                 const std::vector<uint32_t>& bits, int32_t currentTime);

std::string DescribeScene(const Scene& s);

} // namespace tempomark
