// The default window procedure: what a window that does not answer a message
// itself gets.
#include "user/DefWindowProc.h"

#include "user/NonClient.h"
#include "user/Window.h"

#include <algorithm>
#include <cstring>

namespace tempowin::user {

// Supplies the answers for messages a window leaves alone: its stored text, closing, painting, the
// cursor and control colours. DefWindowProcA looks up the window record and works on its text,
// style and class; an unknown handle gets 0. The small helpers before it are shared with the
// dialog code, which uses them to recognise colour messages and to erase its background.
bool IsControlColorMessage(UINT msg) {
    switch (msg) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return true;
    default:
        return false;
    }
}

// Edit and list boxes get the window colour, other controls the dialog face. The text background
// is set to match the brush, or text would stand in differently coloured boxes. The brush belongs
// to the system and must not be deleted.
LRESULT DefaultControlColor(UINT msg, HDC dc) {
    const bool window = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
    const int background = window ? COLOR_WINDOW : COLOR_3DFACE;
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(background));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(background));
}

void EraseClient(HWND hwnd, HDC dc, HBRUSH brush) {
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, brush);
}

} // namespace tempowin::user

using namespace tempowin::user;

extern "C" LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto w = FindWindow(hwnd);
    if (!w) {
        return 0;
    }
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) {
            w->text = cs->lpszName;
        }
        // FALSE here would make window creation fail.
        return TRUE;
    }
    case WM_SETTEXT:
        // A null pointer clears the text.
        w->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case WM_GETTEXT: {
        // A size of 0 has to leave here, since wParam - 1 below would wrap to a huge count.
        if (wParam == 0 || lParam == 0) {
            return 0;
        }
        auto* out = reinterpret_cast<LPSTR>(lParam);
        // One byte is kept for the terminator: "Hello" into a buffer of 4 gives min(5, 3) = 3, so
        // "Hel" is stored and 3 returned.
        size_t count = std::min(w->text.size(), static_cast<size_t>(wParam) - 1);
        std::memcpy(out, w->text.data(), count);
        out[count] = '\0';
        return static_cast<LRESULT>(count);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        // The system uses the low four bits of wParam itself, so they are masked off before
        // comparing.
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            SendMessageA(hwnd, WM_CLOSE, 0, 0);
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // The pair draws nothing but validates the update region; without it WM_PAINT would keep
        // coming back.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_NCPAINT:
        PaintNonClient(hwnd);
        return 0;
    case WM_ERASEBKGND:
        // The class background brush, as documented: nothing erased without one.
        if (HBRUSH brush = w->windowClass->info.hbrBackground) {
            EraseClient(hwnd, reinterpret_cast<HDC>(wParam), brush);
            return 1;
        }
        return 0;
    case WM_NCHITTEST:
        // The casts to short keep the sign of the coordinates: a low word of 0xFFF6 is x = -10, as
        // happens left of the primary screen.
        return NonClientHitTest(
            hwnd, POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
    case WM_MOUSEWHEEL:
        // A child that does not scroll hands the wheel to its parent.
        if ((w->style & WS_CHILD) && w->parent) {
            // The parent may pass it on in the same way, so the wheel climbs until a window
            // handles it or is not a child.
            return SendMessageA(w->parent, msg, wParam, lParam);
        }
        return 0;
    case WM_SETCURSOR:
        if (w->windowClass->info.hCursor) {
            SetCursor(w->windowClass->info.hCursor);
            return TRUE;
        }
        return FALSE;
    default:
        if (IsControlColorMessage(msg)) {
            // Reached when the message's receiver did not choose colours, so a control still gets
            // a usable brush.
            return DefaultControlColor(msg, reinterpret_cast<HDC>(wParam));
        }
        return 0;
    }
}
