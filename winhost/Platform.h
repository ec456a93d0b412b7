// What the small host does differently on Windows and on our Win32 subset:
// choosing the code page, watching a modal dialog, and saying why a library
// did not load. Each platform has its own file for these.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace stamphost {

// Makes text read in this ANSI code page, for the runtime's lead-byte test
// and for GDI. False when the platform refuses it.
bool UseCodePage(UINT codePage);

// Calls `open`, which runs a modal dialog; once the dialog is up (created,
// initialised and shown) `look` sees it, and then the dialog is cancelled as
// Escape would cancel it. Returns what `open` returned.
int WithOpenDialog(const std::function<int()>& open, const std::function<void(HWND)>& look);

// Why the last LoadLibraryA failed, in words.
std::string LoadFailure();

} // namespace stamphost
