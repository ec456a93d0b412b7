// The LISTBOX and COMBOBOX classes, and the list a drop-down combo box drops
// (class "ComboLBox", a list box in a pop-up window that reports to its combo
// box rather than to a parent).
#pragma once

#include <windows.h>

#include "user/Metrics.h"

namespace tempowin::user {

LRESULT CALLBACK ListBoxWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ComboListWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ComboBoxWndProc(HWND, UINT, WPARAM, LPARAM);

inline constexpr char kComboListClassName[] = "ComboLBox";

// What a dropped list tells its combo box (wParam the item, or -1): the
// person chose an item, or closed the list without choosing.
inline constexpr UINT kComboListChosen = WM_USER + 0x100;
inline constexpr UINT kComboListCancelled = WM_USER + 0x101;
// What the combo box tells its dropped list: begin tracking the pointer.
inline constexpr UINT kComboListTrack = WM_USER + 0x102;

// The window procedure of a control kept as an object in its first window
// bytes: made by `make` (given the CREATESTRUCTA) at WM_NCCREATE, told of
// WM_NCDESTROY like any message, then deleted.
template <typename Object, typename Make>
LRESULT ObjectWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, Make make) {
    auto* object = reinterpret_cast<Object*>(GetWindowLongPtrA(hwnd, 0));
    if (msg == WM_NCCREATE && object == nullptr) {
        object = make(reinterpret_cast<const CREATESTRUCTA*>(lParam));
        SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(object));
    }
    if (object == nullptr) {
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    if (msg == WM_NCDESTROY) {
        const LRESULT result = object->Handle(msg, wParam, lParam);
        SetWindowLongPtrA(hwnd, 0, 0);
        delete object;
        return result;
    }
    return object->Handle(msg, wParam, lParam);
}

// Width of the scroll bar drawn inside a list with WS_VSCROLL, and of the
// button of a drop-down combo box.
inline constexpr int kScrollBarWidth = kScrollBarSize;

} // namespace tempowin::user
