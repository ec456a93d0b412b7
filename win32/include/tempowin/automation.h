// Extras of our Win32 subset for hosts and tests; the plug-in never includes
// this. There is no screen: a modal dialog is answered by an automation hook
// that runs inside its modal loop and acts on the dialog with ordinary
// window messages, as a person at the keyboard and mouse would.
//
// The hook is called once the dialog has been created, initialised and shown
// (TEMPO_AUTOMATION_OPENED) and again each time the dialog's queue runs dry
// (TEMPO_AUTOMATION_IDLE), until the dialog ends. Nested modal loops (a
// dialog opened from a dialog) call the same hook with their own window.
//
// The hook answers TRUE to be called again at the next idle moment, FALSE
// when it has nothing more to do. A dialog still open after its hook gave up
// (or after 1000 idle calls in a row without a message in between) is closed
// as the close box would close it; one that ignores even that ends with -1.
//
// Without a hook, DialogBoxParamA fails with -1 and never calls the dialog
// procedure.
#pragma once

#include <windef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TEMPO_AUTOMATION_OPENED 1
#define TEMPO_AUTOMATION_IDLE 2

typedef BOOL (*TempoAutomationProc)(HWND dialog, UINT event, void* context);

// Installs the process's hook (null removes it).
void TempoSetAutomation(TempoAutomationProc proc, void* context);
BOOL TempoHasAutomation(void);

// Finding controls: by id anywhere below `root` (GetDlgItem looks only at
// direct children), or by window text, compared exactly with any '&'
// mnemonic markers left out ("&OK" is found as "OK").
HWND TempoFindControl(HWND root, int id);
HWND TempoFindControlByText(HWND root, LPCSTR text);

// Input, posted into the thread's queue so that it takes the same road as a
// person's: a left click at the control's centre; text typed as WM_CHAR
// after focusing the control; a key (VK_RETURN, VK_ESCAPE, VK_TAB, VK_SPACE,
// ...) pressed and released at the focused window when it lies within
// `window`, else at `window`; the close box of a top-level window; a
// WM_COMMAND notification from control `id` of `dialog`. FALSE when the
// target is not a window, or is hidden or disabled.
BOOL TempoClick(HWND control);
BOOL TempoTypeText(HWND control, LPCSTR text);
BOOL TempoPressKey(HWND window, UINT virtualKey);
BOOL TempoPressCloseBox(HWND window);
BOOL TempoNotify(HWND dialog, int id, UINT code);

// The packed DIB (BITMAPINFOHEADER, colour table, bits) that an SS_BITMAP
// static shows from its module's resources; null when it shows none.
const void* TempoStaticBitmap(HWND control, DWORD* size);

// Message boxes are watched and answered through tempowin/messagebox.h.

#ifdef __cplusplus
}

#include <functional>
#include <utility>

namespace tempowin {

// Installs a script as the hook for the life of this object.
class ScopedAutomation {
public:
    using Script = std::function<bool(HWND dialog, UINT event)>;

    explicit ScopedAutomation(Script script) : script_(std::move(script)) {
        TempoSetAutomation(&ScopedAutomation::Call, this);
    }
    ~ScopedAutomation() { TempoSetAutomation(nullptr, nullptr); }
    ScopedAutomation(const ScopedAutomation&) = delete;
    ScopedAutomation& operator=(const ScopedAutomation&) = delete;

private:
    static BOOL Call(HWND dialog, UINT event, void* context) {
        return static_cast<ScopedAutomation*>(context)->script_(dialog, event) ? TRUE : FALSE;
    }
    Script script_;
};

} // namespace tempowin
#endif
