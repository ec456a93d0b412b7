// The common font dialog.
#pragma once

#include <windef.h>
#include <wingdi.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef UINT_PTR(CALLBACK* LPCFHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

// The 32-bit layout is 60 bytes; pointers make this build's copy larger.
typedef struct tagCHOOSEFONTA {
    // The caller stores sizeof(CHOOSEFONTA) here before calling; CDERR_STRUCTSIZE reports a wrong
    // value.
    DWORD lStructSize;
    HWND hwndOwner;
    HDC hDC;
    LPLOGFONTA lpLogFont;
    // Tenths of a point: 120 stands for 12 points.
    INT iPointSize;
    DWORD Flags;
    COLORREF rgbColors;
    LPARAM lCustData;
    LPCFHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
    HINSTANCE hInstance;
    LPSTR lpszStyle;
    WORD nFontType;
    // Fills out the WORD before it to four bytes, so nSizeMin starts on an INT boundary without
    // hidden padding.
    WORD ___MISSING_ALIGNMENT__;
    INT nSizeMin;
    INT nSizeMax;
} CHOOSEFONTA, *LPCHOOSEFONTA;

#define CF_SCREENFONTS 0x00000001
#define CF_PRINTERFONTS 0x00000002
#define CF_BOTH (CF_SCREENFONTS | CF_PRINTERFONTS)
#define CF_SHOWHELP 0x00000004
#define CF_ENABLEHOOK 0x00000008
#define CF_INITTOLOGFONTSTRUCT 0x00000040
#define CF_EFFECTS 0x00000100
#define CF_NOSCRIPTSEL 0x00800000

// nFontType.
#define BOLD_FONTTYPE 0x0100
#define ITALIC_FONTTYPE 0x0200
#define REGULAR_FONTTYPE 0x0400
#define SCREEN_FONTTYPE 0x2000

// CommDlgExtendedError.
#define CDERR_DIALOGFAILURE 0xFFFF
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002

// FALSE means either a cancel or a failure; CommDlgExtendedError, called next, gives 0 for a
// cancel and an error code otherwise.
BOOL WINAPI ChooseFontA(LPCHOOSEFONTA choose);
DWORD WINAPI CommDlgExtendedError(void);

#ifdef __cplusplus
}
#endif
