#include "filter/TimecodeFilter.h"

// Placeholder until the animated parameter tracks land.
void TimecodeFilter::FilterUpdate() {}
int TimecodeFilter::AddParameterTrack(TrackId, const void*, const char*, int) {
    scratchController = NULL;
    return 0;
}
int TimecodeFilter::GetTrackValueNow(TrackId, void*, int) {
    scratchController = NULL;
    return 0;
}
int TimecodeFilter::SetTrackValueNow(TrackId, const void*, int) {
    scratchController = NULL;
    return 0;
}
int TimecodeFilter::GetTrackValueAtFrame(TrackId, void*) {
    scratchController = NULL;
    return 0;
}
