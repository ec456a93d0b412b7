// Float-to-integer truncation with a defined result for every input.
#pragma once

#include <cstdint>

// Truncates toward zero. NaN and values outside the 32-bit range give
// INT32_MIN (0x80000000), the value the processor's own conversion yields,
// so results match the behaviour of the original 32-bit build.
constexpr int32_t TruncateToInt32(double v) {
    if (v > -2147483649.0 && v < 2147483648.0) {
        return static_cast<int32_t>(v);
    }
    return INT32_MIN;
}
