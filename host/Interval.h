// Host time: signed 32-bit tick counts, 4800 ticks a second.
#pragma once

#include <cstdint>

typedef int32_t TimeValue;

constexpr TimeValue TICKS_PER_SECOND = 4800;
constexpr TimeValue TIME_NegInfinity = INT32_MIN;
constexpr TimeValue TIME_PosInfinity = INT32_MAX;

class Interval {
public:
    Interval() : start(TIME_NegInfinity), end(TIME_PosInfinity) {}
    Interval(TimeValue s, TimeValue e) : start(s), end(e) {}

    TimeValue Start() const { return start; }
    TimeValue End() const { return end; }
    void Set(TimeValue s, TimeValue e) {
        start = s;
        end = e;
    }
    bool InInterval(TimeValue t) const { return start <= t && t <= end; }
    friend bool operator==(const Interval&, const Interval&) = default;

private:
    TimeValue start, end;
};

// Whole time: what a value that never changes is valid over.
inline Interval FOREVER() {
    return Interval(TIME_NegInfinity, TIME_PosInfinity);
}
// The empty interval: a value valid only at the instant it was taken.
inline Interval NEVER() {
    return Interval(TIME_NegInfinity, TIME_NegInfinity);
}
