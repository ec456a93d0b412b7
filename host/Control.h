// The host's animation controllers.
//
// A plug-in sees only Control: a value at a time, set a value at a time, and
// whether a key stands at a time. A float controller reads and writes one
// float at the value pointer, a colour controller one Color (three floats).
// Values move as bytes (memcpy), never through float operations, so whatever
// four bytes go in come back out: the position tracks keep integer bit
// patterns (denormals, NaNs) in float controllers.
#pragma once

#include <windows.h>

#include "host/Interval.h"

// The method argument of GetValue and SetValue.
enum GetSetMethod {
    CTRL_RELATIVE = 0, // GetValue adds to the value at the pointer; SetValue adds to the track
    CTRL_ABSOLUTE = 1, // the value at the pointer is the value itself
};

class Control {
public:
    virtual ~Control() = default;

    // Writes the value at t and narrows valid to the times over which that
    // value holds.
    virtual void GetValue(TimeValue t, void* value, Interval& valid,
                          int method = CTRL_ABSOLUTE) = 0;
    // Every set is final: commit is accepted for callers that pass it and has
    // no further effect here.
    virtual void SetValue(TimeValue t, void* value, int commit = 1, int method = CTRL_ABSOLUTE) = 0;
    // Whether a key stands at exactly t. There is one kind of key, so flags
    // select nothing.
    virtual BOOL IsKeyAtTime(TimeValue t, DWORD flags) = 0;
};

Control* NewDefaultFloatController();
Control* NewDefaultColorController();
