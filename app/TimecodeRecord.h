// Plain-word reading and editing of the time-code filter's 388-byte record and
// of its track values, so that no one edits bytes by hand. The record layout
// and the tracks are the filter's own (filter/TimecodeIdentity.h); this is host
// code that reads and writes them, never the filter's.
#pragma once

#include "app/Scene.h"
#include "filter/TimecodeIdentity.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tempomark {

// The record from a block; nothing when the block is not one (size or signature).
std::optional<TimecodeConfig> ReadRecord(const std::vector<uint8_t>& block);
std::vector<uint8_t> RecordBytes(const TimecodeConfig& c);

// Texts of the record, each read within its field: a loaded block may lack terminators.
std::string PrefixText(const TimecodeConfig& c);
std::string FaceText(const TimecodeConfig& c);

// A time-code track by the name people type: its own ("Text Color") or that
// name in lower case with dashes ("text-color"); or by its id.
const TimecodeTrack* FindTimecodeTrack(const std::string& nameOrAlias);
const TimecodeTrack& FindTimecodeTrack(TrackId id);

// How a track's value is written in words: pixels for "X" and "Y" (stored as
// the integer's bit pattern), a colour for a colour track, a number otherwise.
enum class TrackUnits { Number, Pixels, Colour };
TrackUnits UnitsOf(const TimecodeTrack& track);
// A time-code filter's track in its own units; any other track by its kind.
TrackUnits UnitsOf(const SceneFilter& f, const SceneTrack& t);

// A value in the track's units; "bits:0x7FC00001" (three words for a colour)
// takes raw patterns. trackName is for messages.
bool ParseTrackValue(TrackUnits units, const std::string& trackName, const std::string& text,
                     std::vector<uint32_t>& bits, std::string& error);
std::string ShowTrackValue(TrackUnits units, const std::vector<uint32_t>& bits);

// Sets one animated value the way the setup dialog does at the current frame:
// a track without keys takes it as its value, an animated track gets a key
// there. The record's working copy is set too.
void SetAnimated(SceneFilter& f, TimecodeConfig& c, const TimecodeTrack& track,
                 const std::vector<uint32_t>& bits, int32_t currentTime);

// What `tempomark scene show` prints. A record field that a track overrides
// when rendering (the track has keys, or holds another value) is marked with
// what the track holds.
std::string DescribeScene(const Scene& s);
// The lines of DescribeScene that an edit changed: each new line under its
// filter and track, and each line it replaced or removed marked "was:".
// Empty when nothing changed.
std::string DescribeChanges(const Scene& before, const Scene& after);

} // namespace tempomark
