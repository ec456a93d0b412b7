// The font dialog: the scalable families fontconfig knows, each family's
// styles, the usual sizes, strike-out, underline and colour (with
// CF_EFFECTS), the script, and a sample line drawn in what is chosen. A part
// of the choice the person leaves alone stays exactly as the request gave it.
#include "comdlg/FontDialog.h"

#include <windows.h>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "comdlg/FontDialogIds.h"
#include "kernel/Module.h"

namespace tempowin::comdlg {

namespace {

// Weight is on the 100 to 900 scale of LOGFONT, not fontconfig's own. Equality compares both
// fields, which is how InstalledFamilies drops duplicate styles.
struct Style {
    LONG weight = FW_NORMAL;
    bool italic = false;
    friend bool operator==(const Style&, const Style&) = default;
};

struct Family {
    std::string name;
    std::vector<Style> styles; // by weight, upright before italic
};

// One shape for the weight names, the colours and the scripts, so that AddNamed can fill either
// combo box from its table.
struct Named {
    const char* name;
    DWORD value;
};

// Must stay in ascending order: Initialise puts an unlisted requested size in front of the first
// larger entry.
constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// The sixteen colours of the effects list.
constexpr Named kColors[] = {
    {"Black", RGB(0, 0, 0)},       {"Maroon", RGB(128, 0, 0)},    {"Green", RGB(0, 128, 0)},
    {"Olive", RGB(128, 128, 0)},   {"Navy", RGB(0, 0, 128)},      {"Purple", RGB(128, 0, 128)},
    {"Teal", RGB(0, 128, 128)},    {"Gray", RGB(128, 128, 128)},  {"Silver", RGB(192, 192, 192)},
    {"Red", RGB(255, 0, 0)},       {"Lime", RGB(0, 255, 0)},      {"Yellow", RGB(255, 255, 0)},
    {"Blue", RGB(0, 0, 255)},      {"Fuchsia", RGB(255, 0, 255)}, {"Aqua", RGB(0, 255, 255)},
    {"White", RGB(255, 255, 255)},
};

// Each value is a LOGFONT character set number. Chosen narrows it to a BYTE, so an entry must fit
// in 0 to 255.
constexpr Named kScripts[] = {
    {"Western", 0},          {"Central European", 238}, {"Cyrillic", 204},
    {"Greek", 161},          {"Turkish", 162},          {"Baltic", 186},
    {"Hebrew", 177},         {"Arabic", 178},           {"Vietnamese", 163},
    {"Thai", 222},           {"Japanese", 128},         {"Hangul", 129},
    {"Chinese GB2312", 134}, {"Chinese Big5", 136},     {"Symbol", 2},
};

// State of one run of the dialog, owned by RunFontDialog and reached from messages through
// DWLP_USER. The request and choice are borrowed from the caller. The family list box stores
// indices into `families`, so that vector must not change once the list is filled. The touched
// flags are set only by selection notifications and decide which parts Chosen replaces.
struct DialogData {
    const CHOOSEFONTA* request = nullptr;
    TempoFontChoice* choice = nullptr;
    std::vector<Family> families;
    bool familyTouched = false;
    bool styleTouched = false;
    bool sizeTouched = false;
    HFONT sample = nullptr;
};

const char* WeightName(LONG weight) {
    static const Named names[] = {{"Thin", 100},    {"ExtraLight", 200}, {"Light", 300},
                                  {"Regular", 400}, {"Medium", 500},     {"SemiBold", 600},
                                  {"Bold", 700},    {"ExtraBold", 800},  {"Black", 900}};
    // The search starts at Regular and replaces it only for a strictly smaller distance, so ties
    // depend on this start and on table order: 350 stays Regular, although Light is as near, and
    // 650 gives SemiBold, met before Bold.
    const Named* best = &names[3];
    for (const Named& n : names) {
        if (std::abs(LONG(n.value) - weight) < std::abs(LONG(best->value) - weight)) {
            best = &n;
        }
    }
    return best->name;
}

std::string StyleName(const Style& s) {
    const std::string weight = WeightName(s.weight);
    if (!s.italic) {
        return weight;
    }
    // An italic of regular weight is called just "Italic"; others keep the weight in front, so 700
    // italic is "Bold Italic".
    return weight == "Regular" ? "Italic" : weight + " Italic";
}

// Every scalable family, with the styles installed for it.
std::vector<Family> InstalledFamilies() {
    std::vector<Family> families;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    if (set != nullptr) {
        for (int i = 0; i < set->nfont; ++i) {
            // Points into the pattern, which the font set owns, so the name is copied before
            // FcFontSetDestroy. Only the first family name of a font is used.
            FcChar8* family = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch) {
                continue;
            }
            const std::string name = reinterpret_cast<const char*>(family);
            if (name.empty() || name.size() >= LF_FACESIZE) {
                continue; // a LOGFONTA cannot name it
            }
            // A lookup that fails leaves its variable alone, so a font without a plain weight or
            // slant counts as regular and upright.
            int weight = FC_WEIGHT_REGULAR;
            int slant = FC_SLANT_ROMAN;
            FcPatternGetInteger(set->fonts[i], FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(set->fonts[i], FC_SLANT, 0, &slant);
            // Fontconfig has its own weight scale, where regular is 80 and bold 200; the
            // conversion makes them 400 and 700. Oblique counts as italic, since a LOGFONTA has
            // only the one flag.
            const Style style{LONG(FcWeightToOpenType(weight)), slant != FC_SLANT_ROMAN};
            auto it = std::find_if(families.begin(), families.end(),
                                   [&](const Family& f) { return f.name == name; });
            if (it == families.end()) {
                families.push_back(Family{name, {}});
                // The iterator is taken again because push_back may have moved the vector's
                // storage.
                it = families.end() - 1;
            }
            // Fonts that differ only in something a Style does not hold, such as width, fall
            // together into one entry.
            if (std::find(it->styles.begin(), it->styles.end(), style) == it->styles.end()) {
                it->styles.push_back(style);
            }
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    for (Family& f : families) {
        std::sort(f.styles.begin(), f.styles.end(), [](const Style& a, const Style& b) {
            return a.weight != b.weight ? a.weight < b.weight : !a.italic && b.italic;
        });
    }
    return families;
}

// The family fontconfig draws for a face name (an alias such as "Arial"
// resolves to its metric twin), or "" when it offers none.
std::string ResolvedFamily(const char* face) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face));
    // Both substitutions have to come before FcFontMatch: the first applies the configured aliases
    // to the requested name, the second fills in the properties left unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string name;
    FcChar8* family = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch) {
        // Copied while `match` still exists, because `family` points into it.
        name = reinterpret_cast<const char*>(family);
    }
    if (match != nullptr) {
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return name;
}

// Null until WM_INITDIALOG has stored the pointer, so the dialog procedure checks the result.
DialogData* DataOf(HWND dialog) {
    return reinterpret_cast<DialogData*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

LRESULT Item(HWND dialog, int id, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendDlgItemMessageA(dialog, id, msg, wParam, lParam);
}

LPARAM Text(const char* s) {
    return reinterpret_cast<LPARAM>(s);
}

// Turns a LOGFONT height into points at 96 pixels an inch, ignoring the sign that tells character
// height from cell height. Adding 48, half the divisor, rounds to the nearest point: -16 gives
// (1152 + 48) / 96 = 12. The wider type keeps negating the lowest LONG and multiplying by 72 from
// overflowing.
int PointsOf(LONG height) {
    const long long pixels = height < 0 ? -(long long)height : height;
    return int((pixels * 72 + 48) / 96);
}

// Goes through the index kept as item data, not the row number, so it does not depend on the order
// the list shows. The pointer is into data.families; null means no row is selected or the row has
// no valid index.
const Family* SelectedFamily(HWND dialog, const DialogData& data) {
    const LRESULT i = Item(dialog, IDC_FONT_FAMILY, LB_GETCURSEL);
    if (i == LB_ERR) {
        return nullptr;
    }
    const LRESULT index = Item(dialog, IDC_FONT_FAMILY, LB_GETITEMDATA, WPARAM(i));
    return index >= 0 && size_t(index) < data.families.size() ? &data.families[size_t(index)]
                                                              : nullptr;
}

// Undoes the packing of FillStyles: the weight in the low 16 bits and italic in bit 16, so bold
// italic is 0x102BC. With no row selected, the requested style stands in.
Style SelectedStyle(HWND dialog, const DialogData& data) {
    const LRESULT i = Item(dialog, IDC_FONT_STYLE, LB_GETCURSEL);
    if (i == LB_ERR) {
        return Style{data.choice->weight, data.choice->italic != 0};
    }
    const LRESULT packed = Item(dialog, IDC_FONT_STYLE, LB_GETITEMDATA, WPARAM(i));
    return Style{LONG(packed & 0xFFFF), (packed >> 16) != 0};
}

// The family's styles, with the one nearest `wanted` selected.
void FillStyles(HWND dialog, const Family* family, const Style& wanted) {
    Item(dialog, IDC_FONT_STYLE, LB_RESETCONTENT);
    if (family == nullptr) {
        return;
    }
    int best = -1;
    LONG bestDistance = 0;
    for (const Style& s : family->styles) {
        const std::string name = StyleName(s);
        const int i = int(Item(dialog, IDC_FONT_STYLE, LB_ADDSTRING, 0, Text(name.c_str())));
        Item(dialog, IDC_FONT_STYLE, LB_SETITEMDATA, WPARAM(i),
             LPARAM(s.weight | (s.italic ? 0x10000 : 0)));
        // The 1000 for a wrong slant outweighs any gap between weights of 100 to 900, so slant is
        // matched before weight. For a wanted 700 italic, a 400 italic scores 300 and a 700
        // upright 1000, and the 400 italic is selected.
        const LONG distance =
            std::abs(s.weight - wanted.weight) + (s.italic != wanted.italic ? 1000 : 0);
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    Item(dialog, IDC_FONT_STYLE, LB_SETCURSEL, WPARAM(best));
}

// What the controls say, each part the person did not touch as requested.
TempoFontChoice Chosen(HWND dialog, const DialogData& data) {
    // Starting from the request is what keeps untouched parts exact. A height of -14 shows as 11
    // points, and 11 points would come back as -15, so converting without a touch would alter it.
    TempoFontChoice c = *data.choice;
    if (data.familyTouched) {
        if (const Family* f = SelectedFamily(dialog, data)) {
            // Clearing first leaves no tail of a longer old name, and copying at most one byte
            // less than the array keeps a terminating zero.
            std::memset(c.faceName, 0, sizeof c.faceName);
            std::memcpy(c.faceName, f->name.data(),
                        std::min(f->name.size(), sizeof c.faceName - 1));
        }
    }
    // A new family refills the style list and may select another style, so the style has to be
    // read again even when the person never clicked that list.
    if (data.familyTouched || data.styleTouched) {
        const Style s = SelectedStyle(dialog, data);
        c.weight = s.weight;
        c.italic = s.italic ? 1 : 0;
    }
    if (data.sizeTouched) {
        const LRESULT i = Item(dialog, IDC_FONT_SIZE, LB_GETCURSEL);
        if (i != LB_ERR) {
            const LRESULT points = Item(dialog, IDC_FONT_SIZE, LB_GETITEMDATA, WPARAM(i));
            // Negative, because points measure character height. The 36 is half the divisor and
            // rounds to the nearest pixel: 10 points give (960 + 36) / 72 = 13, stored as -13.
            c.height = -LONG((points * 96 + 36) / 72);
        }
    }
    // Without this flag Initialise hides these controls and never fills them, so reading them
    // would wipe the requested effects.
    if (data.request->Flags & CF_EFFECTS) {
        c.strikeOut = IsDlgButtonChecked(dialog, IDC_FONT_STRIKEOUT) == BST_CHECKED ? 1 : 0;
        c.underline = IsDlgButtonChecked(dialog, IDC_FONT_UNDERLINE) == BST_CHECKED ? 1 : 0;
        const LRESULT i = Item(dialog, IDC_FONT_COLOR, CB_GETCURSEL);
        if (i != CB_ERR) {
            c.color = COLORREF(Item(dialog, IDC_FONT_COLOR, CB_GETITEMDATA, WPARAM(i)));
        }
    }
    // Needs no touched flag: AddNamed selects the requested character set, adding a row if it
    // must, so an unchanged box gives the same value back.
    const LRESULT script = Item(dialog, IDC_FONT_SCRIPT, CB_GETCURSEL);
    if (script != CB_ERR) {
        c.charSet = BYTE(Item(dialog, IDC_FONT_SCRIPT, CB_GETITEMDATA, WPARAM(script)));
    }
    return c;
}

// Builds the sample font from Chosen, then lets the highlighted family and style override it. The
// two can differ before a touch, when an alias in the request has been resolved to another
// family's row.
void ShowSample(HWND dialog, DialogData& data) {
    const TempoFontChoice c = Chosen(dialog, data);
    LOGFONTA lf{};
    // A height of 0 requests no particular size; the sample then uses 16 pixels, which is 12
    // points here.
    lf.lfHeight = c.height != 0 ? c.height : -16;
    lf.lfWeight = c.weight;
    lf.lfItalic = c.italic;
    lf.lfUnderline = c.underline;
    lf.lfStrikeOut = c.strikeOut;
    lf.lfCharSet = c.charSet;
    // The sample shows the family selected, touched or not.
    const Family* f = SelectedFamily(dialog, data);
    const std::string face = f ? f->name : std::string(c.faceName);
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face.c_str());
    if (f != nullptr) {
        const Style s = SelectedStyle(dialog, data);
        lf.lfWeight = s.weight;
        lf.lfItalic = s.italic ? 1 : 0;
    }
    HFONT font = CreateFontIndirectA(&lf);
    // The control gets the new font before the old one is deleted, as WM_SETFONT does not pass
    // ownership and the control would otherwise hold a dead handle.
    Item(dialog, IDC_FONT_SAMPLE, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (data.sample != nullptr) {
        DeleteObject(data.sample);
    }
    data.sample = font;
}

// Fills a combo box from a table, keeps each value as item data and selects `wanted`. otherFormat
// must take exactly one unsigned argument. A colour prints as its COLORREF, blue first: RGB(255,
// 128, 0) becomes "Custom 0080FF".
void AddNamed(HWND dialog, int id, const Named* table, size_t count, DWORD wanted,
              const char* otherFormat) {
    int selected = -1;
    for (size_t k = 0; k < count; ++k) {
        const int i = int(Item(dialog, id, CB_ADDSTRING, 0, Text(table[k].name)));
        Item(dialog, id, CB_SETITEMDATA, WPARAM(i), LPARAM(table[k].value));
        if (table[k].value == wanted) {
            selected = i;
        }
    }
    if (selected < 0) {
        // What the request asked for stays on offer, so OK keeps it.
        char name[48];
        std::snprintf(name, sizeof name, otherFormat, unsigned(wanted));
        selected = int(Item(dialog, id, CB_ADDSTRING, 0, Text(name)));
        Item(dialog, id, CB_SETITEMDATA, WPARAM(selected), LPARAM(wanted));
    }
    Item(dialog, id, CB_SETCURSEL, WPARAM(selected));
}

// Fills the controls from the request. The order matters: styles depend on the selected family,
// and the sample reads all the other controls, so it comes last.
void Initialise(HWND dialog, DialogData& data) {
    const TempoFontChoice& c = *data.choice;
    data.families = InstalledFamilies();
    for (size_t k = 0; k < data.families.size(); ++k) {
        const int i = int(
            Item(dialog, IDC_FONT_FAMILY, LB_ADDSTRING, 0, Text(data.families[k].name.c_str())));
        Item(dialog, IDC_FONT_FAMILY, LB_SETITEMDATA, WPARAM(i), LPARAM(k));
    }
    if (c.faceName[0] != '\0') {
        // Starting at -1 searches the whole list, without regard to case. Only a name that is not
        // installed goes to fontconfig, to find the family that would be drawn for it.
        LRESULT i = Item(dialog, IDC_FONT_FAMILY, LB_FINDSTRINGEXACT, WPARAM(-1), Text(c.faceName));
        if (i == LB_ERR) {
            const std::string resolved = ResolvedFamily(c.faceName);
            i = Item(dialog, IDC_FONT_FAMILY, LB_FINDSTRINGEXACT, WPARAM(-1),
                     Text(resolved.c_str()));
        }
        // With no match the first row is highlighted, but the requested face name survives:
        // selecting by message sends no LBN_SELCHANGE, so familyTouched stays false.
        Item(dialog, IDC_FONT_FAMILY, LB_SETCURSEL, WPARAM(i == LB_ERR ? 0 : i));
    } else {
        Item(dialog, IDC_FONT_FAMILY, LB_SETCURSEL, 0);
    }
    FillStyles(dialog, SelectedFamily(dialog, data), Style{c.weight, c.italic != 0});

    const int points = c.height != 0 ? PointsOf(c.height) : 0;
    // No requested size counts as already listed, so no row is added and none is selected.
    bool listed = points == 0;
    for (int size : kSizes) {
        // Slots an unlisted size into place: 13 is added just before 14. A size in the table, such
        // as 12, sets `listed` when its own row is added.
        if (!listed && points < size) {
            listed = true;
            const std::string text = std::to_string(points);
            const int i = int(Item(dialog, IDC_FONT_SIZE, LB_ADDSTRING, 0, Text(text.c_str())));
            Item(dialog, IDC_FONT_SIZE, LB_SETITEMDATA, WPARAM(i), LPARAM(points));
        }
        const std::string text = std::to_string(size);
        const int i = int(Item(dialog, IDC_FONT_SIZE, LB_ADDSTRING, 0, Text(text.c_str())));
        Item(dialog, IDC_FONT_SIZE, LB_SETITEMDATA, WPARAM(i), LPARAM(size));
        listed = listed || size == points;
    }
    // Reached only by a size above the largest in the table, for instance 80, which goes at the
    // end.
    if (!listed) {
        const std::string text = std::to_string(points);
        const int i = int(Item(dialog, IDC_FONT_SIZE, LB_ADDSTRING, 0, Text(text.c_str())));
        Item(dialog, IDC_FONT_SIZE, LB_SETITEMDATA, WPARAM(i), LPARAM(points));
    }
    if (points != 0) {
        // The row is looked up by value once all rows are in.
        const int count = int(Item(dialog, IDC_FONT_SIZE, LB_GETCOUNT));
        for (int i = 0; i < count; ++i) {
            if (Item(dialog, IDC_FONT_SIZE, LB_GETITEMDATA, WPARAM(i)) == points) {
                Item(dialog, IDC_FONT_SIZE, LB_SETCURSEL, WPARAM(i));
            }
        }
    }

    if (data.request->Flags & CF_EFFECTS) {
        CheckDlgButton(dialog, IDC_FONT_STRIKEOUT, c.strikeOut ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, IDC_FONT_UNDERLINE, c.underline ? BST_CHECKED : BST_UNCHECKED);
        // The top byte of a COLORREF is not part of the colour, so it is masked off before
        // comparing with the table.
        AddNamed(dialog, IDC_FONT_COLOR, kColors, std::size(kColors), c.color & 0x00FFFFFF,
                 "Custom %06X");
    } else {
        for (int id : {IDC_FONT_EFFECTS, IDC_FONT_STRIKEOUT, IDC_FONT_UNDERLINE,
                       IDC_FONT_COLOR_LABEL, IDC_FONT_COLOR}) {
            ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
        }
    }
    AddNamed(dialog, IDC_FONT_SCRIPT, kScripts, std::size(kScripts), c.charSet, "Character set %u");
    ShowSample(dialog, data);
}

INT_PTR CALLBACK FontDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        auto* data = reinterpret_cast<DialogData*>(lParam);
        // Stored before Initialise, so that messages the controls send while being filled already
        // find the data.
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        Initialise(dialog, *data);
        return TRUE;
    }
    DialogData* data = DataOf(dialog);
    // Some messages, WM_SETFONT among them, arrive before WM_INITDIALOG and get the default
    // handling.
    if (data == nullptr) {
        return FALSE;
    }
    switch (msg) {
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        switch (id) {
        // The only place the caller's choice is written, and the controls are read before the
        // dialog ends. Cancel leaves the choice as it came.
        case IDOK:
            *data->choice = Chosen(dialog, *data);
            EndDialog(dialog, 1);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        case IDC_FONT_FAMILY:
            if (code == LBN_SELCHANGE) {
                data->familyTouched = true;
                // SelectedStyle runs before FillStyles empties the list, so the current style
                // carries over: someone on Bold stays on Bold if the new family has it.
                FillStyles(dialog, SelectedFamily(dialog, *data), SelectedStyle(dialog, *data));
                ShowSample(dialog, *data);
            }
            return TRUE;
        case IDC_FONT_STYLE:
        case IDC_FONT_SIZE:
            if (code == LBN_SELCHANGE) {
                (id == IDC_FONT_STYLE ? data->styleTouched : data->sizeTouched) = true;
                ShowSample(dialog, *data);
            }
            return TRUE;
        case IDC_FONT_STRIKEOUT:
        case IDC_FONT_UNDERLINE:
        case IDC_FONT_COLOR:
        case IDC_FONT_SCRIPT:
            ShowSample(dialog, *data);
            // Text colour is set only when the sample repaints, through WM_CTLCOLORSTATIC, so a
            // new colour needs the repaint.
            InvalidateRect(GetDlgItem(dialog, IDC_FONT_SAMPLE), nullptr, TRUE);
            return TRUE;
        default:
            return FALSE;
        }
    }
    case WM_CTLCOLORSTATIC:
        if (reinterpret_cast<HWND>(lParam) == GetDlgItem(dialog, IDC_FONT_SAMPLE) &&
            (data->request->Flags & CF_EFFECTS)) {
            auto dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, Chosen(dialog, *data).color & 0x00FFFFFF);
            SetBkColor(dc, GetSysColor(COLOR_3DFACE));
            // Paints the background in the same colour as SetBkColor puts behind the letters. A
            // system colour brush is shared and must not be deleted.
            return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_3DFACE));
        }
        return FALSE;
    // The child windows still exist at this point, so the sample can let go of the font before it
    // is deleted.
    case WM_DESTROY:
        if (data->sample != nullptr) {
            Item(dialog, IDC_FONT_SAMPLE, WM_SETFONT, 0, FALSE);
            DeleteObject(data->sample);
            data->sample = nullptr;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

int RunFontDialog(const CHOOSEFONTA& request, TempoFontChoice& choice) {
    DialogData data;
    // Plain pointers to the caller's objects and to this local are enough, because DialogBoxParamA
    // returns only after the dialog has closed.
    data.request = &request;
    data.choice = &choice;
    // The template is this library's own, as the system's dialogs are.
    const HMODULE self = ModuleOfAddress(reinterpret_cast<const void*>(&RunFontDialog));
    const INT_PTR result =
        DialogBoxParamA(self, MAKEINTRESOURCEA(IDD_FONT_DIALOG), request.hwndOwner, FontDialogProc,
                        reinterpret_cast<LPARAM>(&data));
    return result == 1 ? 1 : result == -1 ? -1 : 0;
}

} // namespace tempowin::comdlg
