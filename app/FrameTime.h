// Frames and the host's time. The host counts time in signed 32-bit ticks,
// TICKS_PER_SECOND (4800) of them a second: a scene's frame rate must divide
// that evenly, and a frame's tick time must fit 32 bits.
#pragma once

#include "host/Interval.h"

#include <optional>
#include <string>
#include <vector>

namespace tempomark {

// Frame numbers people may write in ranges and steps lie within this, so that
// counts and differences of frames stay far from overflow.
inline constexpr long long kFrameNumberLimit = 100'000'000;

// 1 to TICKS_PER_SECOND frames a second, dividing it evenly.
bool IsFrameRate(long long rate);
// What a rate must be, after the name of what was wrong: "--rate must divide
// 4800 ticks a second evenly (1, 2, 3, ...)".
std::string FrameRateRule(const std::string& subject);

// A frame rate as typed (see ParseFrameRate), and the whole frames a second
// it is counted at: the rate itself when it is whole; N for an NTSC rate
// N x 1000/1001, which the host's ticks and the stamp's time code count as N
// (non-drop). note says so for an NTSC rate, and is empty otherwise.
struct RateChoice {
    long long num = 0, den = 1; // exactly
    int nominal = 0;
    std::string note;
};
// option names what was typed in messages ("--rate"); false with the reason
// when the text is no rate, or one that does not count whole frames.
bool ReadFrameRate(const std::string& option, const std::string& text, RateChoice& rate,
                   std::string& error);
// The whole frames a second of an exact rate, as ReadFrameRate counts it; 0
// for a rate that is neither whole nor NTSC.
int NominalRate(long long num, long long den);

// Ticks a frame at a rate that IsFrameRate takes.
int TicksPerFrame(int rate);
// The largest frame number, either sign, whose tick time fits 32 bits.
long long FrameLimit(int rate);
// A frame's tick time; nothing when it does not fit 32 bits.
std::optional<TimeValue> FrameTicks(int rate, long long frame);
// Empty when every frame fits the host's time at the rate; else why the first
// that does not.
std::string CheckFramesFit(int rate, const std::vector<int>& frames);

// A tick time in frames, for readers: "frame 12", or "frame 12.500" between frames.
std::string FrameWords(TimeValue ticks, int rate);
double FramesAt(TimeValue ticks, int rate);

} // namespace tempomark
