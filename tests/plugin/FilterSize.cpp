// The filter's size, from a unit that calls none of its inline operations:
// those belong inside TEMPOMARK.FLT, not in the test program.
#include "filter/TimecodeFilter.h"

#include <cstddef>

extern const std::size_t timecodeFilterSize = sizeof(TimecodeFilter);
