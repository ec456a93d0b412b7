// The calls on a dialog's controls by id: finding them, their texts, numbers
// and check states.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

// Walks only the direct children, in sibling order, so the first of several controls with the same
// id wins and a control nested inside another is not found.
extern "C" HWND WINAPI GetDlgItem(HWND dialog, int id) {
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // Ids are compared by their low 16 bits, so an id given as -1 matches a control whose id
        // is 0xFFFF.
        if (static_cast<WORD>(GetDlgCtrlID(child)) == static_cast<WORD>(id)) {
            return child;
        }
    }
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

extern "C" LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wParam,
                                              LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessageA(control, msg, wParam, lParam) : 0;
}

extern "C" BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) {
        return FALSE;
    }
    SendMessageA(control, BM_SETCHECK, check, 0);
    return TRUE;
}

extern "C" UINT WINAPI IsDlgButtonChecked(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    return control ? static_cast<UINT>(SendMessageA(control, BM_GETCHECK, 0, 0)) : 0;
}

extern "C" BOOL WINAPI SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SetWindowTextA(control, text) : FALSE;
}

extern "C" UINT WINAPI GetDlgItemTextA(HWND dialog, int id, LPSTR text, int maxCount) {
    // Emptied before the lookup, so a missing control leaves an empty string rather than the
    // buffer's old contents.
    if (text && maxCount > 0) {
        text[0] = '\0';
    }
    HWND control = GetDlgItem(dialog, id);
    return control ? static_cast<UINT>(GetWindowTextA(control, text, maxCount)) : 0;
}

// A return of 0 is either the number or a failure; only translated tells them apart.
extern "C" UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    char text[64];
    if (translated) {
        *translated = FALSE;
    }
    if (!GetDlgItemTextA(dialog, id, text, sizeof text)) {
        return 0;
    }
    char* end = nullptr;
    long long v = std::strtoll(text, &end, 10);
    // The whole text must be a number: "12" passes, "12a" does not, and "-1" passes only when
    // signed. Text too long for strtoll comes back as its largest or smallest value, which the
    // range tests refuse.
    if (end == text || *end != '\0' || (!isSigned && v < 0) || v > 0xFFFFFFFFLL ||
        v < -0x80000000LL) {
        return 0;
    }
    if (translated) {
        *translated = TRUE;
    }
    // A negative number keeps its 32-bit pattern: -5 returns as 0xFFFFFFFB.
    return static_cast<UINT>(v);
}

extern "C" BOOL WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    // The longest result, "-2147483648", takes 12 bytes with its terminator.
    char text[16];
    if (isSigned) {
        std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    } else {
        std::snprintf(text, sizeof text, "%u", value);
    }
    return SetDlgItemTextA(dialog, id, text);
}
