// What the host knows of the plug-in it loads: the class it asks for, the
// record it hands over and the tracks it keys.
#pragma once

#include "filter/TimecodeConfig.h"
#include "host/ClassDesc.h"
#include "host/TrackId.h"

namespace stamphost {

inline constexpr ClassId kTimecodeClassId{0x2E3E2CEF, 0x25DE73BB};

inline constexpr TrackId kTrackX{1, 16};
inline constexpr TrackId kTrackY{2, 32};
inline constexpr TrackId kTrackTextColor{3, 48};
inline constexpr TrackId kTrackBackColor{4, 64};
inline constexpr TrackId kTrackSize{5, 80};
inline constexpr TrackId kTrackValue{6, 96};

} // namespace stamphost
