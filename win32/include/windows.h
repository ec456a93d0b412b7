// The Win32 subset that the plug-in and the host are written against.
#pragma once

#include <commdlg.h>
#include <winbase.h>
#include <windef.h>
#include <winerror.h>
#include <wingdi.h>
#include <winuser.h>
