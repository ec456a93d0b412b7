/*
 * Works out where a window's drawing lands. InstallWindowOutput hands Resolve to GDI, and Resolve
 * tries the snapshot first and the display only if that fails. PlaceInTree measures in screen
 * coordinates, clips while climbing from the window to the root, and shifts the result into the
 * root's picture.
 */
#include "user/WindowOutput.h"

namespace tempowin::user {

namespace {

RECT ScreenClientRect(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    OffsetRect(&r, origin.x, origin.y);
    return r;
}

bool Resolve(HWND hwnd, bool nonClient, gdi::DrawingTarget* target) {
    return SnapshotTarget(hwnd, nonClient, target) || DisplayTarget(hwnd, nonClient, target);
}

} // namespace

void InstallWindowOutput() {
    gdi::SetWindowTargetResolver(&Resolve);
}

bool PlaceInTree(HWND root, const std::shared_ptr<gdi::Surface>& surface, HWND hwnd, bool nonClient,
                 gdi::DrawingTarget* target) {
    RECT rootRect;
    GetWindowRect(root, &rootRect);
    RECT area;
    if (nonClient) {
        GetWindowRect(hwnd, &area);
    } else {
        area = ScreenClientRect(hwnd);
    }
    RECT bounds = area;
    // Hidden windows, or windows under a hidden parent, draw nothing.
    for (HWND h = hwnd; h != root; h = GetParent(h)) {
        if (!(GetWindowLongPtrA(h, GWL_STYLE) & WS_VISIBLE)) {
            bounds = RECT{};
            break;
        }
        const RECT parentClient = ScreenClientRect(GetParent(h));
        IntersectRect(&bounds, &bounds, &parentClient);
    }
    OffsetRect(&bounds, -rootRect.left, -rootRect.top);
    target->surface = surface;
    // The offset comes from the unclipped area, so client point (0, 0) keeps its place when bounds
    // is smaller. A root at (100, 50) and an area at (110, 80) give (10, 30).
    target->offset = POINT{area.left - rootRect.left, area.top - rootRect.top};
    target->bounds = bounds;
    return true;
}

} // namespace tempowin::user
