// There is no screen: a message box is a line on stderr ("caption: text"), and
// whoever drives the process (a test, the host's automation) may watch and answer it.
#include <tempowin/messagebox.h>
#include <windows.h>

#include <cstdio>
#include <mutex>

namespace {
std::mutex observerMutex;
TempoMessageBoxObserver observer = nullptr;
void* observerContext = nullptr;
} // namespace

extern "C" void TempoSetMessageBoxObserver(TempoMessageBoxObserver o, void* context) {
    std::lock_guard<std::mutex> lock(observerMutex);
    observer = o;
    observerContext = context;
}

extern "C" int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    // A null caption reads "Error", as on Windows.
    const char* shownCaption = caption ? caption : "Error";
    const char* shownText = text ? text : "";
    std::fprintf(stderr, "%s: %s\n", shownCaption, shownText);
    TempoMessageBoxObserver o;
    void* context;
    {
        std::lock_guard<std::mutex> lock(observerMutex);
        o = observer;
        context = observerContext;
    }
    const int answer = o ? o(context, owner, shownText, shownCaption, type) : 0;
    return answer != 0 ? answer : IDOK;
}
