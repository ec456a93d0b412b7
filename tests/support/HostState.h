// The host's process-wide state put back as a fresh host has it, so that one
// test's holds, undo history, animate mode or time never reach the next.
#pragma once

#include <tempohost/Hold.h>
#include <tempohost/Interface.h>

#include <gtest/gtest.h>

namespace testsupport {

inline void ResetHostState() {
    theHostHold.CancelAll();
    theHostHold.ClearHistory();
    HostInterface* main = GetHostInterface();
    main->SetAnimateMode(false);
    main->SetTime(0);
}

// A fixture whose tests start and end with a fresh host.
class FreshHostTest : public ::testing::Test {
protected:
    void SetUp() override { ResetHostState(); }
    void TearDown() override { ResetHostState(); }
};

} // namespace testsupport
