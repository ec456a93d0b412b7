// USER's input state (win32/src/user/Keyboard.cpp, Timer.cpp): the keys held
// as of the messages read, characters on the US layout, and timers that come
// after everything else in the queue.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

std::vector<UINT> seen;
std::string typed;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    seen.push_back(msg);
    if (msg == WM_CHAR) {
        typed.push_back(static_cast<char>(wParam));
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class UserInput : public testing::Test {
protected:
    void SetUp() override {
        WNDCLASSA wc{};
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = "UserInputTarget";
        RegisterClassA(&wc);
        window = CreateWindowExA(0, "UserInputTarget", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
        seen.clear();
        typed.clear();
    }
    void TearDown() override { DestroyWindow(window); }
    void Key(WPARAM key, bool down) {
        PostMessageA(window, down ? WM_KEYDOWN : WM_KEYUP, key, down ? 1 : LPARAM(0xC0000001u));
    }
    void Pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    HWND window = nullptr;
};

TEST_F(UserInput, KeysGiveTheLayoutsCharactersWithTheShiftHeldAsTheyAreRead) {
    Key('A', true);
    Key('A', false);
    Key(VK_SHIFT, true);
    for (WPARAM k : {WPARAM('A'), WPARAM('1'), WPARAM(VK_OEM_MINUS), WPARAM(VK_OEM_PERIOD)}) {
        Key(k, true);
        Key(k, false);
    }
    Key(VK_SHIFT, false);
    Key(VK_OEM_MINUS, true);
    Key(VK_SPACE, true);
    Key(VK_F1, true); // no character
    Pump();
    EXPECT_EQ(typed, "aA!_>- ");
    EXPECT_GE(GetKeyState(VK_SHIFT), 0); // up again, as the last message read says
    Key(VK_CONTROL, true);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    Key('C', true);      // Ctrl with a letter is its control character
    Key(VK_OEM_2, true); // and with anything else nothing
    Key(VK_CONTROL, false);
    typed.clear();
    Pump();
    EXPECT_EQ(typed, "\x03");
}

void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) {
    seen.push_back(WM_TIMER);
}

TEST_F(UserInput, ATimerComesAfterPostedMessagesAndStopsWhenKilled) {
    const UINT_PTR id = SetTimer(nullptr, 0, 10, &CountTick);
    ASSERT_NE(id, 0u);
    PostMessageA(window, WM_USER, 0, 0);
    MSG msg;
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, UINT(WM_USER)); // posted first, however long it waited
    DispatchMessageA(&msg);
    // The queue is empty now: the next message is the timer's, when it is due.
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, UINT(WM_TIMER));
    DispatchMessageA(&msg); // the procedure runs
    EXPECT_EQ(seen.back(), UINT(WM_TIMER));
    EXPECT_TRUE(KillTimer(nullptr, id));
    EXPECT_FALSE(KillTimer(nullptr, id));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(UserInput, AWindowsTimerGoesToItAndEndsWithIt) {
    ASSERT_EQ(SetTimer(window, 7, 10, nullptr), 1u);
    MSG msg;
    ASSERT_EQ(GetMessageA(&msg, window, 0, 0), TRUE);
    EXPECT_EQ(msg.hwnd, window);
    EXPECT_EQ(msg.message, UINT(WM_TIMER));
    EXPECT_EQ(msg.wParam, 7u);
    DestroyWindow(window);
    window = nullptr;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)); // gone with its window
    EXPECT_FALSE(KillTimer(nullptr, 7));
}

} // namespace
