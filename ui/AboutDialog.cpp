/*
 * Runs the plug-in's about box as a modal dialog: ShowAboutBox waits until AboutDialogProc ends
 * it, and returns 1 for OK or 0 for Cancel.
 */
#include "ui/AboutDialog.h"

#include "filter/PluginInfo.h"
#include "filter/TimecodeFilter.h"
#include "host/CustomControls.h"
#include "plugin/PluginModule.h"

int TimecodeFilter::ShowAboutBox(HWND parent) {
    // The result is -1 if the dialog cannot be created.
    return static_cast<int>(DialogBoxParamA(ModuleInstance(),
                                            MAKEINTRESOURCEA(PluginInfo.aboutDialogId), parent,
                                            AboutDialogProc, reinterpret_cast<LPARAM>(this)));
}

INT_PTR CALLBACK AboutDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG:
        CenterWindow(hwnd, GetParent(hwnd));
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            EndDialog(hwnd, 1);
            break;
        case IDCANCEL:
            EndDialog(hwnd, 0);
            break;
        default:
            break;
        }
        // Commands from other controls count as handled too, though nothing is done for them.
        return TRUE;
    default:
        return FALSE;
    }
}
