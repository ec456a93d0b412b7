// A dialog's-eye view of the custom controls: a parent window with a spinner
// (id 20), a custom edit (21) and a colour swatch (22), driven through their
// input and heard through the notifications they send.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "host/ControlInterfaces.h"

#include <tempohost/CustomControls.h>

namespace controlstest {

// One recorded notification. The defaulted equality compares all the fields, so an expected list
// has to match in order, sender id, high word, lParam and value at once.
struct Notice {
    UINT message;
    WORD id;
    WORD high;
    LPARAM lParam;
    double spinnerValue; // of the sending spinner, as the parent sees it then
    friend bool operator==(const Notice&, const Notice&) = default;
};

// Inline, so the window procedure and the tests of whichever source includes this header share one
// list.
inline std::vector<Notice> notices;

inline LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // lParam is read as a spinner interface just for the two messages named below.
    // WM_CUSTEDIT_ENTER carries a window handle there, so the cast must not spread to the whole
    // range.
    if (msg >= WM_SPINNER_CHANGE && msg <= WM_CUSTEDIT_ENTER) {
        double value = 0.0;
        if (msg == WM_SPINNER_CHANGE || msg == WM_SPINNER_BUTTONUP) {
            value = reinterpret_cast<ISpinnerControl*>(lParam)->GetFVal();
        }
        notices.push_back({msg, LOWORD(wParam), HIWORD(wParam), lParam, value});
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Drains the queue and returns, where GetMessageA would wait for more. Posted input takes effect
// here, so expectations about it come after this call.
inline void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

inline std::string TextOf(HWND window) {
    char text[256];
    GetWindowTextA(window, text, sizeof text);
    return text;
}

class ControlsTest : public testing::Test {
protected:
    void SetUp() override {
        InitCustomControls(reinterpret_cast<HINSTANCE>(0x1000));
        WNDCLASSA wc{};
        wc.lpfnWndProc = ParentProc;
        wc.lpszClassName = "ControlsTestParent";
        RegisterClassA(&wc);
        parent = CreateWindowExA(0, "ControlsTestParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300,
                                 nullptr, nullptr, nullptr, nullptr);
        spinnerWindow = Child("SpinnerControl", 20, 0);
        editWindow = Child("CustEdit", 21, 20);
        swatchWindow = Child("ColorSwatch", 22, 40);
        spinner = GetISpinner(spinnerWindow);
        edit = GetICustEdit(editWindow);
        // A failed assertion in SetUp skips the test body, but TearDown still runs and may then
        // release a null pointer.
        ASSERT_NE(spinner, nullptr);
        ASSERT_NE(edit, nullptr);
        Pump();
        // Drops whatever creating the controls announced, so a test begins with an empty list.
        notices.clear();
    }
    void TearDown() override {
        ReleaseISpinner(spinner);
        ReleaseICustEdit(edit);
        DestroyWindow(parent);
        Pump();
    }
    HWND Child(const char* cls, int id, int y) {
        // For a child window the menu argument holds the id, which comes back in the low word of a
        // notification's wParam.
        return CreateWindowExA(0, cls, "Color", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, y, 40, 16,
                               parent, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr,
                               nullptr);
    }
    LPARAM SpinnerParam() const { return reinterpret_cast<LPARAM>(spinner); }

    HWND parent = nullptr;
    HWND spinnerWindow = nullptr;
    HWND editWindow = nullptr;
    HWND swatchWindow = nullptr;
    ISpinnerControl* spinner = nullptr;
    ICustEdit* edit = nullptr;
};

} // namespace controlstest
