// A module for the loader's tests: it reports every call of its entry point
// to the test program, which exports RecordEntryCall.
#include <windows.h>

extern "C" void RecordEntryCall(HINSTANCE instance, DWORD reason, LPVOID reserved);

#ifndef PROBE_NO_ENTRY
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    RecordEntryCall(instance, reason, reserved);
#ifdef PROBE_REFUSE_ATTACH
    return reason == DLL_PROCESS_ATTACH ? FALSE : TRUE;
#else
    return TRUE;
#endif
}
#endif

extern "C" int ProbeAnswer() {
    return 42;
}
