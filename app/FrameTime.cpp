#include "app/FrameTime.h"

#include <cstdint>
#include <cstdio>

namespace tempomark {

bool IsFrameRate(long long rate) {
    return rate >= 1 && rate <= TICKS_PER_SECOND && TICKS_PER_SECOND % rate == 0;
}

std::string FrameRateRule(const std::string& subject) {
    std::string rates;
    for (int r = 1; r <= 60; ++r) {
        if (IsFrameRate(r)) {
            rates += std::to_string(r) + ", ";
        }
    }
    return subject + " must divide " + std::to_string(TICKS_PER_SECOND) +
           " ticks a second evenly (" + rates + "...)";
}

int TicksPerFrame(int rate) {
    return TICKS_PER_SECOND / rate;
}

long long FrameLimit(int rate) {
    return INT32_MAX / TicksPerFrame(rate);
}

std::optional<TimeValue> FrameTicks(int rate, long long frame) {
    if (frame < -FrameLimit(rate) || frame > FrameLimit(rate)) {
        return std::nullopt;
    }
    return TimeValue(frame * TicksPerFrame(rate));
}

std::string CheckFramesFit(int rate, const std::vector<int>& frames) {
    for (int f : frames) {
        if (!FrameTicks(rate, f)) {
            return "frame " + std::to_string(f) + " is beyond the host's time range at " +
                   std::to_string(rate) + " frames a second";
        }
    }
    return "";
}

double FramesAt(TimeValue ticks, int rate) {
    return double(ticks) / TicksPerFrame(rate);
}

std::string FrameWords(TimeValue ticks, int rate) {
    const int tpf = TicksPerFrame(rate);
    char words[64];
    if (ticks % tpf == 0) {
        std::snprintf(words, sizeof words, "frame %d", ticks / tpf);
    } else {
        std::snprintf(words, sizeof words, "frame %.3f", FramesAt(ticks, rate));
    }
    return words;
}

} // namespace tempomark
