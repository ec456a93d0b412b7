// Dialog boxes: a dialog built from its template, with its controls, font and
// dialog units, and the modal loop of DialogBoxParamA that runs until
// EndDialog.
#include "user/Automation.h"
#include "user/Dialog.h"
#include "user/Input.h"

#include "kernel/ResourceModule.h"

#include <tempowin/automation.h>
#include <tempowin/resources.h>

#include <cstdio>

namespace tempowin::user {

namespace {

// Idle rounds in which the automation neither posted anything nor ended the
// dialog, after which it counts as having given up.
constexpr int kIdleRoundsWithoutProgress = 1000;

int Scale(int units, int base, int divisor) {
    // Rounds to nearest, as MulDiv does, for negative positions too.
    long long v = static_cast<long long>(units) * base;
    return static_cast<int>(v >= 0 ? (v + divisor / 2) / divisor : -((-v + divisor / 2) / divisor));
}

const char* StandardClassName(WORD ordinal) {
    switch (ordinal) {
    case 0x0080:
        return "Button";
    case 0x0081:
        return "Edit";
    case 0x0082:
        return "Static";
    case 0x0083:
        return "ListBox";
    case 0x0084:
        return "ScrollBar";
    case 0x0085:
        return "ComboBox";
    default:
        return nullptr;
    }
}

// The template's font at 96 dpi. The face may be missing here ("MS Sans
// Serif" is); GDI then draws with its nearest match.
HFONT CreateDialogFont(const DialogTemplate& t) {
    LOGFONTA lf{};
    lf.lfHeight = -Scale(t.pointSize, 96, 72);
    lf.lfWeight = t.weight ? t.weight : FW_NORMAL;
    lf.lfItalic = t.italic;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", t.typeface.c_str());
    return CreateFontIndirectA(&lf);
}

HWND CreateDialogFromTemplate(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc,
                              LPARAM initParam) {
    auto state = std::make_unique<DialogState>();
    // Base units belong to each dialog. They are those of "MS Sans Serif" 8 at
    // 96 dpi, the font the templates name, rather than measured from whatever
    // font stands in for it, so that layouts do not move with the fonts
    // installed.
    int baseX = state->baseX;
    int baseY = state->baseY;

    DWORD style = t.style & ~WS_VISIBLE;
    DWORD exStyle = t.exStyle;
    if (style & DS_MODALFRAME) {
        exStyle |= WS_EX_DLGMODALFRAME;
    }
    RECT frame{0, 0, Scale(t.cx, baseX, 4), Scale(t.cy, baseY, 8)};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    int width = frame.right - frame.left;
    int height = frame.bottom - frame.top;
    POINT at{Scale(t.x, baseX, 4), Scale(t.y, baseY, 8)};
    if (style & DS_CENTER) {
        at = POINT{(GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                   (GetSystemMetrics(SM_CYSCREEN) - height) / 2};
    } else if (!(style & DS_ABSALIGN) && owner && !(style & WS_CHILD)) {
        ClientToScreen(owner, &at);
    }

    std::string className = t.windowClass.IsEmpty()   ? kDialogClassName
                            : t.windowClass.isOrdinal ? std::to_string(t.windowClass.ordinal)
                                                      : t.windowClass.text;
    HWND dialog = CreateWindowInternal(exStyle, className.c_str(), t.title.c_str(), style, at.x,
                                       at.y, width, height, owner, nullptr, instance, nullptr,
                                       DLGWINDOWEXTRA, std::move(state));
    if (!dialog) {
        return nullptr;
    }
    SetWindowLongPtrA(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    HFONT font = nullptr;
    if (t.hasFont) {
        font = CreateDialogFont(t);
        StateOf(dialog)->ownedFont = font;
        SendMessageA(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    }

    for (const DialogItemTemplate& item : t.items) {
        std::string itemClass;
        if (item.windowClass.isOrdinal) {
            const char* name = StandardClassName(item.windowClass.ordinal);
            itemClass = name ? name : "";
        } else {
            itemClass = item.windowClass.text;
        }
        // An ordinal text (a static's bitmap) travels as 0xFF and the number.
        char ordinalText[4] = {};
        const char* text = item.text.text.c_str();
        if (item.text.isOrdinal) {
            ordinalText[0] = static_cast<char>(0xFF);
            ordinalText[1] = static_cast<char>(item.text.ordinal & 0xFF);
            ordinalText[2] = static_cast<char>(item.text.ordinal >> 8);
            text = ordinalText;
        }
        auto* id = reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(item.id));
        void* data =
            item.creationData.empty() ? nullptr : const_cast<BYTE*>(item.creationData.data());
        HWND control = itemClass.empty()
                           ? nullptr
                           : CreateWindowExA(item.exStyle | WS_EX_NOPARENTNOTIFY, itemClass.c_str(),
                                             text, item.style | WS_CHILD, Scale(item.x, baseX, 4),
                                             Scale(item.y, baseY, 8), Scale(item.cx, baseX, 4),
                                             Scale(item.cy, baseY, 8), dialog, id, instance, data);
        if (!control) {
            if (t.style & DS_NOFAILCREATE) {
                continue;
            }
            std::fprintf(stderr, "dialog \"%s\": cannot create control %lu of class \"%s\"\n",
                         t.title.c_str(), static_cast<unsigned long>(item.id & 0xFFFF),
                         itemClass.c_str());
            DestroyWindow(dialog);
            return nullptr;
        }
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    }

    HWND first = FirstTabStop(dialog);
    if (SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam)) {
        first = FirstTabStop(dialog); // the procedure may have changed the controls
        if (first && IsWindow(dialog)) {
            SetFocus(first);
        }
    }
    if (IsWindow(dialog) && (t.style & WS_VISIBLE) && !(StateOf(dialog)->ended)) {
        ShowWindow(dialog, SW_SHOWNORMAL);
    }
    return IsWindow(dialog) ? dialog : nullptr;
}

INT_PTR RunModalLoop(HWND dialog) {
    bool opened = false;
    bool gaveUp = false;
    bool closePressed = false;
    int idleWithoutProgress = 0;
    while (DialogState* state = StateOf(dialog)) {
        if (state->ended) {
            break;
        }
        MSG msg;
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            idleWithoutProgress = 0;
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam)); // for the outer loop
                EndDialog(dialog, 0);
                break;
            }
            if (!IsDialogMessageA(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            continue;
        }
        // A modal dialog is shown whatever its template says.
        if (!IsWindowVisible(dialog)) {
            ShowWindow(dialog, SW_SHOWNORMAL);
            continue;
        }
        if (!(GetWindowLongPtrA(dialog, GWL_STYLE) & DS_NOIDLEMSG)) {
            if (HWND owner = GetParent(dialog)) {
                SendMessageA(owner, WM_ENTERIDLE, 0, reinterpret_cast<LPARAM>(dialog));
            }
        }
        // A person at the display answers a dialog nobody scripts.
        if (!gaveUp && !TempoHasAutomation() && DisplayOpen()) {
            WaitForDisplayInput(-1);
            continue;
        }
        if (!gaveUp) {
            bool installed = false;
            BOOL more = RunAutomation(
                dialog, opened ? TEMPO_AUTOMATION_IDLE : TEMPO_AUTOMATION_OPENED, &installed);
            opened = true;
            if (!installed || !more || ++idleWithoutProgress > kIdleRoundsWithoutProgress) {
                gaveUp = true;
            }
            continue;
        }
        // Nobody will answer this dialog: close it as the close box would, and
        // end it outright when it ignores that.
        if (!closePressed) {
            closePressed = true;
            PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
            continue;
        }
        char title[256];
        GetWindowTextA(dialog, title, sizeof title);
        std::fprintf(stderr,
                     "dialog \"%s\" ignored its close box with nothing left to drive it; "
                     "ending it with -1\n",
                     title);
        EndDialog(dialog, -1);
    }
    DialogState* state = StateOf(dialog);
    return state ? state->result : -1;
}

} // namespace

} // namespace tempowin::user

using namespace tempowin::user;

extern "C" INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND parent,
                                          DLGPROC proc, LPARAM initParam) {
    const tempowin::ResourceEntry* resource =
        tempowin::FindModuleResource(instance, templateName, RT_DIALOG);
    if (resource == nullptr) {
        return -1;
    }
    tempowin::DialogTemplate t;
    std::string error;
    if (!tempowin::ParseDialogTemplate(resource->data, t, &error)) {
        std::fprintf(stderr, "dialog template is corrupt: %s\n", error.c_str());
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return -1;
    }
    // Without a screen only the automation can answer a dialog.
    if (!TempoHasAutomation() && !DisplayOpen()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (parent && !IsWindow(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    HWND dialog = CreateDialogFromTemplate(instance, t, parent, proc, initParam);
    if (!dialog) {
        return -1;
    }
    bool ownerDisabled = parent && !EnableWindow(parent, FALSE);
    INT_PTR result = RunModalLoop(dialog);
    if (ownerDisabled) {
        EnableWindow(parent, TRUE);
    }
    DestroyWindow(dialog);
    return result;
}

extern "C" BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
    DialogState* state = StateOf(dialog);
    if (!state) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    state->ended = true;
    state->result = result;
    return TRUE;
}

extern "C" BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect) {
    DialogState* state = StateOf(dialog);
    if (!state || rect == nullptr) {
        return FALSE;
    }
    rect->left = Scale(rect->left, state->baseX, 4);
    rect->right = Scale(rect->right, state->baseX, 4);
    rect->top = Scale(rect->top, state->baseY, 8);
    rect->bottom = Scale(rect->bottom, state->baseY, 8);
    return TRUE;
}

// The system font's base units.
extern "C" LONG WINAPI GetDialogBaseUnits(void) {
    return MAKELONG(8, 16);
}
