// Message boxes: with no screen, a box is a line on stderr and an entry in the
// log, and whoever drives the process (a test, the host's automation) may
// watch and answer it as an observer.
#include <tempowin/messagebox.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct Box {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
};

// The function and its context together identify an observer; the comparison serves the duplicate
// check, the removal and Observed.
struct Observer {
    TempoMessageBoxObserver call;
    void* context;
    bool operator==(const Observer&) const = default;
};

// Guards both vectors. It is not recursive and is released before an observer runs, so an observer
// can call back into these functions without deadlock.
std::mutex mutex;
std::vector<Box> boxes;
std::vector<Observer> observers;

bool Observed(const Observer& o) {
    std::lock_guard lock(mutex);
    return std::find(observers.begin(), observers.end(), o) != observers.end();
}

void Copy(const std::string& from, LPSTR to, int max) {
    if (to == nullptr || max <= 0) {
        return;
    }
    // One byte is kept for the terminator: ten characters into a buffer of 4 copy 3 and put the
    // zero at index 3.
    size_t count = std::min(from.size(), static_cast<size_t>(max) - 1);
    std::memcpy(to, from.data(), count);
    to[count] = '\0';
}

} // namespace

extern "C" int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    // A null caption reads "Error", as on Windows.
    const char* shownCaption = caption ? caption : "Error";
    const char* shownText = text ? text : "";
    std::fprintf(stderr, "%s: %s\n", shownCaption, shownText);
    std::vector<Observer> listening;
    {
        // The box is recorded before anyone is asked, so an observer can already count and read
        // it. Looping over a copy lets observers add or remove entries meanwhile; one added now
        // first hears of the next box.
        std::lock_guard lock(mutex);
        boxes.push_back({owner, shownText, shownCaption, type});
        listening = observers;
    }
    int answer = 0;
    for (const Observer& o : listening) {
        if (!Observed(o)) {
            continue; // removed by an observer called before it
        }
        // Later observers are still called after one has answered, but the first nonzero answer
        // stands: 0, 6, 7 gives 6.
        const int given = o.call(o.context, owner, shownText, shownCaption, type);
        answer = answer != 0 ? answer : given;
    }
    // With no answer the result is IDOK, whichever buttons the type asks for.
    return answer != 0 ? answer : IDOK;
}

extern "C" int TempoMessageBoxCount(void) {
    std::lock_guard lock(mutex);
    return static_cast<int>(boxes.size());
}

extern "C" BOOL TempoGetMessageBox(int index, LPSTR text, int textMax, LPSTR caption,
                                   int captionMax, UINT* type) {
    std::lock_guard lock(mutex);
    // A bad index leaves the caller's buffers untouched.
    if (index < 0 || static_cast<size_t>(index) >= boxes.size()) {
        return FALSE;
    }
    const Box& box = boxes[static_cast<size_t>(index)];
    Copy(box.text, text, textMax);
    Copy(box.caption, caption, captionMax);
    if (type) {
        *type = box.type;
    }
    return TRUE;
}

extern "C" void TempoClearMessageBoxes(void) {
    std::lock_guard lock(mutex);
    boxes.clear();
}

extern "C" void TempoAddMessageBoxObserver(TempoMessageBoxObserver observer, void* context) {
    std::lock_guard lock(mutex);
    const Observer o{observer, context};
    // A pair registered twice is kept once, so one removal is enough.
    if (observer != nullptr &&
        std::find(observers.begin(), observers.end(), o) == observers.end()) {
        observers.push_back(o);
    }
}

extern "C" void TempoRemoveMessageBoxObserver(TempoMessageBoxObserver observer, void* context) {
    std::lock_guard lock(mutex);
    std::erase(observers, Observer{observer, context});
}
