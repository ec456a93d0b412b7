// The host's track view node: a filter's animated parameters as named tracks.
#pragma once

#include <windows.h>

#include "host/Interval.h"
#include "host/TrackId.h"

class Control;

// What TVNodeNotify::NotifyNodeChanged is told happened.
enum TrackChange : DWORD {
    TRACK_CHANGE_VALUE = 1, // a controller's keys or value changed (undo and redo included)
    TRACK_CHANGE_ADDED = 2, // a track was added
};

// Told whenever anything under a node changes. The node calls every registered
// object on the thread that made the change, before the change returns.
class TVNodeNotify {
public:
    virtual ~TVNodeNotify() = default;
    // changeStart .. changeEnd: the times whose values may have changed;
    // reason: a TrackChange; idFirst, idSecond: the TrackId of the track concerned.
    // The result is not used. The object may unregister itself, or others,
    // while it is called.
    virtual int NotifyNodeChanged(TimeValue changeStart, TimeValue changeEnd, DWORD reason,
                                  DWORD idFirst, DWORD idSecond) = 0;
};

class ITrackViewNode {
public:
    virtual ~ITrackViewNode() = default;

    // Index of the track with this id, or -1.
    virtual int FindItem(TrackId id) = 0;
    // Controller of the track with this id, or null.
    virtual Control* GetController(TrackId id) = 0;
    // Adds a track at position pos (-1 or any position past the end: append).
    // The node owns the controller from then on, and deletes it with itself.
    // A second track with an id already present is refused: the controller is
    // deleted and nothing is added.
    virtual void AddController(Control* c, const char* name, TrackId id, int pos = -1) = 0;
    // Registering twice is registering once; unregistering an unknown object does nothing.
    virtual void RegisterTVNodeNotify(TVNodeNotify* notify) = 0;
    virtual void UnRegisterTVNodeNotify(TVNodeNotify* notify) = 0;
};
