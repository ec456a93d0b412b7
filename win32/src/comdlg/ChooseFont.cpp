// The common font dialog: answered by the automation when it has an answer,
// else shown as a window for the person (on the display, or to the
// automation hook as any dialog is).
#include <windows.h>

#include <tempowin/comdlg.h>

#include "comdlg/FontDialog.h"

#include <cstring>
#include <mutex>

namespace {

std::mutex answerMutex;
TempoFontDialogProc answerProc = nullptr;
void* answerContext = nullptr;
int dialogCount = 0;

thread_local DWORD extendedError = 0;

BOOL Fail(DWORD error) {
    extendedError = error;
    return FALSE;
}

// Tenths of a point at 96 pixels an inch.
INT PointSizeOf(LONG height) {
    const long long pixels = height < 0 ? -static_cast<long long>(height) : height;
    return static_cast<INT>((pixels * 720 + 48) / 96);
}

} // namespace

extern "C" void TempoSetFontDialogAnswer(TempoFontDialogProc proc, void* context) {
    std::lock_guard lock(answerMutex);
    answerProc = proc;
    answerContext = proc != nullptr ? context : nullptr;
}

extern "C" int TempoFontDialogCount(void) {
    std::lock_guard lock(answerMutex);
    return dialogCount;
}

extern "C" BOOL WINAPI ChooseFontA(LPCHOOSEFONTA choose) {
    if (choose == nullptr) {
        return Fail(CDERR_INITIALIZATION);
    }
    if (choose->lStructSize != sizeof(CHOOSEFONTA)) {
        return Fail(CDERR_STRUCTSIZE);
    }
    if (choose->lpLogFont == nullptr) {
        return Fail(CDERR_INITIALIZATION);
    }
    TempoFontDialogProc proc;
    void* context;
    {
        std::lock_guard lock(answerMutex);
        ++dialogCount;
        proc = answerProc;
        context = answerContext;
    }

    LOGFONTA& font = *choose->lpLogFont;
    TempoFontChoice choice{};
    choice.weight = FW_NORMAL;
    if (choose->Flags & CF_INITTOLOGFONTSTRUCT) {
        std::memcpy(choice.faceName, font.lfFaceName, LF_FACESIZE);
        choice.faceName[LF_FACESIZE - 1] = '\0';
        choice.height = font.lfHeight;
        choice.weight = font.lfWeight;
        choice.italic = font.lfItalic;
        choice.underline = font.lfUnderline;
        choice.strikeOut = font.lfStrikeOut;
        choice.charSet = font.lfCharSet;
        choice.pitchAndFamily = font.lfPitchAndFamily;
    }
    choice.color = choose->rgbColors;
    if (proc != nullptr) {
        if (!proc(choose, &choice, context)) {
            return Fail(0); // the user cancelled: nothing is written
        }
    } else {
        const int shown = tempowin::comdlg::RunFontDialog(*choose, choice);
        if (shown != 1) {
            return Fail(shown == -1 ? CDERR_DIALOGFAILURE : 0);
        }
    }

    // The dialog describes the face it chose as Windows' does: a stroke
    // font at draft quality, drawn upright at its natural width.
    LOGFONTA chosen{};
    chosen.lfHeight = choice.height;
    chosen.lfWeight = choice.weight;
    chosen.lfItalic = choice.italic ? 1 : 0;
    chosen.lfUnderline = choice.underline ? 1 : 0;
    chosen.lfStrikeOut = choice.strikeOut ? 1 : 0;
    chosen.lfCharSet = choice.charSet;
    chosen.lfOutPrecision = OUT_STROKE_PRECIS;
    chosen.lfClipPrecision = CLIP_STROKE_PRECIS;
    chosen.lfQuality = DRAFT_QUALITY;
    chosen.lfPitchAndFamily = choice.pitchAndFamily;
    std::memcpy(chosen.lfFaceName, choice.faceName, strnlen(choice.faceName, LF_FACESIZE - 1));
    font = chosen;

    choose->iPointSize = PointSizeOf(choice.height);
    choose->nFontType =
        static_cast<WORD>(SCREEN_FONTTYPE | (choice.weight >= FW_BOLD ? BOLD_FONTTYPE : 0) |
                          (choice.italic ? ITALIC_FONTTYPE : 0) |
                          (choice.weight < FW_BOLD && !choice.italic ? REGULAR_FONTTYPE : 0));
    if (choose->Flags & CF_EFFECTS) {
        choose->rgbColors = choice.color;
    }
    extendedError = 0;
    return TRUE;
}

extern "C" DWORD WINAPI CommDlgExtendedError(void) {
    return extendedError;
}
