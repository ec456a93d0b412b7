// The table of live windows, by handle.
#include "user/Window.h"

#include <map>
#include <mutex>

namespace tempowin::user {

namespace {

// Guards the map and nextHandle, not the fields of a Window. Each function here lets go of it
// before returning, so callers can send messages without holding it.
std::mutex tableMutex;
// Ordered by handle, and handles only grow, so walking the map gives creation order.
std::map<uintptr_t, std::shared_ptr<Window>> windows;
// Handles are never given out again, so a stale one cannot name a new window.
uintptr_t nextHandle = 0x10000;

} // namespace

std::shared_ptr<Window> FindWindow(HWND handle) {
    std::lock_guard lock(tableMutex);
    auto it = windows.find(reinterpret_cast<uintptr_t>(handle));
    // The caller gets a share of the record, which stays valid even if the window leaves the table
    // meanwhile.
    return it == windows.end() ? nullptr : it->second;
}

std::shared_ptr<Window> NeedWindow(HWND handle) {
    auto w = FindWindow(handle);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    }
    return w;
}

// A copy of the table, so callers may create and destroy windows while they walk it.
std::vector<std::shared_ptr<Window>> AllWindows() {
    std::lock_guard lock(tableMutex);
    std::vector<std::shared_ptr<Window>> out;
    out.reserve(windows.size());
    for (auto& [handle, w] : windows) {
        out.push_back(w);
    }
    return out;
}

HWND AddWindow(std::shared_ptr<Window> window) {
    std::lock_guard lock(tableMutex);
    // Stepped before use, so the first handle is 0x10004.
    nextHandle += 4;
    window->handle = reinterpret_cast<HWND>(nextHandle);
    windows[nextHandle] = std::move(window);
    return reinterpret_cast<HWND>(nextHandle);
}

void RemoveWindow(HWND handle) {
    std::lock_guard lock(tableMutex);
    windows.erase(reinterpret_cast<uintptr_t>(handle));
}

} // namespace tempowin::user

extern "C" BOOL WINAPI IsWindow(HWND hwnd) {
    return hwnd != nullptr && tempowin::user::FindWindow(hwnd) != nullptr;
}
