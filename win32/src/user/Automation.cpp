// The automation hook that answers modal dialogs, and its input helpers.
#include <windows.h>

#include <mutex>
#include <string>

#include <tempowin/automation.h>

#include "user/Automation.h"
#include "user/Window.h"

namespace {

// Lets a program drive dialogs without a user: it registers one process-wide hook, finds controls
// and feeds them input. The modal loop reaches the hook through RunAutomation, and the hook can
// then use the Tempo functions on the dialog it is given. Clicks, keys and notifications are
// posted, not sent, so they take effect when the message loop gets to them, after the helper has
// returned. The mutex guards the hook and its context as a pair.
std::mutex hookMutex;
TempoAutomationProc hookProc = nullptr;
void* hookContext = nullptr;

bool Usable(HWND hwnd) {
    return IsWindow(hwnd) && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd);
}

// Gives the text as it is displayed: "&Save && Exit" becomes "Save & Exit". A lone '&' at the end
// is dropped.
std::string WithoutMnemonics(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                out.push_back('&');
                ++i;
            }
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

std::string TextOf(HWND hwnd) {
    int length = GetWindowTextLengthA(hwnd);
    // The extra byte is for the terminator GetWindowTextA writes. The resize below cuts the string
    // to what was really copied, so no NUL is left to upset a comparison.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    int got = GetWindowTextA(hwnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(got));
    return text;
}

// Searches depth first, testing a child before its descendants and those before its next sibling.
// The root itself is not tested.
template <typename Match> HWND FindBelow(HWND root, const Match& match) {
    for (HWND child = GetWindow(root, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (match(child)) {
            return child;
        }
        if (HWND found = FindBelow(child, match)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

namespace tempowin::user {

BOOL RunAutomation(HWND dialog, UINT event, bool* installed) {
    TempoAutomationProc proc;
    void* context;
    {
        // The lock covers only the copy. The hook runs outside it, so it may call
        // TempoSetAutomation or TempoHasAutomation without deadlocking on this non-recursive
        // mutex.
        std::lock_guard lock(hookMutex);
        proc = hookProc;
        context = hookContext;
    }
    *installed = proc != nullptr;
    return proc ? proc(dialog, event, context) : FALSE;
}

} // namespace tempowin::user

extern "C" void TempoSetAutomation(TempoAutomationProc proc, void* context) {
    std::lock_guard lock(hookMutex);
    hookProc = proc;
    // Removing the hook also drops its context, so no stale pointer is kept.
    hookContext = proc ? context : nullptr;
}

extern "C" BOOL TempoHasAutomation(void) {
    std::lock_guard lock(hookMutex);
    return hookProc != nullptr;
}

extern "C" HWND TempoFindControl(HWND root, int id) {
    return FindBelow(root, [id](HWND hwnd) {
        // Only the low 16 bits are compared, so -1 and 0xFFFF name the same control. The first
        // match in search order wins.
        return static_cast<WORD>(GetDlgCtrlID(hwnd)) == static_cast<WORD>(id);
    });
}

extern "C" HWND TempoFindControlByText(HWND root, LPCSTR text) {
    if (text == nullptr) {
        return nullptr;
    }
    // Both sides lose their mnemonics, so "OK" finds "&OK". The comparison is exact otherwise,
    // including case.
    std::string wanted = WithoutMnemonics(text);
    return FindBelow(root, [&](HWND hwnd) { return WithoutMnemonics(TextOf(hwnd)) == wanted; });
}

extern "C" BOOL TempoClick(HWND control) {
    if (!Usable(control)) {
        return FALSE;
    }
    RECT client;
    GetClientRect(control, &client);
    // Mouse messages carry client coordinates, and the client area starts at 0,0: an 80 by 24
    // control is clicked at 40,12.
    LPARAM at = MAKELPARAM(client.right / 2, client.bottom / 2);
    PostMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(control, WM_LBUTTONUP, 0, at);
    return TRUE;
}

extern "C" BOOL TempoTypeText(HWND control, LPCSTR text) {
    if (!Usable(control) || text == nullptr) {
        return FALSE;
    }
    SetFocus(control);
    for (const char* p = text; *p; ++p) {
        // The cast to BYTE keeps characters from 0x80 up from being sign-extended into a huge
        // wParam.
        PostMessageA(control, WM_CHAR, static_cast<BYTE>(*p), 1);
    }
    return TRUE;
}

extern "C" BOOL TempoPressKey(HWND window, UINT virtualKey) {
    if (!IsWindow(window)) {
        return FALSE;
    }
    HWND focus = GetFocus();
    // Keys go to the focused control if it is the window or lies inside it. Focus elsewhere is
    // ignored and the window itself gets the key.
    HWND target = (focus && (focus == window || IsChild(window, focus))) ? focus : window;
    PostMessageA(target, WM_KEYDOWN, virtualKey, 1);
    // Bits 30 and 31 mark a key that was down and is now released, with a repeat count of 1.
    PostMessageA(target, WM_KEYUP, virtualKey, static_cast<LPARAM>(0xC0000001u));
    return TRUE;
}

extern "C" BOOL TempoPressCloseBox(HWND window) {
    if (!IsWindow(window) || (GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD)) {
        return FALSE;
    }
    // DefWindowProcA turns this into WM_CLOSE, which DefDlgProcA answers with an IDCANCEL command,
    // so a dialog closes by its usual route.
    return PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

extern "C" BOOL TempoNotify(HWND dialog, int id, UINT code) {
    HWND control = GetDlgItem(dialog, id);
    if (!IsWindow(dialog)) {
        return FALSE;
    }
    // The command is posted even if no control has this id; lParam is then null.
    return PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, code),
                        reinterpret_cast<LPARAM>(control));
}

extern "C" const void* TempoStaticBitmap(HWND control, DWORD* size) {
    auto w = tempowin::user::FindWindow(control);
    if (!w || w->control.bitmapResource.empty()) {
        if (size) {
            *size = 0;
        }
        return nullptr;
    }
    if (size) {
        *size = static_cast<DWORD>(w->control.bitmapResource.size());
    }
    // This points at the bytes the control holds, not at a copy made for the caller.
    return w->control.bitmapResource.data();
}
