/*
 * Answers size queries from the fixed frame constants, except for the screen's width and height,
 * which are worked out from the current screen rectangle on each call; an index with no case of
 * its own gives 0.
 */
#include "user/Metrics.h"

#include "user/Input.h"

#include <windows.h>

using namespace tempowin::user;

extern "C" int WINAPI GetSystemMetrics(int index) {
    switch (index) {
    // The display's screen when it is open, else the virtual one.
    case SM_CXSCREEN:
        return ScreenRect().right - ScreenRect().left;
    case SM_CYSCREEN:
        return ScreenRect().bottom - ScreenRect().top;
    case SM_CXVSCROLL:
    case SM_CYVSCROLL:
        return kScrollBarSize;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return kDoubleClickDistance;
    case SM_CYCAPTION:
        return kCaptionHeight;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return kFixedFrame;
    default:
        return 0;
    }
}
