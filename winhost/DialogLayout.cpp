#include "winhost/DialogLayout.h"

#include "winhost/Platform.h"

#include <string>

namespace stamphost {

namespace {

// Pixels back to dialog units, to the nearest; a dialog unit is at least a
// pixel in both directions, so every laid-out value comes back as written.
LONG ToUnits(LONG pixels, LONG units, LONG base) {
    const LONG scaled = pixels * units;
    return (scaled >= 0 ? scaled + base / 2 : scaled - base / 2) / base;
}

std::string Escaped(const char* text) {
    std::string s;
    for (const char* c = text; *c; ++c) {
        if (*c == '"' || *c == '\\') {
            s += '\\';
        }
        s += *c;
    }
    return s;
}

void PrintLayout(FILE* out, const char* name, HWND dialog) {
    RECT units = {0, 0, 4, 8};
    MapDialogRect(dialog, &units);
    const LONG baseX = units.right, baseY = units.bottom;
    RECT client;
    GetClientRect(dialog, &client);
    // Base units are what each system makes of the template's font; they are
    // reported, and the layout compares in dialog units.
    std::fprintf(out, "%s/base x=%ld y=%ld\n", name, long(baseX), long(baseY));
    std::fprintf(out, "%s/client w=%ld h=%ld\n", name, long(ToUnits(client.right, 4, baseX)),
                 long(ToUnits(client.bottom, 8, baseY)));
    int index = 0;
    for (HWND c = GetWindow(dialog, GW_CHILD); c != NULL; c = GetWindow(c, GW_HWNDNEXT)) {
        RECT r;
        GetWindowRect(c, &r);
        POINT topLeft = {r.left, r.top};
        POINT bottomRight = {r.right, r.bottom};
        ScreenToClient(dialog, &topLeft);
        ScreenToClient(dialog, &bottomRight);
        const LONG style = GetWindowLongA(c, GWL_STYLE);
        std::fprintf(out, "%s/%d id=%d x=%ld y=%ld", name, index++, int(short(GetDlgCtrlID(c))),
                     long(ToUnits(topLeft.x, 4, baseX)), long(ToUnits(topLeft.y, 8, baseY)));
        if ((style & SS_TYPEMASK) == SS_BITMAP &&
            (SendMessageA(c, WM_GETDLGCODE, 0, 0) & DLGC_STATIC) != 0) {
            // A picture sizes its control in pixels, whatever the base units,
            // and its text names the picture's resource.
            std::fprintf(out, " wpx=%ld hpx=%ld style=0x%08lX\n", long(bottomRight.x - topLeft.x),
                         long(bottomRight.y - topLeft.y), (unsigned long)style);
            continue;
        }
        char text[256] = "";
        GetWindowTextA(c, text, sizeof text);
        std::fprintf(out, " w=%ld h=%ld style=0x%08lX text=\"%s\"\n",
                     long(ToUnits(bottomRight.x - topLeft.x, 4, baseX)),
                     long(ToUnits(bottomRight.y - topLeft.y, 8, baseY)), (unsigned long)style,
                     Escaped(text).c_str());
    }
}

} // namespace

bool PrintDialogLayouts(FILE* out, const PluginLibrary& plugin) {
    FilterPtr filter = plugin.CreateFilter();
    if (!filter) {
        return false;
    }
    bool opened = true;
    for (const char* name : {"about", "setup"}) {
        bool seen = false;
        const bool about = std::string(name) == "about";
        const int result = WithOpenDialog(
            [&] { return about ? filter->ShowAboutBox(NULL) : filter->ShowControl(NULL); },
            [&](HWND dialog) {
                seen = true;
                PrintLayout(out, name, dialog);
            });
        if (!seen) {
            std::fprintf(out, "%s did-not-open result=%d\n", name, result);
            opened = false;
        }
    }
    return opened;
}

} // namespace stamphost
