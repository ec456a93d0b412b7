// The colour picker: a modal dialog of the host's, on the same USER layer as
// the dialogs it serves. A palette to click, red, green and blue and hue,
// saturation and value as spinners with their edits, and the new colour
// beside the old; every change is heard at once by the swatch that opened it.
#include "hostsdk/ColorPicker.h"

#include "host/ControlInterfaces.h"
#include "host/CustomControls.h"
#include "hostsdk/ColorPickerIds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace hostsdk {

namespace {

constexpr char kGridClass[] = "ColorPickerGrid";
// The grid's own messages: select a cell (wParam, -1 for none) without a
// notice, and ask which cell is selected.
constexpr UINT kGridSelect = WM_USER + 1;
constexpr UINT kGridSelection = WM_USER + 2;

// Halves round away from zero, so 127.5 becomes 128.
int Round(double v) {
    return int(std::lround(v));
}

// The palette: seven hues, each from a pale tint to a dark shade, and a grey scale.
PackedRGB MakePaletteColor(int index) {
    const int row = index / kPaletteColumns;
    const int column = index % kPaletteColumns;
    if (column == kPaletteColumns - 1) {
        // Greys run evenly from white in the top row to black in the bottom one.
        const int grey = Round(255.0 * (kPaletteRows - 1 - row) / (kPaletteRows - 1));
        return Packed(Rgb{grey, grey, grey});
    }
    // The hues are indexed by column and the shades by row, so raising kPaletteColumns or
    // kPaletteRows needs further entries here.
    static constexpr int hues[] = {0, 30, 60, 120, 180, 240, 300};
    static constexpr Hsv shades[] = {{0, 25, 100}, {0, 50, 100}, {0, 100, 100},
                                     {0, 100, 75}, {0, 100, 50}, {0, 100, 25}};
    Hsv c = shades[row];
    c.h = hues[column];
    return Packed(RgbOf(c));
}

// Each edge is computed from the full width or height, so neighbours share edges and the rounding
// never leaves gaps. With 8 columns in 100 pixels, column 1 runs from 12 to 25 and column 2 from
// 25 to 37.
RECT CellRect(const RECT& client, int index) {
    const int row = index / kPaletteColumns;
    const int column = index % kPaletteColumns;
    const LONG w = client.right - client.left;
    const LONG h = client.bottom - client.top;
    return RECT{client.left + w * column / kPaletteColumns, client.top + h * row / kPaletteRows,
                client.left + w * (column + 1) / kPaletteColumns,
                client.top + h * (row + 1) / kPaletteRows};
}

// PtInRect leaves out the right and bottom edges, so a point on a shared edge belongs to one cell
// only; -1 means no cell was hit.
int CellAt(HWND grid, POINT p) {
    RECT client;
    GetClientRect(grid, &client);
    for (int i = 0; i < kPaletteColumns * kPaletteRows; ++i) {
        const RECT r = CellRect(client, i);
        if (PtInRect(&r, p)) {
            return i;
        }
    }
    return -1;
}

// Speaks to the dialog as a button would, with BN_CLICKED. The message is sent, not posted, so the
// dialog has taken up the new colour by the time this returns.
void NotifyParent(HWND grid) {
    SendMessageA(GetParent(grid), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(grid), BN_CLICKED),
                 reinterpret_cast<LPARAM>(grid));
}

void PaintGrid(HWND grid, HDC dc) {
    RECT client;
    GetClientRect(grid, &client);
    // The whole background is filled here because WM_ERASEBKGND is answered without erasing.
    FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
    const int selected = int(GetWindowLongPtrA(grid, GWLP_USERDATA));
    for (int i = 0; i < kPaletteColumns * kPaletteRows; ++i) {
        RECT cell = CellRect(client, i);
        // The first inset leaves room for the focus rectangle, the second for the selection frame
        // around the sunken edge.
        InflateRect(&cell, -1, -1);
        if (i == selected) {
            FrameRect(dc, &cell, GetSysColorBrush(COLOR_WINDOWTEXT));
        }
        InflateRect(&cell, -1, -1);
        // BF_ADJUST shrinks the cell to the inside of the edge, so the colour fill that follows
        // does not cover it.
        DrawEdge(dc, &cell, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        HBRUSH brush = CreateSolidBrush(COLORREF(PaletteColor(i)));
        FillRect(dc, &cell, brush);
        DeleteObject(brush);
    }
    if (GetFocus() == grid && selected >= 0) {
        RECT focus = CellRect(client, selected);
        DrawFocusRect(dc, &focus);
    }
}

// The selected index lives in the window's user data. kGridSelect changes it silently, while
// clicks and keys also notify the parent; this lets Show mark a cell without starting another
// round of updates.
LRESULT CALLBACK GridProc(HWND grid, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        // User data starts at zero, which would mean the first cell is selected.
        SetWindowLongPtrA(grid, GWLP_USERDATA, -1);
        return 0;
    case WM_GETDLGCODE:
        // Without this the dialog would use the arrow keys to move between controls.
        return DLGC_WANTARROWS;
    case kGridSelect:
        // The cast to int brings back the -1 that was sent as an unsigned WPARAM.
        SetWindowLongPtrA(grid, GWLP_USERDATA, LONG_PTR(int(wParam)));
        InvalidateRect(grid, nullptr, FALSE);
        return 0;
    case kGridSelection:
        return GetWindowLongPtrA(grid, GWLP_USERDATA);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        SetFocus(grid);
        const int i = CellAt(grid, POINT{short(LOWORD(lParam)), short(HIWORD(lParam))});
        if (i >= 0) {
            // Selection comes before the notice, because the dialog answers the notice by asking
            // for the selected cell.
            SendMessageA(grid, kGridSelect, WPARAM(i), 0);
            NotifyParent(grid);
        }
        return 0;
    }
    case WM_KEYDOWN: {
        // With nothing selected, i is -1 and any arrow goes to the first cell. Up stays put in the
        // top row, and down from the bottom row goes to the last cell.
        int i = int(GetWindowLongPtrA(grid, GWLP_USERDATA));
        const int count = kPaletteColumns * kPaletteRows;
        switch (wParam) {
        case VK_LEFT:
            i = i <= 0 ? 0 : i - 1;
            break;
        case VK_RIGHT:
            i = std::min(count - 1, i + 1);
            break;
        case VK_UP:
            i = i < kPaletteColumns ? std::max(i, 0) : i - kPaletteColumns;
            break;
        case VK_DOWN:
            i = i < 0 ? 0 : std::min(count - 1, i + kPaletteColumns);
            break;
        default:
            return 0;
        }
        SendMessageA(grid, kGridSelect, WPARAM(i), 0);
        NotifyParent(grid);
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The focus rectangle is drawn only while the grid has the focus, so a change of focus
        // needs a repaint.
        InvalidateRect(grid, nullptr, FALSE);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(grid, &ps);
        PaintGrid(grid, dc);
        EndPaint(grid, &ps);
        return 0;
    }
    default:
        return DefWindowProcA(grid, msg, wParam, lParam);
    }
}

// Ties an edit and its spinner to an upper limit. The order of kChannels is also that of
// Picker::spinners and of the value arrays in Show and OnSpinner, so all four must change
// together.
struct Channel {
    int edit;
    int spinner;
    int maximum;
};

// Red, green, blue, then hue, saturation, value.
constexpr std::array<Channel, 6> kChannels = {{
    {IDC_PICKER_RED_EDIT, IDC_PICKER_RED_SPIN, 255},
    {IDC_PICKER_GREEN_EDIT, IDC_PICKER_GREEN_SPIN, 255},
    {IDC_PICKER_BLUE_EDIT, IDC_PICKER_BLUE_SPIN, 255},
    {IDC_PICKER_HUE_EDIT, IDC_PICKER_HUE_SPIN, 360},
    {IDC_PICKER_SAT_EDIT, IDC_PICKER_SAT_SPIN, 100},
    {IDC_PICKER_VAL_EDIT, IDC_PICKER_VAL_SPIN, 100},
}};

// The state of one open dialog, held by RunColorPicker while the modal loop runs. Both colour
// forms are kept, since whole-number RGB cannot give back every hue and saturation. The brushes
// belong to this struct and are freed by Release.
struct Picker {
    std::string title;
    PackedRGB original = 0;
    Rgb rgb;
    Hsv hsv;
    const std::function<void(PackedRGB)>* changed = nullptr;
    std::array<ISpinnerControl*, 6> spinners{};
    HBRUSH newBrush = nullptr;
    HBRUSH oldBrush = nullptr;
    bool updating = false;
};

Picker* PickerOf(HWND dialog) {
    return reinterpret_cast<Picker*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// Only an exact match counts; the -1 for any other colour clears the grid's selection when Show
// passes it on.
int PaletteIndexOf(PackedRGB c) {
    for (int i = 0; i < kPaletteColumns * kPaletteRows; ++i) {
        if (PaletteColor(i) == c) {
            return i;
        }
    }
    return -1;
}

// Shows the picker's colour everywhere and tells the swatch.
void Show(HWND dialog, Picker& p, bool announce) {
    // While this is set, OnSpinner ignores notices. Otherwise one arriving midway would read some
    // spinners with new values and some with old, and take the mixture for a choice.
    p.updating = true;
    const int values[6] = {p.rgb.r, p.rgb.g, p.rgb.b, p.hsv.h, p.hsv.s, p.hsv.v};
    for (size_t i = 0; i < kChannels.size(); ++i) {
        // Spinners that already hold the value are left alone, which normally includes the one
        // being used.
        if (p.spinners[i] != nullptr && p.spinners[i]->GetIVal() != values[i]) {
            p.spinners[i]->SetValue(values[i], 0);
        }
    }
    const PackedRGB c = Packed(p.rgb);
    SendDlgItemMessageA(dialog, IDC_PICKER_GRID, kGridSelect, WPARAM(PaletteIndexOf(c)), 0);
    // A brush has one fixed colour, so it is replaced, and the old one deleted to free its GDI
    // handle. The swatch picks up the new brush when WM_CTLCOLORSTATIC arrives for its repaint.
    if (p.newBrush != nullptr) {
        DeleteObject(p.newBrush);
    }
    p.newBrush = CreateSolidBrush(COLORREF(c));
    InvalidateRect(GetDlgItem(dialog, IDC_PICKER_NEW), nullptr, TRUE);
    p.updating = false;
    // The callback comes last, when the controls and brush agree and updating is clear again. An
    // empty function is skipped.
    if (announce && p.changed != nullptr && *p.changed) {
        (*p.changed)(c);
    }
}

void Initialise(HWND dialog, Picker& p) {
    SetWindowTextA(dialog, p.title.c_str());
    CenterWindow(dialog, GetParent(dialog));
    p.rgb = Unpacked(p.original);
    p.hsv = HsvOf(p.rgb);
    for (size_t i = 0; i < kChannels.size(); ++i) {
        ISpinnerControl* s = GetISpinner(GetDlgItem(dialog, kChannels[i].spinner));
        p.spinners[i] = s;
        if (s != nullptr) {
            // Limits are in place before Show sets the first values. A control that yields no
            // spinner stays null, and the other functions step around it.
            s->SetLimits(0, kChannels[i].maximum, 0);
            s->LinkToEdit(GetDlgItem(dialog, kChannels[i].edit), EDITTYPE_INT);
        }
    }
    p.oldBrush = CreateSolidBrush(COLORREF(p.original));
    // Nothing has been chosen yet, so the opening colour is not announced.
    Show(dialog, p, false);
}

// Runs on WM_DESTROY, which a parent receives before its child windows are destroyed, so the
// spinner controls still exist. The colour itself stays for RunColorPicker to read.
void Release(Picker& p) {
    for (ISpinnerControl*& s : p.spinners) {
        ReleaseISpinner(s);
        s = nullptr;
    }
    for (HBRUSH* b : {&p.newBrush, &p.oldBrush}) {
        if (*b != nullptr) {
            DeleteObject(*b);
            *b = nullptr;
        }
    }
}

void OnSpinner(HWND dialog, Picker& p, int id) {
    if (p.updating) {
        return;
    }
    int v[6];
    for (size_t i = 0; i < kChannels.size(); ++i) {
        v[i] = p.spinners[i] != nullptr ? p.spinners[i]->GetIVal() : 0;
    }
    // The spinner that moved decides which triple leads; the other three values are then derived
    // from it.
    const bool hsvChanged =
        id == IDC_PICKER_HUE_SPIN || id == IDC_PICKER_SAT_SPIN || id == IDC_PICKER_VAL_SPIN;
    if (hsvChanged) {
        // The person's hue, saturation and value stand as entered.
        p.hsv = Hsv{v[3], v[4], v[5]};
        // The entered values are not recomputed from the RGB result. At saturation 0 a hue of 200
        // gives a plain grey, from which HsvOf could not recover the 200, and the hue spinner
        // would jump.
        p.rgb = RgbOf(p.hsv);
    } else {
        p.rgb = Rgb{v[0], v[1], v[2]};
        p.hsv = HsvOf(p.rgb);
    }
    Show(dialog, p, true);
}

INT_PTR CALLBACK PickerProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        // Stored before Initialise, whose calls can send messages back to this procedure.
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        Initialise(dialog, *reinterpret_cast<Picker*>(lParam));
        return TRUE;
    }
    Picker* p = PickerOf(dialog);
    // Some messages arrive before WM_INITDIALOG, when no picker is attached yet; they get the
    // default handling.
    if (p == nullptr) {
        return FALSE;
    }
    switch (msg) {
    case WM_SPINNER_CHANGE:
        OnSpinner(dialog, *p, LOWORD(wParam));
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            EndDialog(dialog, 1);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        case IDC_PICKER_GRID: {
            const auto i = int(SendDlgItemMessageA(dialog, IDC_PICKER_GRID, kGridSelection, 0, 0));
            if (i >= 0) {
                p->rgb = Unpacked(PaletteColor(i));
                p->hsv = HsvOf(p->rgb);
                Show(dialog, *p, true);
            }
            return TRUE;
        }
        default:
            return FALSE;
        }
    case WM_CTLCOLORSTATIC: {
        const auto control = reinterpret_cast<HWND>(lParam);
        if (control == GetDlgItem(dialog, IDC_PICKER_NEW)) {
            // The returned brush paints the control's background and stays owned by the picker.
            return reinterpret_cast<INT_PTR>(p->newBrush);
        }
        if (control == GetDlgItem(dialog, IDC_PICKER_OLD)) {
            return reinterpret_cast<INT_PTR>(p->oldBrush);
        }
        return FALSE;
    }
    case WM_DESTROY:
        Release(*p);
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

// Value is the largest component in percent, and saturation the spread relative to it. For 255,
// 128, 0 both are 100 and the hue is 60 * 128 / 255, rounded to 30.
Hsv HsvOf(const Rgb& c) {
    const int high = std::max({c.r, c.g, c.b});
    const int low = std::min({c.r, c.g, c.b});
    const int delta = high - low;
    Hsv out;
    out.v = Round(high * 100.0 / 255.0);
    out.s = high == 0 ? 0 : Round(delta * 100.0 / high);
    // A grey has no hue, and going on would divide by zero.
    if (delta == 0) {
        return out;
    }
    double h;
    if (high == c.r) {
        h = 60.0 * (double(c.g - c.b) / delta);
    } else if (high == c.g) {
        h = 60.0 * (double(c.b - c.r) / delta + 2.0);
    } else {
        h = 60.0 * (double(c.r - c.g) / delta + 4.0);
    }
    // Brings a negative hue into 0 to 359: 255, 0, 128 gives -30 and so 330.
    out.h = (Round(h) % 360 + 360) % 360;
    return out;
}

// For hue 30 at full saturation and value, h is 0.5, chroma 1 and x 0.5, which gives 255, 128, 0.
// Components outside their ranges are clamped first.
Rgb RgbOf(const Hsv& c) {
    const double v = std::clamp(c.v, 0, 100) / 100.0;
    const double s = std::clamp(c.s, 0, 100) / 100.0;
    // The hue spinner goes up to 360, which is folded to 0 here, so int(h) lies between 0 and 5.
    const double h = (std::clamp(c.h, 0, 360) % 360) / 60.0;
    const double chroma = v * s;
    const double x = chroma * (1.0 - std::fabs(std::fmod(h, 2.0) - 1.0));
    double r = 0, g = 0, b = 0;
    switch (int(h)) {
    case 0:
        r = chroma, g = x;
        break;
    case 1:
        r = x, g = chroma;
        break;
    case 2:
        g = chroma, b = x;
        break;
    case 3:
        g = x, b = chroma;
        break;
    case 4:
        r = x, b = chroma;
        break;
    default:
        r = chroma, b = x;
        break;
    }
    // The same amount is added to all three so that the largest equals v.
    const double m = v - chroma;
    return Rgb{Round((r + m) * 255.0), Round((g + m) * 255.0), Round((b + m) * 255.0)};
}

// Red takes the low byte, as in a COLORREF, which the brush casts rely on: 255, 128, 0 becomes
// 0x0080FF.
PackedRGB Packed(const Rgb& c) {
    return PackedRGB(std::clamp(c.r, 0, 255)) | PackedRGB(std::clamp(c.g, 0, 255)) << 8 |
           PackedRGB(std::clamp(c.b, 0, 255)) << 16;
}

Rgb Unpacked(PackedRGB c) {
    return Rgb{int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)};
}

// The table is computed on the first call and kept. An index outside it gives 0, which is black.
PackedRGB PaletteColor(int index) {
    static const std::array<PackedRGB, kPaletteColumns* kPaletteRows> palette = [] {
        std::array<PackedRGB, kPaletteColumns * kPaletteRows> colors{};
        for (int i = 0; i < int(colors.size()); ++i) {
            colors[size_t(i)] = MakePaletteColor(i);
        }
        return colors;
    }();
    return index >= 0 && index < int(palette.size()) ? palette[size_t(index)] : 0;
}

bool RunColorPicker(HWND owner, const char* title, PackedRGB& color,
                    const std::function<void(PackedRGB)>& changed) {
    // The template is this library's own.
    HMODULE self = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                            reinterpret_cast<LPCSTR>(&RunColorPicker), &self)) {
        return false;
    }
    WNDCLASSA existing;
    // The grid's class must exist before the dialog creates its controls. Later calls find it
    // registered and skip this.
    if (!GetClassInfoA(self, kGridClass, &existing)) {
        WNDCLASSA wc{};
        wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
        wc.lpfnWndProc = GridProc;
        wc.hInstance = self;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = kGridClass;
        RegisterClassA(&wc);
    }
    Picker p;
    p.title = title != nullptr && title[0] != '\0' ? title : "Color";
    // The top byte is cleared because it is not part of the colour and would keep the brush and
    // palette comparisons from matching.
    p.original = color & 0x00FFFFFF;
    p.changed = &changed;
    // Returns only when the dialog closes, so the pointers to p and changed stay valid throughout.
    const INT_PTR result = DialogBoxParamA(self, MAKEINTRESOURCEA(IDD_COLOR_PICKER), owner,
                                           PickerProc, reinterpret_cast<LPARAM>(&p));
    // Cancelling and a failure to open both end here with color untouched. The callback may
    // already have reported other colours and is not called again, so restoring the old one is
    // left to the caller.
    if (result != 1) {
        return false;
    }
    color = Packed(p.rgb);
    return true;
}

} // namespace hostsdk
