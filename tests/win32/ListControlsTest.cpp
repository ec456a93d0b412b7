// LISTBOX and COMBOBOX as a dialog's code and a person meet them: their
// messages, and clicks, keys and the wheel posted as input.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

// One WM_COMMAND as the parent received it: the control's id from the low word of wParam and the
// notification code from the high word.
struct Command {
    int id;
    int code;
    friend bool operator==(const Command&, const Command&) = default;
};
// Global because the window procedure is a plain function with no access to the fixture. Tests
// clear it before the step whose notices they want to count.
std::vector<Command> commands;

LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        commands.push_back({LOWORD(wParam), HIWORD(wParam)});
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Posted input does nothing until it is taken from the queue here. The loop ends when the queue is
// empty, so messages posted by handlers along the way are handled too.
void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// LB_GETTEXT is given no buffer size, so an item's text must fit in 63 characters and a
// terminator.
std::string Text(HWND list, LRESULT i, UINT msg = LB_GETTEXT) {
    char text[64] = {};
    SendMessageA(list, msg, WPARAM(i), reinterpret_cast<LPARAM>(text));
    return text;
}

LRESULT Add(HWND control, const char* text, UINT msg = LB_ADDSTRING) {
    return SendMessageA(control, msg, 0, reinterpret_cast<LPARAM>(text));
}

// Positions are in the client coordinates of the window. Passing WM_LBUTTONDBLCLK as down posts
// the second press of a double click alone. The queue is pumped before returning, so callers can
// check the outcome at once.
void Click(HWND window, POINT at, UINT down = WM_LBUTTONDOWN) {
    PostMessageA(window, down, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    Pump();
}

class ListControls : public testing::Test {
protected:
    void SetUp() override {
        WNDCLASSA wc{};
        wc.lpfnWndProc = ParentProc;
        wc.lpszClassName = "ListControlsParent";
        RegisterClassA(&wc);
        parent = CreateWindowExA(0, "ListControlsParent", "", WS_POPUP | WS_VISIBLE, 100, 100, 400,
                                 300, nullptr, nullptr, nullptr, nullptr);
        // Cleared last, so that nothing sent while the parent was created or by an earlier test is
        // counted.
        commands.clear();
    }
    // Destroying the parent destroys its child windows too, which is why tests never destroy what
    // Make gave them.
    void TearDown() override { DestroyWindow(parent); }
    // For a child window the menu argument carries the control's id, which comes back in its
    // WM_COMMAND messages.
    HWND Make(const char* cls, DWORD style, int id, int height = 80) {
        HWND w =
            CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | style, 10, 10, 120, height, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        EXPECT_NE(w, nullptr) << cls;
        return w;
    }
    // The rectangle is in the list's client coordinates, as Click expects, and moves with
    // scrolling; an item has to be in view to be clicked.
    static POINT ItemCentre(HWND list, int i) {
        RECT r;
        SendMessageA(list, LB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    HWND parent = nullptr;
};

TEST_F(ListControls, ASortedListKeepsItsItemsInOrderAndFindsThemByPrefix) {
    // Sorting ignores case: Apple, apricot, banana, pear.
    HWND list = Make("ListBox", LBS_SORT, 1);
    for (const char* t : {"pear", "Apple", "banana", "apricot"}) {
        Add(list, t);
    }
    EXPECT_EQ(Text(list, 0), "Apple");
    EXPECT_EQ(Text(list, 1), "apricot");
    EXPECT_EQ(Text(list, 3), "pear");
    const auto find = [&](UINT msg, int start, const char* t) {
        return SendMessageA(list, msg, WPARAM(start), reinterpret_cast<LPARAM>(t));
    };
    // A start of -1 searches from the first item.
    EXPECT_EQ(find(LB_FINDSTRING, -1, "AP"), 0);
    EXPECT_EQ(find(LB_FINDSTRING, 0, "ap"), 1); // after the start, wrapping round
    EXPECT_EQ(find(LB_FINDSTRINGEXACT, -1, "BANANA"), 2);
    EXPECT_EQ(find(LB_FINDSTRINGEXACT, -1, "ban"), LB_ERR);
    EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, 3, 0), 3);
    EXPECT_EQ(SendMessageA(list, LB_DELETESTRING, 1, 0), 3); // the count left
    // "pear" was chosen at 3; with item 1 gone it sits at 2 and stays chosen.
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2);    // the selection moved up with it
    // An index past the end is an error and also clears the selection, as the next line shows.
    EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, 9, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), -1);
    EXPECT_TRUE(commands.empty()); // the program's changes are not announced
}

TEST_F(ListControls, ClicksAndKeysChooseAndAnnounceEachChange) {
    HWND list = Make("ListBox", LBS_NOTIFY | WS_VSCROLL, 7, 60);
    for (int i = 0; i < 30; ++i) {
        Add(list, ("Item " + std::to_string(i)).c_str());
    }
    Click(list, ItemCentre(list, 2));
    EXPECT_EQ(GetFocus(), list);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2);
    // Drops the notices from the click, so that only those from the keys are counted below.
    commands.clear();
    const struct {
        WPARAM key;
        int expected;
    } keys[] = {{VK_DOWN, 3}, {VK_UP, 2}, {VK_END, 29}, {VK_HOME, 0}, {VK_NEXT, 3}};
    // Each key starts from the item the one before it left, so the order of the table matters:
    // VK_UP gives 2 only because VK_DOWN went to 3.
    for (const auto& k : keys) {
        PostMessageA(list, WM_KEYDOWN, k.key, 1);
        Pump();
        EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), k.expected) << k.key;
    }
    PostMessageA(list, WM_KEYDOWN, VK_HOME, 1);
    PostMessageA(list, WM_KEYDOWN, VK_HOME, 1); // no change: no notice
    PostMessageA(list, WM_CHAR, 'i', 1);        // the next item starting with an i
    Pump();
    EXPECT_EQ(Text(list, SendMessageA(list, LB_GETCURSEL, 0, 0)), "Item 1");
    // Five from the table, one from the first VK_HOME (3 to 0), none from the second, and one from
    // the 'i' (0 to 1) make seven.
    EXPECT_EQ(commands, std::vector<Command>(7, Command{7, LBN_SELCHANGE}));
    // The chosen item is kept in view.
    PostMessageA(list, WM_KEYDOWN, VK_END, 1);
    Pump();
    EXPECT_GT(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 20);
    commands.clear();
    // Item 29 is chosen and the list is scrolled to its end, so item 27 can be clicked. The double
    // click moves the selection first, hence a change notice before the double-click one.
    Click(list, ItemCentre(list, 27), WM_LBUTTONDBLCLK);
    EXPECT_EQ(commands, (std::vector<Command>{{7, LBN_SELCHANGE}, {7, LBN_DBLCLK}}));
}

TEST_F(ListControls, TheWheelAndTheScrollBarScrollTheList) {
    HWND list = Make("ListBox", WS_VSCROLL, 1, 60);
    for (int i = 0; i < 30; ++i) {
        Add(list, ("Item " + std::to_string(i)).c_str());
    }
    // A negative delta turns the wheel towards the user and scrolls down; two notches of three
    // lines make 6.
    PostMessageA(list, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-2 * WHEEL_DELTA)), 0);
    Pump();
    EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 6); // three lines a notch
    RECT client;
    GetClientRect(list, &client);
    // The bar is reached by client coordinates, 4 pixels in from the right edge, with an arrow at
    // either end.
    Click(list, POINT{client.right - 4, client.bottom - 4}); // the bar's down arrow
    EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 7);
    Click(list, POINT{client.right - 4, 4}); // and its up arrow
    EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 6);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), -1); // scrolling chooses nothing
}

TEST_F(ListControls, ADropDownListChoosesWhatIsClickedInItsDroppedList) {
    // The height of 120 covers the dropped list as well as the field.
    HWND combo = Make("ComboBox", CBS_DROPDOWNLIST, 9, 120);
    SendMessageA(combo, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(SYSTEM_FONT)), 0);
    for (const char* t : {"Red", "Green", "Blue"}) {
        Add(combo, t, CB_ADDSTRING);
    }
    // Starts from item 0, so that choosing item 2 later is a real change.
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    RECT field;
    GetWindowRect(combo, &field);
    EXPECT_LT(field.bottom - field.top, 40); // the window is the field; the list drops below
    Click(combo, POINT{10, 5});
    ASSERT_EQ(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0), TRUE);
    // The dropped list is a window of its own that holds the mouse capture while it is open, which
    // is how the test gets its handle.
    HWND dropped = GetCapture();
    ASSERT_NE(dropped, nullptr);
    RECT list;
    GetWindowRect(dropped, &list);
    EXPECT_EQ(list.top, field.bottom);
    commands.clear();
    Click(dropped, ItemCentre(dropped, 2));
    EXPECT_EQ(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0), FALSE);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 2);
    char text[16];
    GetWindowTextA(combo, text, sizeof text);
    EXPECT_STREQ(text, "Blue");
    EXPECT_EQ(commands,
              (std::vector<Command>{{9, CBN_SELCHANGE}, {9, CBN_SELENDOK}, {9, CBN_CLOSEUP}}));

    // Dropped again, a click outside takes the list back with nothing chosen.
    Click(combo, POINT{10, 5});
    // Drops the notices from opening the list, leaving those from closing it.
    commands.clear();
    // The negative position is relative to the captured list and lies outside it; capture brings
    // the click to the list all the same.
    Click(GetCapture(), POINT{-50, -50});
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(commands, (std::vector<Command>{{9, CBN_SELENDCANCEL}, {9, CBN_CLOSEUP}}));
}

TEST_F(ListControls, ADropDownListTakesKeysWithAndWithoutDropping) {
    HWND combo = Make("ComboBox", CBS_DROPDOWNLIST, 9, 120);
    for (const char* t : {"Red", "Green", "Blue"}) {
        Add(combo, t, CB_ADDSTRING);
    }
    SetFocus(combo);
    const auto key = [&](UINT msg, WPARAM k) {
        PostMessageA(combo, msg, k, 1);
        Pump();
    };
    // Nothing is chosen yet, so the first VK_DOWN goes to item 0.
    key(WM_KEYDOWN, VK_DOWN);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 0);
    key(WM_KEYDOWN, VK_END);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 2);
    key(WM_SYSKEYDOWN, VK_DOWN); // Alt+Down drops it
    EXPECT_EQ(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0), TRUE);
    // The combo has to claim Escape while it is dropped, or a dialog would take the key to close
    // itself.
    EXPECT_TRUE(SendMessageA(combo, WM_GETDLGCODE, VK_ESCAPE, 0) & DLGC_WANTMESSAGE);
    // Moves the highlight from 2 to 1. Escape then closes the list and restores 2, where VK_RETURN
    // further down keeps the 1.
    key(WM_KEYDOWN, VK_UP);
    key(WM_KEYDOWN, VK_ESCAPE); // takes it back
    EXPECT_EQ(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0), FALSE);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 2);
    key(WM_KEYDOWN, VK_F4);
    key(WM_KEYDOWN, VK_UP);
    key(WM_KEYDOWN, VK_RETURN); // chooses
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0), FALSE);
}

} // namespace
