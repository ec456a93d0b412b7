// The host's side of the animation controllers (host/Control.h): every
// controller is a KeyframeControl, which lays its keys open for saving,
// loading and copying scenes.
#pragma once

#include "host/Control.h"

// How the curve runs from a key to the next one; the kind of the earlier key
// rules the segment.
enum class KeyInterpolation : int {
    // Cubic Hermite with Catmull-Rom tangents over the unevenly spaced keys;
    // the first and last keys get flat tangents, so the curve eases into the
    // held values outside the keys.
    Smooth = 0,
    Linear = 1,
    // The earlier key's value, up to the instant of the next key.
    Constant = 2,
};

class KeyframeControl;

// Told of every change to a controller's keys or value, undo and redo included.
class ControlListener {
public:
    virtual ~ControlListener() = default;
    virtual void ControlChanged(KeyframeControl& control, Interval changed) = 0;
};

// A keyed controller of one (float) or three (Color) channels.
//
// Evaluation:
// - no keys: the controller's constant value, valid forever;
// - at or before the first key: the first key's value, valid up to it; at or
//   after the last key: the last key's value, valid from it on;
// - between two keys: the earlier key's value at its own instant; otherwise the
//   interpolation of the floats, valid at that instant only (a constant segment:
//   the earlier key's value, valid until just before the next key).
//   A segment whose end keys hold the same bytes and whose curve is flat gives
//   those bytes, and a segment touching a NaN or an infinity holds the earlier
//   key's bytes, since there is nothing to interpolate; a non-finite neighbour
//   gives its key a flat tangent.
// Exact results (at a key, outside the keys, no keys, constant segments) are
// the stored bytes. Interpolated results are computed in double and rounded to
// float; a result beyond float range becomes an infinity.
//
// SetValue(t, v):
// - in the host's animate mode: the key at t takes v, or a new key is made at
//   t with the controller's default interpolation;
// - otherwise, with no keys: the constant value becomes v;
// - otherwise, with a key at t: that key takes v (no other key moves);
// - otherwise: every key is offset by v minus the value at t, so the curve
//   keeps its shape and passes through v at t; where that difference is not a
//   finite number (a NaN or an infinity on either side), every key takes v.
// Every change while theHold is holding puts one restore object there (once per
// controller in each open level), and tells the listener.
class KeyframeControl : public Control {
public:
    ~KeyframeControl() override;

    // 1 (float) or 3 (Color); key values are 4 bytes a channel.
    virtual int NumChannels() const = 0;
    int ValueSize() const { return 4 * NumChannels(); }

    virtual int NumKeys() const = 0;
    // Keys are in time order, one a time. An index outside 0 .. NumKeys()-1
    // throws std::out_of_range: check NumKeys() first.
    virtual TimeValue GetKeyTime(int index) const = 0;
    // Copies ValueSize() bytes of the key's value.
    virtual void GetKeyValue(int index, void* bytes) const = 0;
    virtual KeyInterpolation GetKeyInterpolation(int index) const = 0;
    virtual void SetKeyInterpolation(int index, KeyInterpolation kind) = 0;
    // Makes or replaces the key at t with exactly these bytes; returns its index.
    virtual int SetKey(TimeValue t, const void* bytes, KeyInterpolation kind) = 0;
    virtual void DeleteKey(int index) = 0;

    // The value the controller holds while it has no keys (ValueSize() bytes).
    virtual void GetConstantValue(void* bytes) const = 0;
    virtual void SetConstantValue(const void* bytes) = 0;
    // The interpolation of keys made by SetValue.
    virtual KeyInterpolation GetDefaultInterpolation() const = 0;
    virtual void SetDefaultInterpolation(KeyInterpolation kind) = 0;

    // A new controller with the same keys, values and interpolations, bit for
    // bit; it has no listener.
    virtual KeyframeControl* Clone() const = 0;
    // Takes over another controller's keys and values (same channel count);
    // returns false, changing nothing, when the counts differ.
    virtual bool CopyFrom(const KeyframeControl& other) = 0;

    void SetListener(ControlListener* l) { listener = l; }
    ControlListener* GetListener() const { return listener; }

protected:
    void Changed(Interval changed);

private:
    ControlListener* listener = nullptr;
};

// The keyed controller behind a Control, or null for any other controller.
KeyframeControl* GetKeyframeControl(Control* control);
