/*
 * Checks that edits to a float controller made inside a hold can be taken back and replayed
 * exactly. The fixture builds a controller with two keys; a test opens a hold, edits, closes it,
 * and compares snapshots taken before and after. The hold is worked from two sides: theHold opens
 * and closes levels and takes records, while theHostHold reports depth and entries and runs Undo
 * and Redo. An entry appears when the outermost level is accepted with changes in it.
 */
#include "support/HostState.h"

#include <tempohost/Control.h>
#include <tempohost/Hold.h>
#include <tempohost/Interface.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Everything a scene would save of a float controller.
struct Dump {
    uint32_t constant;
    std::vector<TimeValue> times;
    // Values are kept as raw 32 bits, so equality is exact to the bit. Compared as floats, a NaN
    // would differ from itself.
    std::vector<uint32_t> values;
    std::vector<KeyInterpolation> kinds;
    friend bool operator==(const Dump&, const Dump&) = default;
};

// Reads the keys in index order. The default interpolation is not part of the snapshot, so a test
// that cares about it has to check it separately.
Dump DumpOf(const KeyframeControl& c) {
    Dump d{};
    c.GetConstantValue(&d.constant);
    for (int i = 0; i < c.NumKeys(); ++i) {
        uint32_t v;
        c.GetKeyValue(i, &v);
        d.times.push_back(c.GetKeyTime(i));
        d.values.push_back(v);
        d.kinds.push_back(c.GetKeyInterpolation(i));
    }
    return d;
}

class HoldTest : public testsupport::FreshHostTest {
protected:
    void SetUp() override {
        // The base class has to set up the host before a controller is made in it.
        FreshHostTest::SetUp();
        c.reset(GetKeyframeControl(NewDefaultFloatController()));
        const uint32_t constant = 0xFFFFFFFFu, a = 0x00000064u, b = 0x7FC00123u;
        // These edits happen with no hold open and so leave no undo entry, which lets the tests
        // count entries from zero.
        c->SetConstantValue(&constant);
        c->SetKey(0, &a, KeyInterpolation::Constant);
        c->SetKey(160, &b, KeyInterpolation::Linear);
    }
    // A burst of edits of every kind: values, new keys, deleted keys, interpolation.
    void EditEverything() {
        GetHostInterface()->SetAnimateMode(true);
        uint32_t v = 0x3F800000u;
        c->SetValue(0, &v, 1, CTRL_ABSOLUTE);
        c->SetValue(80, &v, 1, CTRL_ABSOLUTE);
        // Animate mode is switched off before the next write, so values are set both with and
        // without it.
        GetHostInterface()->SetAnimateMode(false);
        c->SetValue(40, &v, 1, CTRL_ABSOLUTE);
        c->DeleteKey(2);
        c->SetKeyInterpolation(0, KeyInterpolation::Smooth);
        c->SetDefaultInterpolation(KeyInterpolation::Constant);
    }
    std::unique_ptr<KeyframeControl> c;
};

TEST_F(HoldTest, CancelRestoresKeysAndValuesExactly) {
    const Dump before = DumpOf(*c);
    theHold.Begin();
    EditEverything();
    // Makes sure the edits did change something; otherwise the comparison after Cancel would prove
    // nothing.
    ASSERT_NE(DumpOf(*c), before);
    theHold.Cancel();
    EXPECT_EQ(DumpOf(*c), before);
    EXPECT_EQ(c->GetDefaultInterpolation(), KeyInterpolation::Smooth);
    EXPECT_EQ(theHostHold.Depth(), 0);
    EXPECT_EQ(theHostHold.NumUndoEntries(), 0);
}

TEST_F(HoldTest, AcceptMakesOneNamedEntryThatUndoReversesAndRedoReplays) {
    const Dump before = DumpOf(*c);
    theHold.Begin();
    EditEverything();
    theHold.Accept("Parameter Change");
    const Dump after = DumpOf(*c);
    ASSERT_EQ(theHostHold.NumUndoEntries(), 1);
    EXPECT_EQ(theHostHold.UndoName(), "Parameter Change");

    // Undo moves the entry, name and all, from the undo side to the redo side. Redo then brings
    // back the state after the edits, and a second Redo finds nothing left.
    ASSERT_TRUE(theHostHold.Undo());
    EXPECT_EQ(DumpOf(*c), before);
    EXPECT_EQ(theHostHold.NumUndoEntries(), 0);
    EXPECT_EQ(theHostHold.RedoName(), "Parameter Change");
    ASSERT_TRUE(theHostHold.Redo());
    EXPECT_EQ(DumpOf(*c), after);
    EXPECT_FALSE(theHostHold.Redo());
}

// An inner Accept hands its changes to the level around it, so the single entry made by the outer
// Accept takes back the inner edit as well.
TEST_F(HoldTest, NestedLevelsCloseInnermostFirst) {
    const Dump start = DumpOf(*c);
    uint32_t one = 0x3F800000u, two = 0x40000000u;
    theHold.Begin();
    c->SetValue(0, &one, 1, CTRL_ABSOLUTE);
    const Dump outerEdit = DumpOf(*c);
    theHold.Begin();
    c->SetValue(0, &two, 1, CTRL_ABSOLUTE);
    EXPECT_EQ(theHostHold.Depth(), 2);
    theHold.Cancel();
    EXPECT_EQ(DumpOf(*c), outerEdit) << "inner Cancel takes back only the inner change";

    theHold.Begin();
    c->SetValue(0, &two, 1, CTRL_ABSOLUTE);
    theHold.Accept("inner");
    EXPECT_EQ(theHostHold.Depth(), 1);
    EXPECT_EQ(theHostHold.NumUndoEntries(), 0) << "an inner Accept makes no entry";
    EXPECT_FALSE(theHostHold.Undo()) << "no undo while a level is open";
    theHold.Accept("outer");
    ASSERT_EQ(theHostHold.NumUndoEntries(), 1);
    EXPECT_EQ(theHostHold.UndoName(), "outer");
    ASSERT_TRUE(theHostHold.Undo());
    EXPECT_EQ(DumpOf(*c), start);
}

// Accept and Cancel without a Begin do nothing, and a level closed with no change in it makes no
// entry.
TEST_F(HoldTest, EmptyOrUnopenedHoldsLeaveNoTrace) {
    theHold.Accept("nothing open");
    theHold.Cancel();
    theHold.Begin();
    theHold.Accept("nothing changed");
    EXPECT_EQ(theHostHold.NumUndoEntries(), 0);

    // A record that counts its own deletions, to show who owns what is passed to Put.
    struct Counted : RestoreObj {
        int* deaths;
        explicit Counted(int* d) : deaths(d) {}
        ~Counted() override { ++*deaths; }
        void Restore(int) override {}
        void Redo() override {}
    };
    int deaths = 0;
    theHold.Put(new Counted(&deaths));
    EXPECT_EQ(deaths, 1) << "a record offered outside a hold is deleted at once";
}

// Undoing "first" leaves it ready for redo. Accepting "second" must drop it, as it would replay
// onto a state it was not recorded from.
TEST_F(HoldTest, ANewEntryClearsRedo) {
    uint32_t one = 0x3F800000u;
    theHold.Begin();
    c->SetValue(0, &one, 1, CTRL_ABSOLUTE);
    theHold.Accept("first");
    ASSERT_TRUE(theHostHold.Undo());
    theHold.Begin();
    c->SetValue(160, &one, 1, CTRL_ABSOLUTE);
    theHold.Accept("second");
    EXPECT_EQ(theHostHold.NumRedoEntries(), 0);
}

// Deletes the controller while it has records both in an accepted entry and in an open level. The
// later Cancel must not reach into the deleted object, and the entry, left empty, disappears.
TEST_F(HoldTest, AControllerThatGoesAwayTakesItsRecordsWithIt) {
    uint32_t one = 0x3F800000u;
    theHold.Begin();
    c->SetValue(0, &one, 1, CTRL_ABSOLUTE);
    theHold.Accept("gone");
    theHold.Begin();
    c->SetValue(0, &one, 1, CTRL_ABSOLUTE);
    c.reset();
    theHold.Cancel();
    EXPECT_EQ(theHostHold.NumUndoEntries(), 0);
    EXPECT_FALSE(theHostHold.Undo());
}

// One call closes both levels, where Accept would close just the inner one and make no entry.
TEST_F(HoldTest, AcceptAllClosesEveryLevelAsOneEntry) {
    const Dump start = DumpOf(*c);
    uint32_t one = 0x3F800000u;
    theHold.Begin();
    theHold.Begin();
    c->SetValue(0, &one, 1, CTRL_ABSOLUTE);
    theHostHold.AcceptAll("Parameter Change");
    EXPECT_EQ(theHostHold.Depth(), 0);
    ASSERT_EQ(theHostHold.NumUndoEntries(), 1);
    ASSERT_TRUE(theHostHold.Undo());
    EXPECT_EQ(DumpOf(*c), start);
}

} // namespace
