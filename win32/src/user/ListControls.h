// The LISTBOX and COMBOBOX classes, and the list a drop-down combo box drops
// (class "ComboLBox", a list box in a pop-up window that reports to its combo
// box rather than to a parent).
#pragma once

#include <windows.h>

namespace tempowin::user {

LRESULT CALLBACK ListBoxWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ComboListWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ComboBoxWndProc(HWND, UINT, WPARAM, LPARAM);

// Registers the three classes (once; later calls do nothing).
void RegisterListControls();

inline constexpr char kComboListClassName[] = "ComboLBox";

// What a dropped list tells its combo box (wParam the item, or -1): the
// person chose an item, or closed the list without choosing.
inline constexpr UINT kComboListChosen = WM_USER + 0x100;
inline constexpr UINT kComboListCancelled = WM_USER + 0x101;
// What the combo box tells its dropped list: begin tracking the pointer.
inline constexpr UINT kComboListTrack = WM_USER + 0x102;

// Width of the scroll bar drawn inside a list with WS_VSCROLL, and of the
// button of a drop-down combo box.
inline constexpr int kScrollBarWidth = 16;

} // namespace tempowin::user
