// Window classes: registering, looking up and unregistering them, and the
// system classes every process has.
#include "user/Class.h"

#include "user/controls/Controls.h"
#include "user/controls/ListControls.h"
#include "user/Dialog.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace tempowin::user {

namespace {

// Keeps the process's window classes in one list, system and application classes alike, and finds
// them by name or atom. Every public function takes classMutex and then goes through LookUpClass,
// which registers the system classes on its first call. Records are shared pointers, so a class
// taken out of the list lives on while something still holds it. The helpers that touch the list
// do not lock for themselves, and since the mutex is not recursive they must not call the public
// functions.
std::mutex classMutex;
std::vector<std::shared_ptr<WindowClass>> classes;
ATOM nextAtom = 0xC000;

// Folds ASCII letters only, whatever the locale, so class names compare the same everywhere.
std::string Lower(const char* s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

// Adds to the list without looking for duplicates or taking the lock. It relies on
// EnsureSystemClasses running it once per class with classMutex held.
void RegisterSystemClass(const char* name, WNDPROC proc, int extra, UINT style = 0) {
    auto cls = std::make_shared<WindowClass>();
    cls->name = name;
    cls->atom = nextAtom++;
    cls->info.lpfnWndProc = proc;
    // The extra bytes are room each window gets for its procedure's own data; a procedure that
    // stores something there depends on this size.
    cls->info.cbWndExtra = extra;
    cls->info.style = CS_GLOBALCLASS | style;
    cls->info.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    cls->global = true;
    cls->system = true;
    classes.push_back(cls);
}

// Callers hold classMutex.
void EnsureSystemClasses() {
    static bool done = false;
    if (done) {
        return;
    }
    // Set before the registrations, and guarded by the caller's lock, so the system classes are
    // added once.
    done = true;
    RegisterSystemClass("Button", ButtonWndProc, 0);
    RegisterSystemClass("Static", StaticWndProc, 0);
    RegisterSystemClass(kDialogClassName, DialogWndProc, DLGWINDOWEXTRA);
    // The list controls keep their object in their first window bytes.
    const int object = int(sizeof(LONG_PTR));
    RegisterSystemClass("ListBox", ListBoxWndProc, object, CS_DBLCLKS);
    RegisterSystemClass("ComboBox", ComboBoxWndProc, object, CS_DBLCLKS);
    RegisterSystemClass(kComboListClassName, ComboListWndProc, object, CS_DBLCLKS);
}

// Callers hold classMutex.
std::shared_ptr<WindowClass> LookUpClass(LPCSTR name, HINSTANCE instance, bool localOnly) {
    EnsureSystemClasses();
    std::shared_ptr<WindowClass> global;
    for (auto& cls : classes) {
        // An atom arrives as a small integer in the pointer and must not be read as a string.
        // Names are compared without regard to case.
        bool match = IS_INTRESOURCE(name)
                         ? cls->atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name))
                         : Lower(name) == Lower(cls->name.c_str());
        if (!match) {
            continue;
        }
        // A class of the module itself wins at once, wherever it stands in the list. A global
        // match is only remembered, since a local one may still follow.
        if (!cls->global && cls->info.hInstance == instance) {
            return cls;
        }
        if (cls->global && !global) {
            global = cls;
        }
    }
    return localOnly ? nullptr : global;
}

} // namespace

// The caller gets a share in the record, which stays valid after the lock is released and even
// after the class is unregistered.
std::shared_ptr<WindowClass> FindClass(LPCSTR name, HINSTANCE instance) {
    std::lock_guard lock(classMutex);
    return LookUpClass(name, instance, false);
}

} // namespace tempowin::user

using namespace tempowin::user;

extern "C" ATOM WINAPI RegisterClassA(const WNDCLASSA* wndClass) {
    if (wndClass == nullptr || wndClass->lpszClassName == nullptr ||
        wndClass->lpfnWndProc == nullptr || IS_INTRESOURCE(wndClass->lpszClassName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard lock(classMutex);
    bool global = (wndClass->style & CS_GLOBALCLASS) != 0;
    // A local class is checked against the module's local classes only, so a module may register
    // its own "Button" and hide the system one for its windows.
    auto existing = LookUpClass(wndClass->lpszClassName, wndClass->hInstance, !global);
    // A local and a global class may share a name; only one of the same kind counts as a
    // duplicate.
    if (existing && (existing->global == global)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto cls = std::make_shared<WindowClass>();
    cls->name = wndClass->lpszClassName;
    // The lookup above has already registered the six system classes, which take 0xC000 to 0xC005,
    // so the first application class gets 0xC006.
    cls->atom = nextAtom++;
    cls->info = *wndClass;
    cls->info.lpszClassName = nullptr; // the caller's string need not outlive the call
    cls->info.lpszMenuName = nullptr;
    cls->global = global;
    classes.push_back(cls);
    return cls->atom;
}

extern "C" BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance) {
    if (className == nullptr) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    std::lock_guard lock(classMutex);
    auto cls = LookUpClass(className, instance, false);
    // System classes are reported as nonexistent, so a program cannot remove them. A module's own
    // class of the same name is found first and can be removed.
    if (!cls || cls->system) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    classes.erase(std::remove(classes.begin(), classes.end(), cls), classes.end());
    return TRUE; // live windows keep their class record
}

extern "C" BOOL WINAPI GetClassInfoA(HINSTANCE instance, LPCSTR className, LPWNDCLASSA wndClass) {
    if (className == nullptr || wndClass == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(classMutex);
    auto cls = LookUpClass(className, instance, false);
    if (!cls) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *wndClass = cls->info;
    // The stored info has no name pointer, so it is filled in here. It points into the class
    // record and is good only while that record lives.
    wndClass->lpszClassName = cls->name.c_str();
    return TRUE;
}
