/*
 * Checks how the filter keeps its parameters in keyframe tracks on a host node: FilterUpdate makes
 * and seeds them, and the track operations then read and write them at a tick or at a job's frame.
 * Values are compared as 32-bit words, because a position goes into a track as the integer's own
 * bytes. Some tests use real tracks, while others put a recording controller on the node to see
 * the exact arguments. The host is global state, so the fixture resets it around each test.
 */
#include "filter/TimecodeFilter.h"
#include "render/ColorEncoding.h"
#include "support/HostState.h"

#include <tempohost/Control.h>
#include <tempohost/Hold.h>
#include <tempohost/Interface.h>
#include <tempohost/TrackViewNode.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Lets floats be compared by bit pattern, which tells 0 from -0 and works for NaN; 1.0f gives
// 0x3F800000.
uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// Everything a scene would save of one track, as raw words.
struct TrackDump {
    // The constant value's channels come first, then for each key its time, its channels and its
    // interpolation. A one-channel track with one key gives 1 + 3 = 4 words, a three-channel one 3
    // + 5 = 8.
    std::vector<uint32_t> words;
    friend bool operator==(const TrackDump&, const TrackDump&) = default;
};

// The buffer holds three words, so a track may have at most three channels.
TrackDump DumpOf(Control* control) {
    KeyframeControl* c = GetKeyframeControl(control);
    TrackDump d;
    uint32_t v[3] = {};
    c->GetConstantValue(v);
    d.words.assign(v, v + c->NumChannels());
    for (int i = 0; i < c->NumKeys(); ++i) {
        c->GetKeyValue(i, v);
        d.words.push_back(uint32_t(c->GetKeyTime(i)));
        d.words.insert(d.words.end(), v, v + c->NumChannels());
        d.words.push_back(uint32_t(c->GetKeyInterpolation(i)));
    }
    return d;
}

std::vector<TrackDump> DumpAll(HostTrackViewNode* node) {
    std::vector<TrackDump> all;
    for (int i = 0; i < node->NumItems(); ++i) {
        all.push_back(DumpOf(node->GetControllerByIndex(i)));
    }
    return all;
}

// Records what the filter asks of a controller.
class RecordingControl : public Control {
public:
    // Notes the interval as the caller passed it in and leaves it unchanged. It writes four bytes,
    // so the destination must be a 32-bit value.
    void GetValue(TimeValue t, void* value, Interval& valid, int method) override {
        getTime = t;
        getValid = valid;
        getMethod = method;
        std::memcpy(value, &answer, sizeof answer);
    }
    void SetValue(TimeValue t, void* value, int commit, int method) override {
        setTime = t;
        std::memcpy(&setBits, value, sizeof setBits);
        setCommit = commit;
        setMethod = method;
    }
    BOOL IsKeyAtTime(TimeValue, DWORD) override { return FALSE; }

    // Four different bytes, so a converted or partly copied answer cannot match.
    uint32_t answer = 0x01020304u;
    TimeValue getTime = -99, setTime = -99;
    Interval getValid = NEVER();
    int getMethod = -1, setCommit = -1, setMethod = -1;
    uint32_t setBits = 0;
};

class ParameterTracksTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // At 30 frames a second a frame is 160 ticks, so the range covers frames 0 to 100. GoogleTest
    // builds the filter member before SetUp and destroys it after TearDown, so both resets run
    // while it exists.
    static void Reset() {
        testsupport::ResetHostState();
        HostInterface* main = GetHostInterface();
        main->SetFrameRate(30);
        main->SetAnimRange(Interval(0, 100 * 160));
    }
    static void Animate(bool on) { GetHostInterface()->SetAnimateMode(on); }

    TimecodeFilter filter;
};

TEST_F(ParameterTracksTest, FirstUpdateMakesTheSixTracksSeededAtTimeZero) {
    // Seeding happens at time 0 whatever the current time is.
    GetHostInterface()->SetTime(4800);
    Animate(true);
    filter.FilterUpdate();
    HostTrackViewNode* node = GetHostTrackViewNode(filter.Node());
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->NumItems(), 6);

    // 255/65535 is 1/257, about 0.0039: the seeded text colour is near black, not zero.
    const uint32_t dark = Bits(255.0f / 65535.0f);
    struct Expected {
        const char* name;
        TrackId id;
        int channels;
        std::vector<uint32_t> value;
    };
    const Expected expected[] = {
        {"X", TrackId(1, 16), 1, {0}},
        {"Y", TrackId(2, 32), 1, {0}},
        {"Text Color", TrackId(3, 48), 3, {dark, dark, dark}},
        {"Back Color", TrackId(4, 64), 3, {Bits(1.0f), Bits(1.0f), Bits(1.0f)}},
        {"Size", TrackId(5, 80), 1, {Bits(10.0f)}},
        {"Value", TrackId(6, 96), 1, {0}},
    };
    for (int i = 0; i < 6; ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_STREQ(node->GetName(i), e.name);
        EXPECT_EQ(node->GetId(i), e.id);
        KeyframeControl* c = GetKeyframeControl(node->GetControllerByIndex(i));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->NumChannels(), e.channels);
        ASSERT_EQ(c->NumKeys(), 1);
        EXPECT_EQ(c->GetKeyTime(0), 0);
        std::vector<uint32_t> got(size_t(e.channels));
        c->GetKeyValue(0, got.data());
        EXPECT_EQ(got, e.value);
    }
}

TEST_F(ParameterTracksTest, ColoursAreSeededThroughTheEightBitRoundTrip) {
    // On a 0 to 255 scale these are 127.5, 63.75 and a value above the top, so rounding and the
    // upper limit both matter.
    filter.config.textColor = Color(0.5f, 0.25f, 1.002f);
    filter.FilterUpdate();
    Color seeded;
    ASSERT_EQ(filter.GetTrackValueNow(kTrackTextColor, &seeded, 0), 1);
    const Color expected = PackedToColor(ColorToPackedRounded(filter.config.textColor));
    EXPECT_EQ(std::memcmp(&seeded, &expected, sizeof seeded), 0);
}

TEST_F(ParameterTracksTest, ASecondUpdateChangesNothing) {
    filter.FilterUpdate();
    HostTrackViewNode* node = GetHostTrackViewNode(filter.Node());
    Animate(true);
    LONG x = 42;
    // Adds a key at frame 2 (320 / 160), so the second update has more than the seeds to preserve.
    ASSERT_EQ(filter.SetTrackValueNow(kTrackX, &x, 320), 1);
    Animate(false);
    const std::vector<TrackDump> before = DumpAll(node);
    const Control* first = node->GetControllerByIndex(0);

    // The configuration now differs from the tracks, so seeding again would change the dump. The
    // pointer checks also rule out a rebuilt node or controller with equal contents.
    filter.config.posX = 7;
    filter.config.fontSize = 99.0f;
    filter.config.textColor = Color(0.3f, 0.3f, 0.3f);
    filter.FilterUpdate();
    EXPECT_EQ(filter.Node(), node);
    ASSERT_EQ(node->NumItems(), 6);
    EXPECT_EQ(node->GetControllerByIndex(0), first);
    EXPECT_EQ(DumpAll(node), before);
}

TEST_F(ParameterTracksTest, PositionBitPatternsSurviveKeyEvaluationCopyAndUndo) {
    filter.FilterUpdate();
    // Read as floats these patterns are awkward: 100 is a tiny denormal, -1 (0xFFFFFFFF) is a NaN,
    // and the last is 100.0f itself. Float arithmetic or conversion on the way could change them.
    const LONG positions[] = {100, -1, LONG(Bits(100.0f))};
    for (const LONG position : positions) {
        SCOPED_TRACE(position);
        filter.config.posX = position;
        Animate(true);
        ASSERT_EQ(filter.SetTrackValueNow(kTrackX, &filter.config.posX, 320), 1);
        Animate(false);
        // SetTrackValueNow leaves the controller it used in scratchController, so this must be
        // read before an operation on another track.
        KeyframeControl* track = GetKeyframeControl(filter.scratchController);
        ASSERT_NE(track, nullptr);
        ASSERT_TRUE(track->IsKeyAtTime(320, 0));
        uint32_t stored = 0;
        // The seed key is at 0 and this one at 320, so the last index is the key just written.
        // Later passes write to the same time.
        track->GetKeyValue(track->NumKeys() - 1, &stored);
        EXPECT_EQ(stored, uint32_t(position)) << "the track holds the integer's own bytes";

        LONG read = 0x55555555;
        ASSERT_EQ(filter.GetTrackValueNow(kTrackX, &read, 320), 1);
        EXPECT_EQ(read, position);

        std::unique_ptr<KeyframeControl> copy(track->Clone());
        LONG copied = 0;
        Interval valid;
        copy->GetValue(320, &copied, valid, 1);
        EXPECT_EQ(copied, position);

        // The write of 5 lies between Begin and Accept, so a single Undo takes it back. The old
        // position must return bit for bit, NaN pattern included.
        theHold.Begin();
        LONG other = 5;
        filter.SetTrackValueNow(kTrackX, &other, 320);
        theHold.Accept("Parameter Change");
        ASSERT_TRUE(theHostHold.Undo());
        ASSERT_EQ(filter.GetTrackValueNow(kTrackX, &read, 320), 1);
        EXPECT_EQ(read, position);
    }
    // The float 100.0 in a track gives the integer with its bit pattern, not 100.
    LONG read = 0;
    filter.GetTrackValueNow(kTrackX, &read, 320);
    EXPECT_EQ(read, 0x42C80000);
}

TEST_F(ParameterTracksTest, NowOperationsReadAtTheGivenOrTheCurrentTime) {
    filter.FilterUpdate();
    Animate(true);
    float at0 = 1.0f, at800 = 2.0f;
    filter.SetTrackValueNow(kTrackValue, &at0, 0);
    GetHostInterface()->SetTime(800);
    // A time of -1 stands for the host's current time, here 800 (frame 5), and not for tick -1.
    // The key check at the end confirms where the value landed.
    filter.SetTrackValueNow(kTrackValue, &at800, -1);
    Animate(false);
    float v = 0.0f;
    ASSERT_EQ(filter.GetTrackValueNow(kTrackValue, &v, 0), 1);
    EXPECT_EQ(v, 1.0f);
    ASSERT_EQ(filter.GetTrackValueNow(kTrackValue, &v, -1), 1);
    EXPECT_EQ(v, 2.0f);
    EXPECT_TRUE(filter.scratchController->IsKeyAtTime(800, 0));
}

TEST_F(ParameterTracksTest, OperationsPassTheirArgumentsToTheController) {
    auto* rec = new RecordingControl;
    // The recorder goes in under the X track's id without FilterUpdate, so the lookup by id finds
    // it instead of a real track.
    filter.CreateNode()->AddController(rec, "X", kTrackX, -1);
    // A range that starts below zero shows that the interval handed to the controller comes from
    // the host's animation range.
    GetHostInterface()->SetAnimRange(Interval(-160, 3200));
    GetHostInterface()->SetTime(480);

    LONG x = 0;
    filter.GetTrackValueNow(kTrackX, &x, -1);
    EXPECT_EQ(rec->getTime, 480);
    EXPECT_EQ(rec->getValid, Interval(-160, 3200));
    EXPECT_EQ(rec->getMethod, 1);
    EXPECT_EQ(uint32_t(x), rec->answer);
    EXPECT_EQ(filter.scratchController, rec);

    x = -1;
    // Tick 7 is not on a frame boundary, so a time rounded to a frame would be noticed.
    filter.SetTrackValueNow(kTrackX, &x, 7);
    EXPECT_EQ(rec->setTime, 7);
    EXPECT_EQ(rec->setBits, 0xFFFFFFFFu);
    EXPECT_EQ(rec->setCommit, 1);
    EXPECT_EQ(rec->setMethod, 1);
}

TEST_F(ParameterTracksTest, AtFrameReadsAtTheJobsFrameWithTheJobsInterval) {
    auto* rec = new RecordingControl;
    filter.CreateNode()->AddController(rec, "Size", kTrackSize, -1);
    struct Case {
        int fps;
        ImageFilterInfo job;
        TimeValue time;
        Interval interval;
    };
    // The tick is (first + third job number) times the ticks per frame: (100 + 5) * 160 = 16800.
    // At 24 frames a second a frame is 200 ticks, so (-10 + 3) * 200 = -1400. The interval runs
    // from the first number to the second, without the third added.
    const Case cases[] = {
        {30, {100, 200, 5}, 160 * 105, Interval(160 * 100, 160 * 200)},
        {24, {-10, 10, 3}, 200 * -7, Interval(200 * -10, 200 * 10)},
        // Past the signed 32-bit range the ticks wrap.
        {30,
         {20000000, 2147483647, 1},
         TimeValue(uint32_t(160) * 20000001u),
         Interval(TimeValue(uint32_t(160) * 20000000u), -160)},
        {30, {2147483647, 2147483647, 1}, 0, Interval(-160, -160)}, // 2^31 x 160 wraps to 0
    };
    for (const Case& k : cases) {
        GetHostInterface()->SetFrameRate(k.fps);
        ImageFilterInfo job = k.job;
        filter.SetFilterInfo(&job);
        float size = 0.0f;
        ASSERT_EQ(filter.GetTrackValueAtFrame(kTrackSize, &size), 1);
        EXPECT_EQ(rec->getTime, k.time);
        EXPECT_EQ(rec->getValid, k.interval);
        EXPECT_EQ(rec->getMethod, 1);
    }
}

TEST_F(ParameterTracksTest, MissingNodeOrTrackReturnsZeroAndLeavesTheDestination) {
    // With a job set, the at-frame read can return 0 only for want of a node or track.
    ImageFilterInfo job{0, 10, 0};
    filter.SetFilterInfo(&job);
    for (int withNode = 0; withNode < 2; ++withNode) {
        SCOPED_TRACE(withNode ? "node without tracks" : "no node");
        if (withNode) {
            filter.CreateNode();
        }
        LONG x = 1234;
        // A non-null placeholder, never to be dereferenced: finding null afterwards proves that
        // the failed call cleared the pointer.
        filter.scratchController = reinterpret_cast<Control*>(&x);
        EXPECT_EQ(filter.GetTrackValueNow(kTrackX, &x, -1), 0);
        EXPECT_EQ(filter.scratchController, nullptr);
        EXPECT_EQ(filter.GetTrackValueAtFrame(kTrackX, &x), 0);
        EXPECT_EQ(filter.SetTrackValueNow(kTrackX, &x, -1), 0);
        EXPECT_EQ(x, 1234);
        EXPECT_EQ(filter.scratchController, nullptr);
    }
    // The failed reads and writes must not have added tracks to the node.
    EXPECT_EQ(GetHostTrackViewNode(filter.Node())->NumItems(), 0);
}

TEST_F(ParameterTracksTest, AtFrameWithoutAJobRecordReadsNothing) {
    // The tracks exist here, so the missing job is the sole reason for the 0. The X track was
    // seeded with 0, so 77 also shows that nothing was copied.
    filter.FilterUpdate();
    LONG x = 77;
    EXPECT_EQ(filter.GetTrackValueAtFrame(kTrackX, &x), 0);
    EXPECT_EQ(x, 77);
}

TEST_F(ParameterTracksTest, AddParameterTrackRefusesUnknownKinds) {
    filter.CreateNode();
    float v = 1.0f;
    // Kind 2 is refused before an item is added. The same id is accepted below with kFloatTrack,
    // so the kind was the cause and not the id.
    EXPECT_EQ(filter.AddParameterTrack(TrackId(9, 9), &v, "Odd", 2), 0);
    EXPECT_EQ(filter.scratchController, nullptr);
    EXPECT_EQ(filter.Node()->FindItem(TrackId(9, 9)), -1);
    EXPECT_EQ(filter.AddParameterTrack(TrackId(9, 9), &v, "Ok", kFloatTrack), 1);
    EXPECT_EQ(filter.Node()->GetController(TrackId(9, 9)), filter.scratchController);
    // Without a node nothing is made.
    TimecodeFilter bare;
    EXPECT_EQ(bare.AddParameterTrack(kTrackX, &v, "X", kFloatTrack), 0);
    EXPECT_EQ(bare.Node(), nullptr);
}

} // namespace
