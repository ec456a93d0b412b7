// Extras of our Win32 subset for hosts and tests; the plug-in never includes
// this. There is no screen: the common font dialog is answered by the
// automation, which says what the user chose, or that the user cancelled.
#pragma once

#include <commdlg.h>

#ifdef __cplusplus
extern "C" {
#endif

// What the user picks in the font dialog.
typedef struct TempoFontChoice {
    CHAR faceName[LF_FACESIZE]; // cut to 31 characters and a terminator
    LONG height;                // as lfHeight: positive the cell, negative the character height
    LONG weight;
    BYTE italic;
    BYTE underline;
    BYTE strikeOut;
    BYTE charSet;
    BYTE pitchAndFamily;
    COLORREF color; // the effects colour (with CF_EFFECTS)
} TempoFontChoice;

// Called by ChooseFontA with the request and a choice filled in from the
// request's font (with CF_INITTOLOGFONTSTRUCT; else an empty face, height 0,
// FW_NORMAL). TRUE chooses what `choice` then holds; FALSE cancels.
typedef BOOL (*TempoFontDialogProc)(const CHOOSEFONTA* request, TempoFontChoice* choice,
                                    void* context);

// Installs the process's answer (null removes it). Without one, ChooseFontA
// fails with CDERR_DIALOGFAILURE, as a dialog that cannot be shown.
void TempoSetFontDialogAnswer(TempoFontDialogProc proc, void* context);
// How many times ChooseFontA has asked the answer (or would have).
int TempoFontDialogCount(void);

#ifdef __cplusplus
}

#include <functional>
#include <utility>

namespace tempowin {

// Installs a font answer for the life of this object.
class ScopedFontAnswer {
public:
    using Answer = std::function<bool(const CHOOSEFONTA& request, TempoFontChoice& choice)>;

    explicit ScopedFontAnswer(Answer answer) : answer_(std::move(answer)) {
        TempoSetFontDialogAnswer(&ScopedFontAnswer::Call, this);
    }
    ~ScopedFontAnswer() { TempoSetFontDialogAnswer(nullptr, nullptr); }
    ScopedFontAnswer(const ScopedFontAnswer&) = delete;
    ScopedFontAnswer& operator=(const ScopedFontAnswer&) = delete;

private:
    static BOOL Call(const CHOOSEFONTA* request, TempoFontChoice* choice, void* context) {
        return static_cast<ScopedFontAnswer*>(context)->answer_(*request, *choice) ? TRUE : FALSE;
    }
    Answer answer_;
};

} // namespace tempowin
#endif
