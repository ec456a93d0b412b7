#include "filter/TimecodeFilter.h"

#include "host/Control.h"
#include "host/Interface.h"
#include "host/TrackViewNode.h"
#include "render/ColorEncoding.h"

#include <string.h>

namespace {

// Times wrap as the host's signed 32-bit ticks do; unsigned arithmetic keeps
// the wrap defined.
TimeValue TicksTimes(int ticksPerFrame, DWORD frames) {
    return TimeValue(DWORD(ticksPerFrame) * frames);
}

// Cut to 8 bits a channel, then spread back over 16.
Color Quantised(Color c) {
    return PackedToColor(ColorToPackedRounded(c));
}

// The controller of a track, or null when the filter has no node or the node
// no such track.
Control* FindController(ImageFilter& filter, TrackId id) {
    ITrackViewNode* trackNode = filter.Node();
    return trackNode != NULL ? trackNode->GetController(id) : NULL;
}

} // namespace

void TimecodeFilter::FilterUpdate() {
    if (CreateNode() == NULL) {
        return;
    }
    // Each track starts from its record field as it stands; the colours cut
    // to 8 bits a channel first.
    const BYTE* record = reinterpret_cast<const BYTE*>(&config);
    for (const TimecodeTrack& track : kTimecodeTracks) {
        const void* initial = record + track.recordOffset;
        Color seed;
        if (track.kind == kColorTrack) {
            memcpy(&seed, initial, sizeof(seed));
            seed = Quantised(seed);
            initial = &seed;
        }
        AddParameterTrack(track.id, initial, track.name, track.kind);
    }
}

int TimecodeFilter::AddParameterTrack(TrackId id, const void* initial, const char* name, int kind) {
    scratchController = NULL;
    ITrackViewNode* trackNode = Node();
    if (trackNode == NULL) {
        return 0;
    }
    // An existing track is the authority: its keys stay as they are.
    if (trackNode->FindItem(id) != -1) {
        return 1;
    }
    if (kind == kColorTrack) {
        scratchController = NewDefaultColorController();
    } else if (kind == kFloatTrack) {
        scratchController = NewDefaultFloatController();
    }
    if (scratchController == NULL) {
        return 0;
    }
    // The controller only reads through the pointer.
    scratchController->SetValue(0, const_cast<void*>(initial), 1, 1);
    trackNode->AddController(scratchController, name, id, -1);
    return 1;
}

int TimecodeFilter::GetTrackValueNow(TrackId id, void* value, int time) {
    scratchController = FindController(*this, id);
    if (scratchController == NULL) {
        return 0;
    }
    Interval valid = Max()->GetAnimRange();
    if (time < 0) {
        time = Max()->GetTime();
    }
    scratchController->GetValue(time, value, valid, 1);
    return 1;
}

int TimecodeFilter::SetTrackValueNow(TrackId id, const void* value, int time) {
    scratchController = FindController(*this, id);
    if (scratchController == NULL) {
        return 0;
    }
    if (time < 0) {
        time = Max()->GetTime();
    }
    scratchController->SetValue(time, const_cast<void*>(value), 1, 1);
    return 1;
}

int TimecodeFilter::GetTrackValueAtFrame(TrackId id, void* value) {
    scratchController = FindController(*this, id);
    if (scratchController == NULL) {
        return 0;
    }
    // Without a job record there is no frame to read at.
    if (ifi == NULL) {
        return 0;
    }
    const int ticks = GetTicksPerFrame();
    Interval job(TicksTimes(ticks, DWORD(ifi->jobFirstFrame)),
                 TicksTimes(ticks, DWORD(ifi->jobLastFrame)));
    const TimeValue at = TicksTimes(ticks, DWORD(ifi->jobFirstFrame) + DWORD(ifi->jobFrameIndex));
    scratchController->GetValue(at, value, job, 1);
    return 1;
}
