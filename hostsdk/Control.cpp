/*
 * Keyframe controllers with one or three float channels, evaluated at a given time and undoable
 * through the host's hold. GetValue runs Evaluate, which picks the constant, an end key or the
 * segment between two keys; Interpolate then works out a segment channel by channel. Setters edit
 * through Mutate, which saves the state for undo when needed, makes the change and tells the
 * listener. Undo and redo put whole states back with Replace, which records nothing. Keys stay
 * sorted with no two at the same time, and the searches and divisions rely on that.
 */
#include <tempohost/Control.h>
#include <tempohost/Hold.h>
#include <tempohost/Interface.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

// Restore objects keep a plain pointer to their controller, so the hold is told to discard them by
// the same address that Owner returns.
KeyframeControl::~KeyframeControl() {
    theHostHold.Discard(this);
}

void KeyframeControl::Changed(Interval changed) {
    if (listener != nullptr) {
        listener->ControlChanged(*this, changed);
    }
}

KeyframeControl* GetKeyframeControl(Control* control) {
    return dynamic_cast<KeyframeControl*>(control);
}

namespace {

float BitsToFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

uint32_t FloatToBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// An exponent of all ones marks infinity or NaN, whatever the sign and fraction bits are.
bool IsFiniteBits(uint32_t bits) {
    return (bits & 0x7F800000u) != 0x7F800000u;
}

// Rounds to float as IEEE does, spelling out what the language leaves open:
// NaN stays NaN, and anything at or past the midpoint above FLT_MAX is infinite.
float NarrowToFloat(double d) {
    if (d != d) {
        return std::numeric_limits<float>::quiet_NaN();
    }
    // Floats just below FLT_MAX are 2^104 apart, so half a step above it is 2^103. A double holds
    // this sum exactly, and a tie here rounds to infinity.
    const double overflow = double(FLT_MAX) + 0x1p103;
    if (d >= overflow) {
        return std::numeric_limits<float>::infinity();
    }
    if (d <= -overflow) {
        return -std::numeric_limits<float>::infinity();
    }
    return float(d);
}

// Everything undo has to bring back. Values are kept as raw float bits, so NaN payloads and the
// sign of zero survive copying, and comparing values compares bits.
template <int N> struct ControllerState {
    using Value = std::array<uint32_t, N>;
    struct Key {
        TimeValue time;
        Value value;
        KeyInterpolation kind;
    };
    std::vector<Key> keys;
    Value constant{};
    KeyInterpolation defaultKind = KeyInterpolation::Smooth;
};

template <int N> class KeyedController;

template <int N> class ControllerRestore : public OwnedRestoreObj {
public:
    ControllerRestore(KeyedController<N>* c, const ControllerState<N>& s) : ctl(c), before(s) {}
    // The state at undo time is captured here, so Redo depends on Restore having run first.
    void Restore(int) override {
        after = ctl->state;
        ctl->Replace(before);
    }
    void Redo() override { ctl->Replace(after); }
    const void* Owner() const override { return static_cast<const KeyframeControl*>(ctl); }

private:
    KeyedController<N>* ctl;
    ControllerState<N> before, after;
};

template <int N> class KeyedController final : public KeyframeControl {
public:
    using State = ControllerState<N>;
    using Value = typename State::Value;
    using Key = typename State::Key;

    void GetValue(TimeValue t, void* value, Interval& valid, int method) override {
        Interval v = valid;
        const Value result = Evaluate(t, v);
        valid = v;
        // Relative reads add the result to what the caller's buffer already holds, so the buffer
        // must be filled in beforehand.
        if (method == CTRL_RELATIVE) {
            Value base;
            std::memcpy(base.data(), value, sizeof base);
            std::memcpy(value, Sum(base, result).data(), sizeof result);
            return;
        }
        std::memcpy(value, result.data(), sizeof result);
    }

    void SetValue(TimeValue t, void* value, int, int method) override {
        Value v;
        std::memcpy(v.data(), value, sizeof v);
        Interval ignored;
        if (method == CTRL_RELATIVE) {
            v = Sum(Evaluate(t, ignored), v);
        }
        // Animate mode puts a key at t; if one is already there, its interpolation is replaced by
        // the default kind along with its value.
        if (GetHostInterface()->IsAnimateMode()) {
            Mutate([&](State& s) { PutKey(s, t, v, s.defaultKind); });
            return;
        }
        if (state.keys.empty()) {
            Mutate([&](State& s) { s.constant = v; });
            return;
        }
        // An existing key at t takes the new value and keeps its interpolation; the other keys
        // stay put.
        const auto at = Find(state.keys, t);
        if (at != state.keys.end() && at->time == t) {
            const size_t index = size_t(at - state.keys.begin());
            Mutate([&](State& s) { s.keys[index].value = v; });
            return;
        }
        // Between or beyond keys, the whole curve shifts so that it passes through v at t. With
        // linear keys of 1 at time 10 and 3 at time 20, setting 5 at 15 finds 2 there, so the keys
        // become 4 and 6.
        const Value now = Evaluate(t, ignored);
        Mutate([&](State& s) {
            for (int c = 0; c < N; ++c) {
                // A bit comparison: a channel already holding the same NaN is left alone.
                if (now[c] == v[c]) {
                    continue;
                }
                const double diff = double(BitsToFloat(v[c])) - double(BitsToFloat(now[c]));
                const bool finite = IsFiniteBits(v[c]) && IsFiniteBits(now[c]);
                for (Key& k : s.keys) {
                    // No finite offset exists to or from infinity or NaN, so the channel is set to
                    // v in all keys. With a finite offset, keys that are not finite keep their
                    // value.
                    if (!finite) {
                        k.value[c] = v[c];
                    } else if (IsFiniteBits(k.value[c])) {
                        const double moved = double(BitsToFloat(k.value[c])) + diff;
                        k.value[c] = FloatToBits(NarrowToFloat(moved));
                    }
                }
            }
        });
    }

    BOOL IsKeyAtTime(TimeValue t, DWORD) override {
        const auto at = Find(state.keys, t);
        return at != state.keys.end() && at->time == t;
    }

    int NumChannels() const override { return N; }
    int NumKeys() const override { return int(state.keys.size()); }
    TimeValue GetKeyTime(int index) const override { return state.keys.at(size_t(index)).time; }
    void GetKeyValue(int index, void* bytes) const override {
        std::memcpy(bytes, state.keys.at(size_t(index)).value.data(), sizeof(Value));
    }
    KeyInterpolation GetKeyInterpolation(int index) const override {
        return state.keys.at(size_t(index)).kind;
    }
    // The at() call throws on a bad index before Mutate can record or change anything.
    void SetKeyInterpolation(int index, KeyInterpolation kind) override {
        (void)state.keys.at(size_t(index));
        Mutate([&](State& s) { s.keys[size_t(index)].kind = kind; });
    }
    int SetKey(TimeValue t, const void* bytes, KeyInterpolation kind) override {
        Value v;
        std::memcpy(v.data(), bytes, sizeof v);
        int index = 0;
        Mutate([&](State& s) { index = PutKey(s, t, v, kind); });
        return index;
    }
    void DeleteKey(int index) override {
        (void)state.keys.at(size_t(index));
        Mutate([&](State& s) { s.keys.erase(s.keys.begin() + index); });
    }
    void GetConstantValue(void* bytes) const override {
        std::memcpy(bytes, state.constant.data(), sizeof(Value));
    }
    void SetConstantValue(const void* bytes) override {
        Value v;
        std::memcpy(v.data(), bytes, sizeof v);
        Mutate([&](State& s) { s.constant = v; });
    }
    KeyInterpolation GetDefaultInterpolation() const override { return state.defaultKind; }
    void SetDefaultInterpolation(KeyInterpolation kind) override {
        Mutate([&](State& s) { s.defaultKind = kind; });
    }

    // Copies the state but not recordedLevel, so the clone records its own undo state at its first
    // change.
    KeyframeControl* Clone() const override {
        auto* copy = new KeyedController<N>();
        copy->state = state;
        return copy;
    }
    // Fails without changes when the other controller has a different channel count. Copying from
    // itself succeeds with no undo record and no notice.
    bool CopyFrom(const KeyframeControl& other) override {
        const auto* same = dynamic_cast<const KeyedController<N>*>(&other);
        if (same == nullptr) {
            return false;
        }
        if (same != this) {
            const State copied = same->state;
            Mutate([&](State& s) { s = copied; });
        }
        return true;
    }

private:
    friend class ControllerRestore<N>;

    static typename std::vector<Key>::const_iterator Find(const std::vector<Key>& keys,
                                                          TimeValue t) {
        return std::lower_bound(keys.begin(), keys.end(), t,
                                [](const Key& k, TimeValue time) { return k.time < time; });
    }

    // Keeps keys sorted and their times unique: a key at t is overwritten, otherwise the new one
    // goes before the first later key. The index returned is the key's place after the edit.
    static int PutKey(State& s, TimeValue t, const Value& v, KeyInterpolation kind) {
        const auto at = Find(s.keys, t);
        const auto index = at - s.keys.cbegin();
        if (at != s.keys.end() && at->time == t) {
            s.keys[size_t(index)].value = v;
            s.keys[size_t(index)].kind = kind;
        } else {
            s.keys.insert(s.keys.begin() + index, Key{t, v, kind});
        }
        return int(index);
    }

    static Value Sum(const Value& a, const Value& b) {
        Value r;
        for (int c = 0; c < N; ++c) {
            r[c] =
                FloatToBits(NarrowToFloat(double(BitsToFloat(a[c])) + double(BitsToFloat(b[c]))));
        }
        return r;
    }

    // Intersects with the caller's interval, so a validity already narrowed elsewhere is not
    // widened.
    static void Narrow(Interval& valid, TimeValue start, TimeValue end) {
        valid.Set(std::max(valid.Start(), start), std::min(valid.End(), end));
    }

    // Value per tick of the curve at key i for one channel: Catmull-Rom inside,
    // flat at the ends and beside a non-finite neighbour.
    double Tangent(size_t i, int c) const {
        const std::vector<Key>& keys = state.keys;
        if (i == 0 || i + 1 >= keys.size()) {
            return 0.0;
        }
        const uint32_t before = keys[i - 1].value[c], after = keys[i + 1].value[c];
        if (!IsFiniteBits(before) || !IsFiniteBits(after)) {
            return 0.0;
        }
        return (double(BitsToFloat(after)) - double(BitsToFloat(before))) /
               (double(keys[i + 1].time) - double(keys[i - 1].time));
    }

    // Needs a key after i. The earlier key's kind governs the segment, and a channel with a
    // non-finite end holds the earlier value while other channels still interpolate.
    uint32_t Interpolate(size_t i, int c, TimeValue t) const {
        const Key& k0 = state.keys[i];
        const Key& k1 = state.keys[i + 1];
        const uint32_t b0 = k0.value[c], b1 = k1.value[c];
        if (k0.kind == KeyInterpolation::Constant || !IsFiniteBits(b0) || !IsFiniteBits(b1)) {
            return b0;
        }
        const double a = BitsToFloat(b0), b = BitsToFloat(b1);
        const double span = double(k1.time) - double(k0.time);
        const double u = (double(t) - double(k0.time)) / span;
        if (k0.kind == KeyInterpolation::Linear) {
            // Returning the bits keeps a flat segment exact; -0.0 plus a zero step would come out
            // as +0.0.
            if (b0 == b1) {
                return b0;
            }
            return FloatToBits(NarrowToFloat(a + (b - a) * u));
        }
        // Tangents are per tick, while the Hermite weights expect them per whole segment.
        const double m0 = Tangent(i, c) * span, m1 = Tangent(i + 1, c) * span;
        if (b0 == b1 && m0 == 0.0 && m1 == 0.0) {
            return b0;
        }
        const double u2 = u * u, u3 = u2 * u;
        // Cubic Hermite weights. Halfway between 5 at time 10 and 6 at time 30, with a start
        // tangent of 4 and an end tangent of 0, the result is 2.5 + 0.5 + 3 + 0 = 6.
        const double h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u;
        const double h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
        return FloatToBits(NarrowToFloat(h00 * a + h10 * m0 + h01 * b + h11 * m1));
    }

    // Without keys the constant holds everywhere, so valid is left as it came.
    Value Evaluate(TimeValue t, Interval& valid) const {
        const std::vector<Key>& keys = state.keys;
        if (keys.empty()) {
            return state.constant;
        }
        if (t <= keys.front().time) {
            Narrow(valid, TIME_NegInfinity, keys.front().time);
            return keys.front().value;
        }
        if (t >= keys.back().time) {
            Narrow(valid, keys.back().time, TIME_PosInfinity);
            return keys.back().value;
        }
        // keys.front().time < t < keys.back().time: t lies in segment i.
        const auto next =
            std::upper_bound(keys.begin(), keys.end(), t,
                             [](TimeValue time, const Key& k) { return time < k.time; });
        // upper_bound finds the first key after t. With keys at 0, 10 and 30, t = 10 finds index 2
        // and gives segment 1, so a time on a key belongs to the segment it starts.
        const size_t i = size_t(next - keys.begin()) - 1;
        if (keys[i].kind == KeyInterpolation::Constant) {
            // The held value ends one tick before the next key: keys at 10 and 30 give 10 to 29.
            Narrow(valid, keys[i].time, keys[i + 1].time - 1);
            return keys[i].value;
        }
        Narrow(valid, t, t);
        // On a key the stored bits are returned as they are, with no rounding from the curve.
        if (keys[i].time == t) {
            return keys[i].value;
        }
        Value r;
        for (int c = 0; c < N; ++c) {
            r[c] = Interpolate(i, c, t);
        }
        return r;
    }

    // Bypasses Mutate, so undoing or redoing does not create a new restore object.
    void Replace(const State& s) {
        state = s;
        Changed(FOREVER());
    }

    // One restore object per controller in each open level holds the state
    // from before the level's first change; later changes add nothing to it.
    template <typename F> void Mutate(F&& change) {
        // The snapshot must be taken before the change runs, or undo would bring back the edited
        // state. Outside a hold the change goes ahead unrecorded.
        if (theHostHold.Holding() && recordedLevel != theHostHold.LevelSerial()) {
            theHostHold.Put(new ControllerRestore<N>(this, state));
            recordedLevel = theHostHold.LevelSerial();
        }
        change(state);
        Changed(FOREVER());
    }

    State state;
    unsigned long long recordedLevel = 0;
};

} // namespace

// One channel means callers' value buffers are 4 bytes; the colour controller below reads and
// writes 12.
Control* NewDefaultFloatController() {
    return new KeyedController<1>();
}
Control* NewDefaultColorController() {
    return new KeyedController<3>();
}
