// The job record the host hands a filter before each frame.
#pragma once

#include <cstdint>

struct ImageFilterInfo {
    // The three frame numbers lie next to each other in this order.
    int32_t jobFirstFrame = 0;
    int32_t jobLastFrame = 0;
    int32_t jobFrameIndex = 0; // the frame being processed, counted from jobFirstFrame
};
