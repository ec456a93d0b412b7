/*
 * Converts between frame numbers and the host's ticks by whole-number arithmetic, and turns a
 * typed frame rate into the whole rate that arithmetic needs. A typed rate is parsed and reduced
 * to its nominal rate; ticks a frame follow from that, and the frame limit, tick times and printed
 * positions from those. Nothing here keeps state.
 */
#include "app/FrameTime.h"

#include "app/TextParsers.h"

#include <cstdint>
#include <cstdio>

namespace tempomark {

bool IsFrameRate(long long rate) {
    // The lower bound is tested first, so a rate of 0 never reaches the remainder.
    return rate >= 1 && rate <= TICKS_PER_SECOND && TICKS_PER_SECOND % rate == 0;
}

std::string FrameRateRule(const std::string& subject) {
    std::string rates;
    for (int r = 1; r <= 60; ++r) {
        if (IsFrameRate(r)) {
            rates += std::to_string(r) + ", ";
        }
    }
    // The list stops at 60 only to stay short, and its last ", " runs into the dots; higher
    // divisors such as 96 pass too.
    return subject + " must divide " + std::to_string(TICKS_PER_SECOND) +
           " ticks a second evenly (" + rates + "...)";
}

int NominalRate(long long num, long long den) {
    if (num < 1 || den < 1) {
        return 0;
    }
    if (num % den == 0 && num / den <= INT32_MAX) {
        return int(num / den);
    }
    // N x 1000/1001 in lowest terms: N x 1000 / 1001 (1001 = 7 x 11 x 13 shares nothing with 1000).
    if (den == 1001 && num % 1000 == 0) {
        // 24000/1001 gives 24, while 25/2 falls through both tests to 0.
        return int(num / 1000);
    }
    return 0;
}

bool ReadFrameRate(const std::string& option, const std::string& text, RateChoice& rate,
                   std::string& error) {
    long long num = 0, den = 1;
    if (!ParseFrameRate(text, num, den)) {
        error = option + " takes frames a second, such as 24, 25, 23.976 or 24000/1001, not \"" +
                text + "\"";
        return false;
    }
    const int nominal = NominalRate(num, den);
    if (nominal == 0) {
        error = option + " " + Trim(text) +
                ": a time code counts whole frames a second; give a whole rate, or an NTSC rate "
                "such as 23.976 (24000/1001)";
        return false;
    }
    // Written only once both checks have passed, so a failure leaves rate as it was. A rate of 23
    // gets this far though IsFrameRate refuses it (4800 / 23 leaves a remainder).
    rate.num = num;
    rate.den = den;
    rate.nominal = nominal;
    rate.note.clear();
    if (den != 1) {
        rate.note = option + " " + Trim(text) + " (" + std::to_string(num) + "/" +
                    std::to_string(den) + ") counts as " + std::to_string(nominal) +
                    "-frame non-drop time code";
    }
    return true;
}

int TicksPerFrame(int rate) {
    return TICKS_PER_SECOND / rate;
}

long long FrameLimit(int rate) {
    // At 24 frames a second a frame is 200 ticks, so the limit is 10737418.
    return INT32_MAX / TicksPerFrame(rate);
}

std::optional<TimeValue> FrameTicks(int rate, long long frame) {
    // Checked before multiplying, so the product always fits the 32-bit tick count.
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
    // At 1 frame a second, 4801 ticks prints as "frame 1.000": the decimals still mark it as off
    // the frame.
    if (ticks % tpf == 0) {
        std::snprintf(words, sizeof words, "frame %d", ticks / tpf);
    } else {
        std::snprintf(words, sizeof words, "frame %.3f", FramesAt(ticks, rate));
    }
    return words;
}

} // namespace tempomark
