// Snapshots: a window tree painted through its own messages into a surface.
// While one is taken, the device contexts of the windows in the tree draw
// into it at their places, clipped to their parents.
#include <tempowin/snapshot.h>

#include "gdi/WindowTarget.h"
#include "user/Window.h"
#include "user/WindowOutput.h"

#include <cstdlib>
#include <cstring>

namespace tempowin::user {

namespace {

constexpr int kRepaintRounds = 3;

struct ActiveSnapshot {
    HWND root;
    std::shared_ptr<gdi::Surface> surface;
};

thread_local std::vector<ActiveSnapshot> active;

// The visible windows of the tree, each before its children, siblings in
// creation order: the order in which they cover each other.
void Collect(HWND hwnd, bool isRoot, std::vector<HWND>& out) {
    if (!isRoot && !(GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_VISIBLE)) {
        return;
    }
    out.push_back(hwnd);
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        Collect(child, false, out);
    }
}

bool Pending(HWND hwnd) {
    auto w = FindWindow(hwnd);
    return w && w->updatePending;
}

void Paint(HWND hwnd) {
    if (IsWindow(hwnd) && Pending(hwnd)) {
        SendMessageA(hwnd, WM_PAINT, 0, 0);
    }
}

} // namespace

void PaintWindowTree(HWND root) {
    std::vector<HWND> order;
    Collect(root, true, order);
    for (HWND hwnd : order) {
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    for (HWND hwnd : order) {
        if (IsWindow(hwnd)) {
            SendMessageA(hwnd, WM_NCPAINT, 1, 0);
            Paint(hwnd);
        }
    }
    // A window that invalidated itself (or another) while painting is painted
    // again, with everything below it, which its painting may have covered.
    for (int round = 0; round < kRepaintRounds; ++round) {
        std::vector<HWND> again;
        Collect(root, true, again);
        bool any = false;
        for (HWND hwnd : again) {
            if (Pending(hwnd)) {
                any = true;
                std::vector<HWND> below;
                Collect(hwnd, true, below);
                for (HWND b : below) {
                    InvalidateRect(b, nullptr, TRUE);
                }
            }
        }
        if (!any) {
            break;
        }
        for (HWND hwnd : again) {
            Paint(hwnd);
        }
    }
}

bool SnapshotTarget(HWND hwnd, bool nonClient, gdi::DrawingTarget* target) {
    for (auto it = active.rbegin(); it != active.rend(); ++it) {
        if (hwnd == it->root || IsChild(it->root, hwnd)) {
            return PlaceInTree(it->root, it->surface, hwnd, nonClient, target);
        }
    }
    return false;
}

} // namespace tempowin::user

using namespace tempowin::user;

extern "C" BOOL TempoSnapshotWindow(HWND window, TempoSnapshot* snapshot) {
    if (snapshot == nullptr) {
        return FALSE;
    }
    *snapshot = TempoSnapshot{};
    RECT rect;
    if (!GetWindowRect(window, &rect)) {
        return FALSE;
    }
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    auto surface = tempowin::gdi::Surface::Make(width, height);
    if (!surface) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    InstallWindowOutput();
    active.push_back(ActiveSnapshot{window, surface});
    PaintWindowTree(window);
    active.pop_back();

    auto* pixels = static_cast<BYTE*>(std::malloc(size_t(width) * size_t(height) * 4));
    if (pixels == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = surface->Row(y);
        BYTE* out = pixels + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; ++x) {
            out[4 * x] = BYTE(row[x] >> 16);
            out[4 * x + 1] = BYTE(row[x] >> 8);
            out[4 * x + 2] = BYTE(row[x]);
            out[4 * x + 3] = 0xFF;
        }
    }
    snapshot->width = width;
    snapshot->height = height;
    snapshot->pixels = pixels;
    return TRUE;
}

extern "C" void TempoFreeSnapshot(TempoSnapshot* snapshot) {
    if (snapshot == nullptr) {
        return;
    }
    std::free(snapshot->pixels);
    *snapshot = TempoSnapshot{};
}
