// The host tells interactive dialogs when its current time moves.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "host/ImageFilter.h"
#include "support/StubFilter.h"

#include <tempohost/Interface.h>

namespace {

// Global because a window procedure is a plain function with no object to record into.
std::vector<LPARAM> timesHeard;

LRESULT CALLBACK ListeningProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMECHANGE_HOST) {
        timesHeard.push_back(lParam);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

TEST(InteractiveDialog, HearsEveryTimeChangeUntilItsWindowIsGone) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ListeningProc;
    wc.lpszClassName = "TimeListener";
    RegisterClassA(&wc);
    HWND dialog = CreateWindowExA(0, "TimeListener", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    testsupport::StubFilter filter;
    filter.MakeDlgInteractive(dialog);
    EXPECT_EQ(filter.IsInteractive(), 1);
    // Drops whatever was heard during set-up, so the comparison covers only the two time changes
    // below.
    timesHeard.clear();
    HostInterface* host = GetHostInterface();
    host->SetTime(320);
    host->SetTime(-5);
    // The time travels in lParam, which is signed, so -5 must arrive as -5.
    EXPECT_EQ(timesHeard, (std::vector<LPARAM>{320, -5}));

    DestroyWindow(dialog);
    HWND later = CreateWindowExA(0, "TimeListener", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
    EXPECT_NE(later, dialog); // handles are not given out again
    // The filter never withdrew its dialog, so the host itself has to notice that the window is
    // gone. The new window has the same procedure, so a message wrongly sent to it would be
    // counted as well.
    host->SetTime(480);
    EXPECT_EQ(timesHeard.size(), 2u);
    DestroyWindow(later);
    host->SetTime(0);
}

} // namespace
