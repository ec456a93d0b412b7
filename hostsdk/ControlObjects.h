// The objects behind the custom control windows. Each window owns one object
// from WM_NCCREATE; the object counts the window and every interface handed
// out, so an interface released after its window went away stays valid.
#pragma once

#include <windows.h>

#include "host/ControlInterfaces.h"

#include <tempohost/CustomControls.h>

#include <algorithm>
#include <string>

namespace hostsdk {

class ControlObject {
public:
    ControlObject(const ControlObject&) = delete;
    ControlObject& operator=(const ControlObject&) = delete;

    void AddRef() { ++references; }
    void Release() {
        if (--references == 0) {
            delete this;
        }
    }
    // Null once the window is gone.
    HWND Window() const { return window; }
    void Detach() { window = nullptr; }

protected:
    explicit ControlObject(HWND w) : window(w) {}
    virtual ~ControlObject() = default;
    // Sends a notification to the window's parent: low word the id.
    void Notify(UINT message, WORD high, LPARAM lParam) const;

private:
    HWND window;
    int references = 1; // the window's own
};

class SpinnerObject final : public ControlObject, public ISpinnerControl {
public:
    explicit SpinnerObject(HWND w) : ControlObject(w) {}

    void SetLimits(int minimum, int maximum, int limitCurrent) override;
    void SetLimits(float minimum, float maximum, int limitCurrent) override;
    void SetValue(int v, int notify) override;
    void SetValue(float v, int notify) override;
    int GetIVal() override;
    float GetFVal() override;
    void LinkToEdit(HWND edit, EditSpinnerType type) override;
    void SetKeyBrackets(int on) override;
    int IsKeyBracketsOn() override { return keyBrackets ? 1 : 0; }

    // A value from the user (a drag or a confirmed edit): kept within the
    // limits, made whole for whole-valued spinners, shown, and announced.
    void UserSetValue(double v);
    // The value as the linked edit shows it.
    std::string Text() const;
    bool Fractional() const { return fractional; }
    SpinnerState State() const;
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);

private:
    void Limit(double minimum, double maximum, bool integers, int limitCurrent);
    void Store(double v, bool notify);
    void ShowInEdit() const;
    void EndDrag(bool accept);
    // One step in the pressed arrow's direction: ten with Ctrl held.
    void Step(bool large);
    double Unit() const { return fractional ? 0.1 : 1.0; }

    double value = 0.0;
    double minimum = -1.0e30;
    double maximum = 1.0e30;
    bool integerLimits = false;
    bool fractional = false;
    bool keyBrackets = false;
    HWND edit = nullptr;
    // A press lasts from the button going down to its release; it steps
    // once on a click, again and again while held still, or becomes a drag
    // once the pointer moves up or down.
    bool dragging = false;
    bool moved = false;
    bool stepped = false;
    int direction = 1;       // the pressed arrow: 1 up, -1 down
    double pressValue = 0.0; // what a right click puts back
    double dragStart = 0.0;
    long long dragSteps = 0; // pixels moved up since the press, ten each with Ctrl
    int dragY = 0;
};

// What a custom edit shows besides its text: the selection and the caret,
// as character offsets, and how far the text is scrolled left in pixels.
struct EditView {
    bool focused = false;
    size_t selectionStart = 0;
    size_t selectionEnd = 0;
    size_t caret = 0;
    int scroll = 0;
};

class CustEditObject final : public ControlObject, public ICustEdit {
public:
    explicit CustEditObject(HWND w) : ControlObject(w) {}

    void SetText(const char* text) override;
    void GetText(char* text, int size) override;

    void LinkSpinner(HWND s) { linkedSpinner = s; }
    HWND LinkedSpinner() const { return linkedSpinner; }
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);

private:
    void Confirm();
    bool HasSelection() const { return anchor != caret; }
    size_t SelectionStart() const { return std::min(anchor, caret); }
    size_t SelectionEnd() const { return std::max(anchor, caret); }
    // Replaces the selection (or inserts at the caret) with text.
    void ReplaceSelection(const std::string& text);
    // Moves the caret, extending the selection or collapsing it.
    void MoveCaret(size_t to, bool extend);
    void SelectAll();
    // The character boundary nearest to x, in client coordinates.
    size_t OffsetAt(int x) const;
    int TextWidth(size_t count) const;
    void KeepCaretVisible();
    void Changed();

    std::string content;
    HFONT font = nullptr; // from WM_SETFONT
    HWND linkedSpinner = nullptr;
    bool modified = false; // typed into since the text was last set or confirmed
    bool focused = false;
    bool selecting = false; // the left button is down, dragging out a selection
    size_t anchor = 0;      // where the selection began
    size_t caret = 0;       // where it ends, and the caret stands
    int scroll = 0;
};

class SwatchObject final : public ControlObject, public IColorSwatch {
public:
    explicit SwatchObject(HWND w) : ControlObject(w) {}

    void SetColor(PackedRGB c, int notify) override;
    PackedRGB GetColor() override { return color; }

    void SetTitle(const char* text) { title = text != nullptr ? text : ""; }
    const std::string& Title() const { return title; }
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);

private:
    // Opens the colour picker: the press, the colours as they change, and the
    // release that accepts or takes them back, as kSwatchPick does at once.
    void Pick();

    PackedRGB color = 0;
    std::string title;
    bool picking = false; // the colour picker is open
    bool pressed = false; // the left button went down on the swatch
    bool focused = false;
};

// The object of a live control window of that class, or null.
SpinnerObject* SpinnerOf(HWND window);
CustEditObject* CustEditOf(HWND window);
SwatchObject* SwatchOf(HWND window);

LRESULT CALLBACK SpinnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK CustEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ColorSwatchProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Private messages the automation posts to the controls.
inline constexpr UINT kEditSelectAll = WM_USER + 0x100;
inline constexpr UINT kSwatchPick = WM_USER + 0x101; // wParam the colour, lParam accept

// Painting, into the client rectangle of each kind of control.
void PaintSpinner(HDC dc, const RECT& client, bool keyBrackets, bool pressedUp, bool pressedDown);
void PaintEdit(HDC dc, const RECT& client, HFONT font, const std::string& text, bool enabled,
               const EditView& view);
// The rectangle an edit's text is laid out in.
RECT EditTextArea(const RECT& client);
void PaintSwatch(HDC dc, const RECT& client, PackedRGB color, bool focused);

// Answers WM_PAINT: paint(dc, client) draws the whole client rectangle.
template <typename Paint> LRESULT PaintClient(HWND hwnd, Paint paint) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    paint(dc, client);
    EndPaint(hwnd, &ps);
    return 0;
}

// Shortest text that reads back as the same float.
std::string FormatFloat(float v);

// The window procedure of every control class: the window owns its object
// from WM_NCCREATE to WM_NCDESTROY, and the object outlives any message it is
// handling, even one that ends its window.
template <typename Object>
LRESULT ControlWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* object = reinterpret_cast<Object*>(GetWindowLongPtrA(hwnd, 0));
    if (msg == WM_NCCREATE && object == nullptr) {
        object = new Object(hwnd);
        SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(object));
    }
    if (object == nullptr) {
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, 0, 0);
        object->Detach();
        object->Release();
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    object->AddRef();
    LRESULT result = object->Handle(msg, wParam, lParam);
    object->Release();
    return result;
}

} // namespace hostsdk
