// Windows, classes, window bytes, queues and painting.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

// JournalProc appends to this in the order messages reach it. SetUp clears it, and so do tests
// that want only what follows a certain step. Tests compare it whole, so a new kind of entry
// changes what they must expect.
std::vector<std::string> journal;

LRESULT CALLBACK JournalProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // GetWindowTextA below sends WM_GETTEXT to this same window, so without this early return the
    // procedure would call itself without end. WM_NCCREATE is where the default handling stores
    // the title, so there is none to read before it.
    if (msg == WM_GETTEXT || msg == WM_GETTEXTLENGTH || msg == WM_NCCREATE) {
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    char text[32];
    GetWindowTextA(hwnd, text, sizeof text);
    switch (msg) {
    case WM_DESTROY:
        journal.push_back(std::string("destroy ") + text);
        // Asked inside WM_DESTROY, so the entry tells whether the first child still exists at that
        // moment. A window without children adds no such entry.
        if (HWND child = GetWindow(hwnd, GW_CHILD)) {
            journal.push_back(IsWindow(child) ? "child alive" : "child gone");
        }
        return 0;
    case WM_NCDESTROY:
        journal.push_back(std::string("ncdestroy ") + text);
        return 0;
    case WM_PAINT:
        journal.push_back(std::string("paint ") + text);
        break; // DefWindowProc validates
    case WM_USER + 1:
        journal.push_back("user " + std::to_string(wParam));
        // The doubled value lets a sender see that the answer came from here: sending 5 gives 10.
        return static_cast<LRESULT>(wParam * 2);
    case WM_SETFOCUS:
        journal.push_back(std::string("setfocus ") + text);
        return 0;
    case WM_KILLFOCUS:
        journal.push_back(std::string("killfocus ") + text);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class UserWindowTest : public testing::Test {
protected:
    void SetUp() override {
        journal.clear();
        WNDCLASSA wc{};
        wc.lpfnWndProc = JournalProc;
        // Room for two 8-byte values, at offsets 0 and 8, which the window bytes test fills.
        wc.cbWndExtra = 16;
        wc.lpszClassName = "JournalWindow";
        RegisterClassA(&wc); // may already exist from an earlier test
    }
    void TearDown() override {
        for (HWND w : made) {
            // Destroying a parent takes its children along, so a later handle in the list may
            // already be gone. A failed creation leaves a null handle, which is skipped too.
            if (IsWindow(w)) {
                DestroyWindow(w);
            }
        }
        MSG m;
        // Leaves the next test an empty queue. It has to follow the destruction: this loop
        // dispatches nothing, so a living window that needs painting would offer its WM_PAINT
        // again on each peek.
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    // Creates a window and records its handle for TearDown, even a null one. The class name is in
    // lower case while SetUp registers it in mixed case, so this relies on names matching without
    // regard to case. For a child the menu argument carries its control id; for a popup, 0 means
    // no menu.
    HWND Make(const char* text, DWORD style, int x, int y, int w, int h, HWND parent = nullptr,
              int id = 0) {
        HWND hwnd =
            CreateWindowExA(0, "journalwindow", text, style, x, y, w, h, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        made.push_back(hwnd);
        return hwnd;
    }
    // Pumps the queue, as a message loop does, until it has nothing left.
    void Pump() {
        MSG m;
        // The limit ends the loop even if some window never validates itself and its WM_PAINT
        // keeps coming back.
        for (int i = 0; i < 100 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
            DispatchMessageA(&m);
        }
    }
    std::vector<HWND> made;
};

TEST_F(UserWindowTest, ClassNamesAreCaseInsensitiveAndRegisteredOnce) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = JournalProc;
    wc.lpszClassName = "JOURNALWINDOW";
    // SetUp has registered the same name in other letter case, so this must be refused.
    EXPECT_EQ(RegisterClassA(&wc), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_ALREADY_EXISTS));
    EXPECT_NE(Make("a", WS_POPUP, 0, 0, 10, 10), nullptr);
    EXPECT_EQ(
        CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CANNOT_FIND_WND_CLASS));
    WNDCLASSA info{};
    EXPECT_TRUE(GetClassInfoA(nullptr, "button", &info));
    EXPECT_STREQ(info.lpszClassName, "Button");
}

TEST_F(UserWindowTest, ChildrenHaveParentsIdsTextsAndRectangles) {
    HWND top = Make("top", WS_POPUP | WS_CAPTION, 100, 50, 300, 200);
    HWND child = Make("child", WS_CHILD, 5, 6, 50, 40, top, 42);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetParent(child), top);
    EXPECT_EQ(GetDlgCtrlID(child), 42);
    EXPECT_EQ(GetDlgItem(top, 42), child);
    char text[8];
    // The count leaves out the terminator.
    EXPECT_EQ(GetWindowTextA(child, text, sizeof text), 5);
    EXPECT_STREQ(text, "child");
    EXPECT_EQ(GetWindowTextA(top, text, 3), 2); // cut to the buffer
    EXPECT_STREQ(text, "to");

    // A caption and a fixed frame: 3 pixels each side, 18 more at the top.
    RECT client;
    GetClientRect(top, &client);
    // 300 less 3 on each side is 294; 200 less 3 at top and bottom and 18 for the caption is 176.
    EXPECT_EQ(client.right, 294);
    EXPECT_EQ(client.bottom, 176);
    RECT r;
    GetWindowRect(child, &r);
    // A child is placed relative to its parent's client area, not the parent's outer corner, so
    // the frame and caption come in: left is 108 and top is 77.
    EXPECT_EQ(r.left, 100 + 3 + 5);
    EXPECT_EQ(r.top, 50 + 3 + 18 + 6);
    EXPECT_EQ(r.right - r.left, 50);
    POINT p{0, 0};
    // The child has no border, so its client origin is also its window corner. Taking that point
    // back into the parent's client area gives the position it was created with.
    ClientToScreen(child, &p);
    EXPECT_EQ(p.x, r.left);
    ScreenToClient(top, &p);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 6);

    // A popup's parent is its owner.
    HWND owned = Make("owned", WS_POPUP, 0, 0, 10, 10, child);
    EXPECT_EQ(GetParent(owned), top);
    // A child window without a parent is refused.
    EXPECT_EQ(CreateWindowExA(0, "JournalWindow", "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr,
                              nullptr, nullptr),
              nullptr);
}

TEST_F(UserWindowTest, WindowBytesAreBoundsChecked) {
    HWND w = Make("w", WS_POPUP, 0, 0, 10, 10);
    // The call returns the value it replaces, and the extra bytes start as zero.
    EXPECT_EQ(SetWindowLongPtrA(w, 0, 11), 0);
    EXPECT_EQ(SetWindowLongPtrA(w, 8, 22), 0);
    EXPECT_EQ(SetWindowLongPtrA(w, 8, 33), 22);
    EXPECT_EQ(GetWindowLongPtrA(w, 0), 11);
    EXPECT_EQ(GetWindowLongPtrA(w, 8), 33);
    // Zero is both a possible value and the sign of failure, so only the error code tells them
    // apart, and it must be cleared first. Eight bytes from offset 9 would end at 17.
    SetLastError(0);
    EXPECT_EQ(GetWindowLongPtrA(w, 9), 0); // would read past the 16 bytes
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_INDEX));
    // Offset 16 is the first one past the extra bytes, and -100 names no window field.
    EXPECT_EQ(SetWindowLongPtrA(w, 16, 1), 0);
    EXPECT_EQ(GetWindowLongPtrA(w, -100), 0);
    SetWindowLongPtrA(w, GWLP_USERDATA, 1234);
    EXPECT_EQ(GetWindowLongPtrA(w, GWLP_USERDATA), 1234);
    EXPECT_EQ(GetWindowLongPtrA(w, GWL_STYLE) & WS_POPUP, static_cast<LONG_PTR>(WS_POPUP));
}

TEST_F(UserWindowTest, DestroyingTellsTheParentFirstWhileItsChildrenStillExist) {
    HWND top = Make("top", WS_POPUP, 0, 0, 100, 100);
    HWND child = Make("child", WS_CHILD, 0, 0, 10, 10, top, 1);
    EXPECT_TRUE(DestroyWindow(top));
    // The parent hears WM_DESTROY first but WM_NCDESTROY last, with both of the child's messages
    // in between.
    EXPECT_EQ(journal, (std::vector<std::string>{"destroy top", "child alive", "destroy child",
                                                 "ncdestroy child", "ncdestroy top"}));
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(child));
    // A living window would have answered 2.
    EXPECT_EQ(SendMessageA(child, WM_USER + 1, 1, 0), 0);
    EXPECT_FALSE(PostMessageA(top, WM_USER + 1, 1, 0));
    EXPECT_FALSE(DestroyWindow(top));
}

TEST_F(UserWindowTest, SentMessagesRunAtOncePostedOnesInOrder) {
    HWND w = Make("w", WS_POPUP, 0, 0, 10, 10);
    PostMessageA(w, WM_USER + 1, 1, 0);
    // Sending within one thread calls the procedure directly, so 5 is journaled before the 1 that
    // was posted earlier.
    EXPECT_EQ(SendMessageA(w, WM_USER + 1, 5, 0), 10);
    PostMessageA(w, WM_USER + 1, 2, 0);
    PostMessageA(w, WM_USER + 2, 3, 0);
    MSG m;
    // The filter looks past the waiting WM_USER + 1 messages, and PM_NOREMOVE leaves the match
    // queued. Pump dispatches it later without a trace, as JournalProc has no case for WM_USER +
    // 2.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_USER + 2, WM_USER + 2, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, 3u);
    Pump();
    EXPECT_EQ(journal, (std::vector<std::string>{"user 5", "user 1", "user 2"}));
}

TEST_F(UserWindowTest, GetMessageEndsAtQuit) {
    HWND w = Make("w", WS_POPUP, 0, 0, 10, 10);
    PostMessageA(w, WM_USER + 1, 7, 0);
    PostQuitMessage(3);
    MSG m;
    // The posted message comes out before the quit request. WM_QUIT then makes GetMessageA return
    // FALSE, with the exit code in wParam.
    EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), FALSE);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(m.wParam, 3u);
}

TEST_F(UserWindowTest, APaintComesWhenNoPostedMessageWaits) {
    HWND w = Make("w", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    Pump(); // the paint of its showing
    journal.clear();
    InvalidateRect(w, nullptr, FALSE);
    // Posted after the invalidation, yet handled first, since WM_PAINT is made only when the queue
    // holds nothing else.
    PostMessageA(w, WM_USER + 1, 1, 0);
    Pump();
    EXPECT_EQ(journal, (std::vector<std::string>{"user 1", "paint w"}));
    journal.clear();
    Pump(); // validated by the default painting
    EXPECT_TRUE(journal.empty());
}

TEST_F(UserWindowTest, HiddenWindowsPaintOnceShownAndChildrenWithTheirParent) {
    HWND top = Make("top", WS_POPUP, 0, 0, 100, 100);
    HWND child = Make("child", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, top, 1);
    InvalidateRect(top, nullptr, TRUE);
    // The child has WS_VISIBLE, but a hidden parent hides it too, so neither is painted.
    Pump();
    EXPECT_TRUE(journal.empty());
    ShowWindow(top, SW_SHOW);
    Pump();
    EXPECT_EQ(journal, (std::vector<std::string>{"paint top", "paint child"}));

    // A part of the parent away from the child leaves the child alone.
    journal.clear();
    // The child covers 10 to 30 in both directions, so this rectangle does not touch it.
    RECT corner{60, 60, 70, 70};
    InvalidateRect(top, &corner, FALSE);
    Pump();
    EXPECT_EQ(journal, (std::vector<std::string>{"paint top"}));

    journal.clear();
    // With WS_CLIPCHILDREN, invalidating the whole parent no longer reaches the child, unlike the
    // first showing above.
    SetWindowLongPtrA(top, GWL_STYLE, GetWindowLongPtrA(top, GWL_STYLE) | WS_CLIPCHILDREN);
    InvalidateRect(top, nullptr, FALSE);
    Pump();
    EXPECT_EQ(journal, (std::vector<std::string>{"paint top"}));

    journal.clear();
    InvalidateRect(child, nullptr, FALSE);
    UpdateWindow(child); // painted at once, not through the queue
    EXPECT_EQ(journal, (std::vector<std::string>{"paint child"}));
    RECT update;
    EXPECT_FALSE(GetUpdateRect(child, &update, FALSE));
}

TEST_F(UserWindowTest, FocusMovesWithMessages) {
    HWND a = Make("a", WS_POPUP, 0, 0, 10, 10);
    HWND b = Make("b", WS_POPUP, 0, 0, 10, 10);
    SetFocus(a);
    // SetFocus returns the window that had the focus. The loser is told before the winner.
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(GetFocus(), b);
    EXPECT_EQ(journal, (std::vector<std::string>{"setfocus a", "killfocus a", "setfocus b"}));
    DestroyWindow(b);
    // The focus does not fall back to the other window.
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST(Cursor, SystemCursorsHaveStableHandlesAndSetCursorSwapsThem) {
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow);
    HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
    EXPECT_NE(wait, arrow);
    // Sets a known cursor first, because SetCursor returns the one it replaces.
    SetCursor(arrow);
    EXPECT_EQ(SetCursor(wait), arrow);
    EXPECT_EQ(GetCursor(), wait);
    // Without a module only the system's own cursors can be found, and 1 is not one of them.
    EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(1)), nullptr);
}

} // namespace
