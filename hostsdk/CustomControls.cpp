// The host's custom controls as window classes, their interfaces, the
// automation that drives them, and CenterWindow.
#include <tempohost/CustomControls.h>

#include "hostsdk/ControlObjects.h"

#include <charconv>
#include <cstring>

namespace hostsdk {

// Sends to the parent and waits for it to finish, so the handler runs inside the caller. The
// control's id is in the low word, as in WM_COMMAND: id 1005 with high 1 gives 0x000103ED. Without
// a window or parent nothing is sent.
void ControlObject::Notify(UINT message, WORD high, LPARAM lParam) const {
    if (window == nullptr) {
        return;
    }
    HWND parent = GetParent(window);
    if (parent == nullptr) {
        return;
    }
    const WORD id = static_cast<WORD>(GetDlgCtrlID(window));
    SendMessageA(parent, message, MAKEWPARAM(id, high), lParam);
}

namespace {

// The window procedure is compared before the extra bytes are read, because another class may keep
// something else there or have none. A window whose procedure has been replaced is therefore not
// recognised. The result may also be null while no object is stored.
template <typename Object> Object* ObjectOf(HWND window, WNDPROC proc) {
    if (!IsWindow(window) ||
        GetWindowLongPtrA(window, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(proc)) {
        return nullptr;
    }
    return reinterpret_cast<Object*>(GetWindowLongPtrA(window, 0));
}

} // namespace

SpinnerObject* SpinnerOf(HWND window) {
    return ObjectOf<SpinnerObject>(window, SpinnerProc);
}
CustEditObject* CustEditOf(HWND window) {
    return ObjectOf<CustEditObject>(window, CustEditProc);
}
SwatchObject* SwatchOf(HWND window) {
    return ObjectOf<SwatchObject>(window, ColorSwatchProc);
}

std::string FormatFloat(float v) {
    // to_chars writes the shortest text that reads back as the same float, so 0.1f gives "0.1",
    // whatever the locale. It adds no terminator, hence the end pointer.
    char text[32];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, v);
    return std::string(text, end.ptr);
}

} // namespace hostsdk

using namespace hostsdk;

namespace {

// The double-click style matters to the controls: without it no WM_LBUTTONDBLCLK would arrive, and
// the edit selects words on it.
void Register(HINSTANCE instance, const char* name, WNDPROC proc) {
    WNDCLASSA wc{};
    // Global: the dialogs that hold these controls belong to the plug-in's
    // module, not to the host's.
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    // Room for the one pointer that ObjectOf reads at offset 0.
    wc.cbWndExtra = static_cast<int>(sizeof(LONG_PTR));
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    WNDCLASSA existing;
    // A class already registered for this instance is left as it is, so initialising twice changes
    // nothing.
    if (!GetClassInfoA(instance, name, &existing)) {
        RegisterClassA(&wc);
    }
}

// The automation below acts only on controls a user could reach; a hidden parent makes its
// children invisible too.
bool Usable(HWND window) {
    return IsWindowVisible(window) && IsWindowEnabled(window);
}

} // namespace

void InitCustomControls(HINSTANCE instance) {
    Register(instance, "CustEdit", CustEditProc);
    Register(instance, "SpinnerControl", SpinnerProc);
    Register(instance, "ColorSwatch", ColorSwatchProc);
}

// Works in screen coordinates, centring on the parent's window or, without one, on the primary
// screen. A parent from 100 to 900 and a window 300 wide give 100 + (800 - 300) / 2 = 350.
void CenterWindow(HWND window, HWND parent) {
    RECT self;
    if (!GetWindowRect(window, &self)) {
        return;
    }
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (parent != nullptr && !GetWindowRect(parent, &area)) {
        return;
    }
    LONG width = self.right - self.left;
    LONG height = self.bottom - self.top;
    POINT at{area.left + ((area.right - area.left) - width) / 2,
             area.top + ((area.bottom - area.top) - height) / 2};
    // A child is placed relative to its parent's client area, so the screen position is converted
    // first.
    if ((GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD) != 0) {
        ScreenToClient(GetParent(window), &at);
    }
    SetWindowPos(window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Each non-null result holds a reference that the caller gives back through ReleaseISpinner; the
// edit and swatch getters pair up in the same way.
ISpinnerControl* GetISpinner(HWND window) {
    SpinnerObject* spinner = SpinnerOf(window);
    if (spinner == nullptr) {
        return nullptr;
    }
    spinner->AddRef();
    return spinner;
}

void ReleaseISpinner(ISpinnerControl* spinner) {
    if (spinner != nullptr) {
        static_cast<SpinnerObject*>(spinner)->Release();
    }
}

ICustEdit* GetICustEdit(HWND window) {
    CustEditObject* edit = CustEditOf(window);
    if (edit == nullptr) {
        return nullptr;
    }
    edit->AddRef();
    return edit;
}

void ReleaseICustEdit(ICustEdit* edit) {
    if (edit != nullptr) {
        static_cast<CustEditObject*>(edit)->Release();
    }
}

// Unlike the other getters this one also changes the control: every call overwrites the colour and
// title.
IColorSwatch* GetIColorSwatch(HWND window, PackedRGB color, const char* title) {
    SwatchObject* swatch = SwatchOf(window);
    if (swatch == nullptr) {
        return nullptr;
    }
    swatch->AddRef();
    swatch->SetColor(color, 0);
    swatch->SetTitle(title);
    return swatch;
}

void ReleaseIColorSwatch(IColorSwatch* swatch) {
    if (swatch != nullptr) {
        static_cast<SwatchObject*>(swatch)->Release();
    }
}

// One pixel a step keeps the coordinates within the 16 bits a mouse message has.
constexpr int kMaxDragSteps = 30000;

// Replays a drag as posted mouse messages and returns before the spinner has handled them; TRUE
// means queued, not finished. From y = 10, 3 steps post moves to 9, 8 and 7, each worth one step.
BOOL TempoSpinnerDrag(HWND spinner, int steps, BOOL accept) {
    if (SpinnerOf(spinner) == nullptr || !Usable(spinner) || steps == 0 || steps < -kMaxDragSteps ||
        steps > kMaxDragSteps) {
        return FALSE;
    }
    RECT client;
    GetClientRect(spinner, &client);
    const int x = client.right / 2;
    const int y = client.bottom / 2;
    PostMessageA(spinner, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    const int direction = steps < 0 ? 1 : -1; // up the screen is up the scale
    const int count = steps < 0 ? -steps : steps;
    for (int k = 1; k <= count; ++k) {
        PostMessageA(spinner, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y + direction * k));
    }
    const LPARAM end = MAKELPARAM(x, y + direction * count);
    // The right button makes the spinner take the drag back and end it, so the left release that
    // follows finds no drag and does nothing.
    if (!accept) {
        PostMessageA(spinner, WM_RBUTTONDOWN, MK_LBUTTON, end);
        PostMessageA(spinner, WM_RBUTTONUP, MK_LBUTTON, end);
    }
    PostMessageA(spinner, WM_LBUTTONUP, 0, end);
    return TRUE;
}

BOOL TempoSetEditText(HWND edit, LPCSTR text) {
    if (CustEditOf(edit) == nullptr || !Usable(edit) || text == nullptr) {
        return FALSE;
    }
    SetFocus(edit);
    // Posted rather than sent, so it stays in line ahead of the characters, which then replace the
    // old text.
    PostMessageA(edit, kEditSelectAll, 0, 0);
    for (const char* p = text; *p != '\0'; ++p) {
        // The cast keeps characters above 0x7F from being sign-extended into wParam.
        PostMessageA(edit, WM_CHAR, static_cast<BYTE>(*p), 1);
    }
    // Enter reaches the edit after the last character and confirms the whole text.
    PostMessageA(edit, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageA(edit, WM_KEYUP, VK_RETURN, static_cast<LPARAM>(0xC0000001u));
    return TRUE;
}

// Acceptance travels in lParam; the result tells only whether the message was queued.
BOOL TempoPickSwatchColor(HWND swatch, PackedRGB color, BOOL accept) {
    if (SwatchOf(swatch) == nullptr || !Usable(swatch)) {
        return FALSE;
    }
    return PostMessageA(swatch, kSwatchPick, color, accept ? 1 : 0);
}

BOOL GetSpinnerState(HWND spinner, SpinnerState* state) {
    SpinnerObject* object = SpinnerOf(spinner);
    if (object == nullptr || state == nullptr) {
        return FALSE;
    }
    *state = object->State();
    return TRUE;
}

// Colour and title are each optional. A title too long for the buffer is cut and still terminated.
BOOL GetSwatchState(HWND swatch, PackedRGB* color, LPSTR title, int titleSize) {
    SwatchObject* object = SwatchOf(swatch);
    if (object == nullptr) {
        return FALSE;
    }
    if (color != nullptr) {
        *color = object->GetColor();
    }
    if (title != nullptr && titleSize > 0) {
        const std::string& t = object->Title();
        const size_t count = t.size() < size_t(titleSize) ? t.size() : size_t(titleSize) - 1;
        std::memcpy(title, t.data(), count);
        title[count] = '\0';
    }
    return TRUE;
}
