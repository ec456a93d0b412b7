/*
 * Checks the animation controllers, which hold either a constant or a sorted list of keys and
 * answer a value for any time. Values enter through SetValue, where animate mode decides between
 * making a key and changing what is there, or through the key calls of KeyframeControl. They come
 * back through GetValue, which also narrows the caller's validity interval. Parameters may keep
 * integers in a float's four bytes, so many tests compare bit patterns, because a NaN never equals
 * itself. Animate mode and the undo hold are shared host state, so the helper switches animate
 * mode off again after a write.
 */
#include "support/HostState.h"

#include <tempohost/Control.h>
#include <tempohost/Hold.h>
#include <tempohost/Interface.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// Copies the bytes without converting the number, which also avoids reading a float through a
// pointer of another type.
uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

float FromBits(uint32_t b) {
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}

class ControllerTest : public testsupport::FreshHostTest {
protected:
    static std::unique_ptr<KeyframeControl> NewFloat() {
        return std::unique_ptr<KeyframeControl>(GetKeyframeControl(NewDefaultFloatController()));
    }
    // Sets raw bytes at t through the plug-in's path, keyed or not.
    static void Set(Control& c, TimeValue t, uint32_t bits, bool animate) {
        // Animate mode belongs to the host, not to the controller; left on, it would turn a later
        // plain write into a key.
        GetHostInterface()->SetAnimateMode(animate);
        c.SetValue(t, &bits, 1, CTRL_ABSOLUTE);
        GetHostInterface()->SetAnimateMode(false);
    }
    static uint32_t Get(Control& c, TimeValue t, Interval* validOut = nullptr) {
        // A recognisable start value, so a GetValue that writes nothing does not pass by accident.
        uint32_t bits = 0xDEADBEEF;
        Interval valid = FOREVER();
        c.GetValue(t, &bits, valid, CTRL_ABSOLUTE);
        if (validOut != nullptr) {
            *validOut = valid;
        }
        return bits;
    }
    static void Key(KeyframeControl& c, TimeValue t, float v, KeyInterpolation kind) {
        // Goes straight to the key list, so neither animate mode nor the default interpolation
        // plays a part.
        c.SetKey(t, &v, kind);
    }
};

// Integer positions (100 is a denormal, -1 a NaN), a float, payload NaNs, -0.
const uint32_t kPatterns[] = {0x00000064u, 0xFFFFFFFFu, Bits(100.0f), 0x7FC00001u,
                              0x7F800001u, 0x80000000u, 0xFF800000u};

TEST_F(ControllerTest, EveryPatternSurvivesKeysEvaluationCopiesAndUndo) {
    for (const uint32_t bits : kPatterns) {
        SCOPED_TRACE(::testing::Message() << std::hex << bits);
        auto c = NewFloat();
        Set(*c, 0, bits, false);
        EXPECT_EQ(Get(*c, 12345), bits) << "constant";

        Set(*c, 320, bits, true);
        Set(*c, 640, 0x3F800000u, true);
        // The constant set before does not turn into a key of its own; the two animated writes
        // make exactly two.
        ASSERT_EQ(c->NumKeys(), 2);
        uint32_t stored = 0;
        c->GetKeyValue(0, &stored);
        EXPECT_EQ(stored, bits);
        EXPECT_EQ(Get(*c, 320), bits) << "at the key";
        EXPECT_EQ(Get(*c, -5000), bits) << "before the first key";

        // The clone is a separate object with its own owner, and it is read before the original
        // changes.
        std::unique_ptr<KeyframeControl> copy(c->Clone());
        EXPECT_EQ(Get(*copy, 320), bits) << "copy";

        // What happens between Begin and Accept forms one undo step, and Undo must return the
        // exact bits, not just an equal number.
        theHold.Begin();
        Set(*c, 320, 0x12345678u, true);
        theHold.Accept("Change");
        EXPECT_EQ(Get(*c, 320), 0x12345678u);
        ASSERT_TRUE(theHostHold.Undo());
        EXPECT_EQ(Get(*c, 320), bits) << "after undo";
        ASSERT_TRUE(theHostHold.Redo());
        EXPECT_EQ(Get(*c, 320), 0x12345678u);
    }
}

TEST_F(ControllerTest, ColorKeepsEachChannelsBytes) {
    std::unique_ptr<KeyframeControl> c(GetKeyframeControl(NewDefaultColorController()));
    ASSERT_NE(c, nullptr);
    // Three channels of four bytes each.
    EXPECT_EQ(c->ValueSize(), 12);
    const uint32_t in[3] = {0x00000064u, 0xFFFFFFFFu, Bits(0.0038910506f)};
    GetHostInterface()->SetAnimateMode(true);
    // SetValue takes a pointer to non-const data, hence the cast; the comparison below also relies
    // on the input staying as it was.
    c->SetValue(160, const_cast<uint32_t*>(in), 1, CTRL_ABSOLUTE);
    GetHostInterface()->SetAnimateMode(false);
    uint32_t out[3] = {};
    Interval valid;
    c->GetValue(160, out, valid, CTRL_ABSOLUTE);
    EXPECT_EQ(std::memcmp(in, out, 12), 0);
    std::unique_ptr<KeyframeControl> copy(c->Clone());
    uint32_t copied[3] = {};
    copy->GetKeyValue(0, copied);
    EXPECT_EQ(std::memcmp(in, copied, 12), 0);
}

TEST_F(ControllerTest, InterpolatesBetweenKeysAndHoldsOutside) {
    // Smooth segments are cubic Hermite curves. Over the first 100 ticks the end tangent is 0.15 *
    // 100 = 15, so halfway the value is 0.5 * 10 - 0.125 * 15 = 3.125. A quarter of the way it is
    // 0.15625 * 10 - 0.046875 * 15, the two terms in the table.
    struct Case {
        const char* what;
        KeyInterpolation kind;
        TimeValue t;
        float expected;
    };
    // Keys (0, 0), (100, 10), (200, 30). Smooth: flat at the ends, Catmull-Rom
    // tangent 30/200 per tick at the middle key.
    const Case cases[] = {
        {"linear middle", KeyInterpolation::Linear, 50, 5.0f},
        {"linear second segment", KeyInterpolation::Linear, 150, 20.0f},
        {"smooth middle", KeyInterpolation::Smooth, 50, 3.125f},
        {"smooth quarter", KeyInterpolation::Smooth, 25, 1.5625f - 0.703125f},
        {"constant", KeyInterpolation::Constant, 99, 0.0f},
        {"at a key", KeyInterpolation::Smooth, 100, 10.0f},
        {"before", KeyInterpolation::Smooth, -100000, 0.0f},
        {"after", KeyInterpolation::Linear, 1000000, 30.0f},
    };
    for (const Case& k : cases) {
        auto c = NewFloat();
        Key(*c, 0, 0.0f, k.kind);
        Key(*c, 100, 10.0f, k.kind);
        Key(*c, 200, 30.0f, k.kind);
        // Exact comparison works because the expected values are all exact in binary.
        EXPECT_EQ(FromBits(Get(*c, k.t)), k.expected) << k.what;
    }
}

TEST_F(ControllerTest, IntegerPatternsInterpolateAsTheirFloats) {
    // Between the positions 100 and 200 (denormals) lies the denormal 150.
    auto c = NewFloat();
    // Keys made through SetValue take this interpolation, and the midpoint below is only right for
    // a linear one.
    c->SetDefaultInterpolation(KeyInterpolation::Linear);
    Set(*c, 0, 100, true);
    Set(*c, 160, 200, true);
    // A small positive pattern n means n times the smallest denormal, so halfway between 100 and
    // 200 lies exactly 150. Flushing denormals to zero would break this.
    EXPECT_EQ(Get(*c, 80), 150u);
    // A segment touching a NaN (the position -1) holds its earlier key.
    Set(*c, 320, 0xFFFFFFFFu, true);
    // Time 200 lies between the key at 160 and the NaN at 320, where interpolating would give NaN
    // instead of the position.
    EXPECT_EQ(Get(*c, 200), 200u);
    Set(*c, 480, 0xFFFFFFFFu, true);
    EXPECT_EQ(Get(*c, 400), 0xFFFFFFFFu);
}

TEST_F(ControllerTest, OvershootPastFloatRangeBecomesInfinite) {
    auto c = NewFloat();
    Key(*c, 0, 0.0f, KeyInterpolation::Smooth);
    Key(*c, 100, FLT_MAX, KeyInterpolation::Smooth);
    Key(*c, 200, FLT_MAX, KeyInterpolation::Smooth);
    Key(*c, 300, 0.0f, KeyInterpolation::Smooth);
    // The tangents over this segment are +FLT_MAX / 2 and -FLT_MAX / 2. Halfway they add an eighth
    // of each size to FLT_MAX, giving 1.125 * FLT_MAX, which no float can hold.
    EXPECT_EQ(FromBits(Get(*c, 150)), INFINITY);
    Key(*c, 400, -FLT_MAX, KeyInterpolation::Linear);
    Key(*c, 500, FLT_MAX, KeyInterpolation::Linear);
    // The difference between the two keys is 2 * FLT_MAX, so taking it in float would overflow
    // although the midpoint is plain 0.
    EXPECT_EQ(FromBits(Get(*c, 450)), 0.0f);
}

TEST_F(ControllerTest, ValidityNarrowsToWhereTheValueHolds) {
    // Before the first and after the last key the value is flat, so the interval reaches to the
    // caller's bound. A constant segment ends one tick before the next key, at 199, and a smooth
    // one holds for a single tick.
    struct Case {
        const char* what;
        TimeValue t;
        Interval expected;
    };
    // Keys at 100 (constant segment), 200 (smooth), 300. The caller passes (-1000, 1000).
    const Case cases[] = {
        {"before the first key", 0, Interval(-1000, 100)},
        {"at the first key", 100, Interval(-1000, 100)},
        {"constant segment", 150, Interval(100, 199)},
        {"smooth segment", 250, Interval(250, 250)},
        {"at an inner key", 200, Interval(200, 200)},
        {"after the last key", 500, Interval(300, 1000)},
    };
    auto c = NewFloat();
    Key(*c, 100, 1.0f, KeyInterpolation::Constant);
    Key(*c, 200, 2.0f, KeyInterpolation::Smooth);
    Key(*c, 300, 3.0f, KeyInterpolation::Smooth);
    for (const Case& k : cases) {
        // GetValue cuts this interval down to where the value holds and does not widen it, so it
        // is set afresh for each case.
        Interval valid(-1000, 1000);
        float v;
        c->GetValue(k.t, &v, valid, CTRL_ABSOLUTE);
        EXPECT_EQ(valid, k.expected) << k.what;
    }
    auto none = NewFloat();
    Interval valid(-1000, 1000);
    float v;
    none->GetValue(5, &v, valid, CTRL_ABSOLUTE);
    EXPECT_EQ(valid, Interval(-1000, 1000)) << "no keys: valid forever";
}

TEST_F(ControllerTest, SettingOutsideAnimateModeMakesNoKeys) {
    auto c = NewFloat();
    Set(*c, 500, Bits(4.0f), false);
    // Without keys, a plain write replaces the constant, and the time passed with it has no
    // effect.
    EXPECT_EQ(c->NumKeys(), 0);
    EXPECT_EQ(Get(*c, -7), Bits(4.0f));
    EXPECT_FALSE(c->IsKeyAtTime(500, 0));

    // With keys: at a key only that key changes; elsewhere the curve moves by the difference.
    c->SetDefaultInterpolation(KeyInterpolation::Linear);
    Set(*c, 0, Bits(0.0f), true);
    Set(*c, 100, Bits(10.0f), true);
    EXPECT_TRUE(c->IsKeyAtTime(100, 0));
    Set(*c, 100, Bits(20.0f), false);
    EXPECT_EQ(Get(*c, 0), Bits(0.0f));
    EXPECT_EQ(Get(*c, 100), Bits(20.0f));
    // The line from 0 to 20 passes 10 at time 50, so writing 13 there lifts both keys by 3 and
    // adds none.
    Set(*c, 50, Bits(13.0f), false);
    EXPECT_EQ(c->NumKeys(), 2);
    EXPECT_EQ(Get(*c, 0), Bits(3.0f));
    EXPECT_EQ(Get(*c, 100), Bits(23.0f));
    EXPECT_EQ(Get(*c, 50), Bits(13.0f));
    // No finite difference to offset by: the track becomes flat at the value.
    Set(*c, 50, 0xFFFFFFFFu, false);
    EXPECT_EQ(Get(*c, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Get(*c, 100), 0xFFFFFFFFu);
}

TEST_F(ControllerTest, RelativeMethodAdds) {
    auto c = NewFloat();
    Set(*c, 0, Bits(2.0f), false);
    float v = 1.5f;
    // Adds 1.5 to the constant 2. The relative read then adds the resulting 3.5 to the 10 already
    // in out.
    c->SetValue(0, &v, 1, CTRL_RELATIVE);
    Interval valid;
    float out = 10.0f;
    c->GetValue(0, &out, valid, CTRL_RELATIVE);
    EXPECT_EQ(out, 13.5f);
}

TEST_F(ControllerTest, HostEditsKeysExactly) {
    auto c = NewFloat();
    // A signalling NaN with a payload. Handling it as a float could quiet it and change its bits,
    // so the value is passed as raw bytes.
    const uint32_t nan = 0x7FA00005u;
    EXPECT_EQ(c->SetKey(300, &nan, KeyInterpolation::Constant), 0);
    const float one = 1.0f;
    // SetKey returns the index of the key. The list is sorted by time, so the key at 100 also gets
    // index 0 and moves the one at 300 to index 1.
    EXPECT_EQ(c->SetKey(100, &one, KeyInterpolation::Linear), 0);
    ASSERT_EQ(c->NumKeys(), 2);
    EXPECT_EQ(c->GetKeyTime(0), 100);
    EXPECT_EQ(c->GetKeyTime(1), 300);
    EXPECT_EQ(c->GetKeyInterpolation(1), KeyInterpolation::Constant);
    c->SetKeyInterpolation(0, KeyInterpolation::Smooth);
    EXPECT_EQ(c->GetKeyInterpolation(0), KeyInterpolation::Smooth);
    c->DeleteKey(0);
    EXPECT_EQ(c->NumKeys(), 1);
    // The remaining key at 300 also answers for the times before it.
    EXPECT_EQ(Get(*c, 0), nan);

    const uint32_t constant = 0x00000007u;
    // Set while a key still exists; it takes effect once the last key is deleted and nothing else
    // provides a value.
    c->SetConstantValue(&constant);
    c->DeleteKey(0);
    EXPECT_EQ(Get(*c, 0), constant);

    std::unique_ptr<KeyframeControl> color(GetKeyframeControl(NewDefaultColorController()));
    // A colour holds 12 bytes per value and a float 4, so the copy is refused with false.
    EXPECT_FALSE(c->CopyFrom(*color));
    auto other = NewFloat();
    c->SetKey(5, &nan, KeyInterpolation::Linear);
    EXPECT_TRUE(other->CopyFrom(*c));
    EXPECT_EQ(other->NumKeys(), 1);
    EXPECT_EQ(Get(*other, 5), nan);
}

} // namespace
