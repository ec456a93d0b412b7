/*
 * Checks the host's track view node, which keeps controllers as ordered tracks under two-part ids
 * and tells registered notifiers about changes. Each test gets a fresh host and node, adds
 * controllers, then edits them directly or through the hold that provides undo. A recording
 * notifier collects the calls, and the tests mostly compare how many arrived after each step, so
 * the order of edits matters.
 */
#include "host/Interface.h"
#include "support/HostState.h"

#include <tempohost/Control.h>
#include <tempohost/Hold.h>
#include <tempohost/TrackViewNode.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// One recorded notification; the defaulted comparison checks all five fields at once.
struct Call {
    TimeValue start, end;
    DWORD reason, first, second;
    friend bool operator==(const Call&, const Call&) = default;
};

class RecordingNotify : public TVNodeNotify {
public:
    int NotifyNodeChanged(TimeValue start, TimeValue end, DWORD reason, DWORD first,
                          DWORD second) override {
        calls.push_back({start, end, reason, first, second});
        // Leaves from inside the callback, while the node is still going through its notifiers.
        if (node != nullptr) {
            node->UnRegisterTVNodeNotify(this);
        }
        return 1;
    }
    std::vector<Call> calls;
    ITrackViewNode* node = nullptr; // set: unregister at the first call
};

class TrackViewNodeTest : public testsupport::FreshHostTest {
protected:
    std::unique_ptr<HostTrackViewNode> node{CreateITrackViewNode()};
};

TEST_F(TrackViewNodeTest, TracksByIdNameAndPosition) {
    EXPECT_EQ(node->FindItem(TrackId(1, 16)), -1);
    EXPECT_EQ(node->GetController(TrackId(1, 16)), nullptr);
    Control* a = NewDefaultFloatController();
    Control* b = NewDefaultColorController();
    Control* c = NewDefaultFloatController();
    // Position -1 appends, 0 inserts at the front and 99, past the end, appends too, which gives
    // B, A, C.
    node->AddController(a, "A", TrackId(1, 16), -1);
    node->AddController(b, "B", TrackId(2, 32), 0);
    node->AddController(c, "C", TrackId(3, 48), 99);
    // A second track under an id already present is refused.
    node->AddController(NewDefaultFloatController(), "dup", TrackId(1, 16), -1);

    ASSERT_EQ(node->NumItems(), 3);
    const char* names[] = {"B", "A", "C"};
    const TrackId ids[] = {TrackId(2, 32), TrackId(1, 16), TrackId(3, 48)};
    const Control* controls[] = {b, a, c};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(node->GetName(i), names[i]);
        EXPECT_EQ(node->GetId(i), ids[i]);
        EXPECT_EQ(node->GetControllerByIndex(i), controls[i]);
        EXPECT_EQ(node->FindItem(ids[i]), i);
        EXPECT_EQ(node->GetController(ids[i]), controls[i]);
    }
    // The two halves of an id are not interchangeable: (16, 1) is not (1, 16).
    EXPECT_EQ(node->FindItem(TrackId(16, 1)), -1);
    // Positions outside the list, on either side, answer null.
    EXPECT_EQ(node->GetName(3), nullptr);
    EXPECT_EQ(node->GetControllerByIndex(-1), nullptr);
}

TEST_F(TrackViewNodeTest, NotifiesOnEveryChangeIncludingUndoAndRedo) {
    RecordingNotify n;
    node->RegisterTVNodeNotify(&n);
    node->RegisterTVNodeNotify(&n);
    node->AddController(NewDefaultFloatController(), "X", TrackId(1, 16), -1);
    ASSERT_EQ(n.calls.size(), 1u) << "registered twice, called once";
    EXPECT_EQ(n.calls[0].reason, DWORD(TRACK_CHANGE_ADDED));

    Control* x = node->GetController(TrackId(1, 16));
    float v = 3.0f;
    theHold.Begin();
    x->SetValue(0, &v, 1, CTRL_ABSOLUTE);
    theHold.Accept("Parameter Change");
    ASSERT_EQ(n.calls.size(), 2u);
    // A value change covers all of time, and the last two fields are the halves of the track's id,
    // so a notifier can tell which track changed.
    EXPECT_EQ(n.calls[1], (Call{TIME_NegInfinity, TIME_PosInfinity, TRACK_CHANGE_VALUE, 1, 16}));

    const uint32_t bits = 7;
    // An edit through the keyframe interface, outside any hold, has to reach the notifiers as
    // well.
    GetKeyframeControl(x)->SetKey(160, &bits, KeyInterpolation::Linear);
    EXPECT_EQ(n.calls.size(), 3u) << "host key edits";
    theHold.Begin();
    x->SetValue(0, &v, 1, CTRL_ABSOLUTE);
    theHold.Cancel();
    // Two more calls: one for the new value and one for putting the old one back.
    EXPECT_EQ(n.calls.size(), 5u) << "change and cancel";
    ASSERT_TRUE(theHostHold.Undo());
    EXPECT_EQ(n.calls.size(), 6u) << "undo";
    ASSERT_TRUE(theHostHold.Redo());
    EXPECT_EQ(n.calls.size(), 7u) << "redo";

    // One call is enough to leave, although the notifier was registered twice.
    node->UnRegisterTVNodeNotify(&n);
    x->SetValue(0, &v, 1, CTRL_ABSOLUTE);
    EXPECT_EQ(n.calls.size(), 7u);
}

TEST_F(TrackViewNodeTest, ANotifierMayUnregisterItselfWhileCalled) {
    RecordingNotify leaving, staying;
    leaving.node = node.get();
    // Registered first on purpose: its removal must not make the node skip the notifier that
    // follows it.
    node->RegisterTVNodeNotify(&leaving);
    node->RegisterTVNodeNotify(&staying);
    node->AddController(NewDefaultFloatController(), "X", TrackId(1, 16), -1);
    float v = 1.0f;
    node->GetController(TrackId(1, 16))->SetValue(0, &v, 1, CTRL_ABSOLUTE);
    // The leaver hears only the added track; the other hears that and the value change.
    EXPECT_EQ(leaving.calls.size(), 1u);
    EXPECT_EQ(staying.calls.size(), 2u);
}

TEST_F(TrackViewNodeTest, ACopiedControllerIsNobodysTrack) {
    RecordingNotify n;
    node->RegisterTVNodeNotify(&n);
    node->AddController(NewDefaultFloatController(), "X", TrackId(1, 16), -1);
    // The clone belongs to the test and has no tie to the node, so the count stays at the one call
    // for adding the track.
    std::unique_ptr<KeyframeControl> copy(
        GetKeyframeControl(node->GetController(TrackId(1, 16)))->Clone());
    float v = 2.0f;
    copy->SetValue(0, &v, 1, CTRL_ABSOLUTE);
    EXPECT_EQ(n.calls.size(), 1u);
}

} // namespace
