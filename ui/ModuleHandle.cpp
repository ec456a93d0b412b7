#include <windows.h>

// The plug-in's module handle, which the dialogs pass to DialogBoxParamA as
// the module holding their templates. It lives here until the library's
// entry point, which saves it at process attach, takes it over.
HINSTANCE hInstance = nullptr;
