/*
 * Runs a filter's modal setup dialog and keeps three things in step: its controls, the config
 * record and the animated tracks. SetupDialogProc finds the running filter through a global and
 * hands each message to HandleSetupMessage. Opening reads the tracks into config, saves a copy for
 * Cancel and fills the controls. Changes to position, size, value and colours go to the tracks at
 * once, inside a hold that is later accepted or cancelled. The remaining controls are read back
 * only when the window is destroyed, unless the dialog was cancelled.
 */
#include "ui/SetupDialog.h"

#include "filter/PluginInfo.h"
#include "filter/TimecodeFilter.h"
#include "host/BitmapManager.h"
#include "host/Control.h"
#include "host/ControlInterfaces.h"
#include "host/CustomControls.h"
#include "host/Hold.h"
#include "host/Interface.h"
#include "host/TrackViewNode.h"
#include "plugin/PluginModule.h"
#include "render/ColorEncoding.h"
#include "ui/resource.h"
#include "ui/TrackChangeNotifier.h"

#include <new>
#include <string.h>

TimecodeFilter* dialogFilter = NULL;
// Taken after the tracks have been read, so Cancel returns the record to what the dialog showed at
// opening, not to what was stored before.
TimecodeConfig savedConfig;

namespace {

const char kParameterChange[] = "Parameter Change";

// Cancel has put savedConfig back: closing must not read the controls over it.
bool dialogCancelled = false;

// The dialog whose WM_INITDIALOG set dialogFilter. A later dialog hears a few
// messages (WM_SETFONT) before its own WM_INITDIALOG, while dialogFilter may
// still name a filter the host has since deleted: those are not passed on.
HWND dialogWindow = NULL;

const float kFloatLimit = 1.0e10f;

// Names the spinners whose values live in tracks and so need a hold. The five time spinners are
// left out: their values are only read back at closing.
bool IsParameterSpinner(int id) {
    return id == IDC_SIZE_SPIN || id == IDC_VALUE_SPIN || id == IDC_X_SPIN || id == IDC_Y_SPIN;
}

bool IsSwatch(int id) {
    return id == IDC_TEXT_SWATCH || id == IDC_BACK_SWATCH;
}

} // namespace

INT_PTR CALLBACK SetupDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    TimecodeFilter* filter;
    if (msg == WM_INITDIALOG) {
        // WM_INITDIALOG alone carries the pointer that ShowControl passed, so it is kept for the
        // messages that follow.
        dialogFilter = reinterpret_cast<TimecodeFilter*>(lParam);
        dialogWindow = hwnd;
        filter = dialogFilter;
    } else {
        if (hwnd != dialogWindow) {
            return 0;
        }
        filter = dialogFilter;
    }
    if (filter == NULL) {
        return 0;
    }
    return filter->HandleSetupMessage(hwnd, msg, wParam, lParam);
}

int TimecodeFilter::ShowControl(HWND owner) {
    // Returns once the dialog has ended: 1 for OK, 0 for Cancel, -1 if it could not be created.
    return int(DialogBoxParamA(ModuleInstance(), MAKEINTRESOURCEA(WORD(PluginInfo.setupDialogId)),
                               owner, SetupDialogProc, reinterpret_cast<LPARAM>(this)));
}

void TimecodeFilter::AttachSetupDialog(HWND hwnd) {
    ImageFilter::MakeDlgInteractive(hwnd);
    CenterWindow(hwnd, TheManager != NULL ? TheManager->AppWnd() : NULL);
    FilterUpdate();
    if (ITrackViewNode* trackNode = Node()) {
        // If this allocation fails the dialog still works, only without this notifier; WM_DESTROY
        // tests for null before it unregisters.
        trackNotifier = new (std::nothrow) TrackChangeNotifier(hwnd);
        if (trackNotifier != NULL) {
            trackNode->RegisterTVNodeNotify(trackNotifier);
        }
    }
}

int TimecodeFilter::InitControls(HWND hwnd) {
    // The order must match the control ids, since spinner and edit ids are counted up from the
    // hours ones: i = 2 pairs startSeconds with IDC_HOURS_SPIN + 2 and IDC_HOURS_EDIT + 2.
    // ReleaseControls repeats the same order, so the two lists have to change together.
    const LONG* timeFields[5] = {&config.startHours, &config.startMinutes, &config.startSeconds,
                                 &config.startFrames, &config.framesPerSecond};
    for (int i = 0; i < 5; ++i) {
        ISpinnerControl* spinner = GetISpinner(GetDlgItem(hwnd, IDC_HOURS_SPIN + i));
        timeSpinners[i] = spinner;
        if (spinner != NULL) {
            spinner->SetLimits(0, 59, 0);
            spinner->SetValue(int(*timeFields[i]), 0);
            spinner->LinkToEdit(GetDlgItem(hwnd, IDC_HOURS_EDIT + i), EDITTYPE_INT);
        }
    }

    prefixEdit = GetICustEdit(GetDlgItem(hwnd, IDC_PREFIX_EDIT));
    if (prefixEdit != NULL) {
        // A loaded record may hold a prefix without a terminator.
        char prefix[sizeof(config.prefix)];
        memcpy(prefix, config.prefix, sizeof(prefix) - 1);
        prefix[sizeof(prefix) - 1] = '\0';
        prefixEdit->SetText(prefix);
    }

    valueSpinner = GetISpinner(GetDlgItem(hwnd, IDC_VALUE_SPIN));
    if (valueSpinner != NULL) {
        valueSpinner->SetLimits(-kFloatLimit, kFloatLimit, 0);
        valueSpinner->SetValue(config.value, 0);
        valueSpinner->LinkToEdit(GetDlgItem(hwnd, IDC_VALUE_EDIT), EDITTYPE_FLOAT);
    }

    sizeSpinner = GetISpinner(GetDlgItem(hwnd, IDC_SIZE_SPIN));
    if (sizeSpinner != NULL) {
        sizeSpinner->SetLimits(0, 9999, 0);
        sizeSpinner->SetValue(config.fontSize, 0);
        sizeSpinner->LinkToEdit(GetDlgItem(hwnd, IDC_SIZE_EDIT), EDITTYPE_FLOAT);
    }

    // Index 0 is X and 1 is Y in all three arrays, and the other methods count on that order in
    // positionSpinners.
    const LONG* positions[2] = {&config.posX, &config.posY};
    const int positionIds[2] = {IDC_X_SPIN, IDC_Y_SPIN};
    const int positionEdits[2] = {IDC_X_EDIT, IDC_Y_EDIT};
    for (int i = 0; i < 2; ++i) {
        ISpinnerControl* spinner = GetISpinner(GetDlgItem(hwnd, positionIds[i]));
        positionSpinners[i] = spinner;
        if (spinner != NULL) {
            spinner->SetLimits(-kFloatLimit, kFloatLimit, 0);
            spinner->SetValue(int(*positions[i]), 0);
            spinner->LinkToEdit(GetDlgItem(hwnd, positionEdits[i]), EDITTYPE_INT);
        }
    }

    textSwatch = GetIColorSwatch(GetDlgItem(hwnd, IDC_TEXT_SWATCH),
                                 ColorToPackedRounded(config.textColor), "Text color");
    backSwatch = GetIColorSwatch(GetDlgItem(hwnd, IDC_BACK_SWATCH),
                                 ColorToPackedRounded(config.backColor), "Background color");
    return 1;
}

// Runs on WM_DESTROY, after EndDialog. Each control is read first, as its pointer is of no use
// once released, and then set to NULL so that later messages pass over it. After Cancel the
// controls are still released but not read. A control that was never obtained leaves its field as
// it was.
int TimecodeFilter::ReleaseControls(HWND) {
    LONG* timeFields[5] = {&config.startHours, &config.startMinutes, &config.startSeconds,
                           &config.startFrames, &config.framesPerSecond};
    const bool readBack = !dialogCancelled;
    for (int i = 0; i < 5; ++i) {
        if (timeSpinners[i] != NULL) {
            if (readBack) {
                *timeFields[i] = timeSpinners[i]->GetIVal();
            }
            ReleaseISpinner(timeSpinners[i]);
            timeSpinners[i] = NULL;
        }
    }
    if (prefixEdit != NULL) {
        if (readBack) {
            prefixEdit->GetText(config.prefix, sizeof(config.prefix));
            // Makes sure the stored prefix ends within the field, whatever length was typed.
            config.prefix[sizeof(config.prefix) - 1] = '\0';
        }
        ReleaseICustEdit(prefixEdit);
        prefixEdit = NULL;
    }
    if (valueSpinner != NULL) {
        if (readBack) {
            config.value = valueSpinner->GetFVal();
        }
        ReleaseISpinner(valueSpinner);
        valueSpinner = NULL;
    }
    if (sizeSpinner != NULL) {
        if (readBack) {
            config.fontSize = sizeSpinner->GetFVal();
        }
        ReleaseISpinner(sizeSpinner);
        sizeSpinner = NULL;
    }
    // X goes with the text colour, Y with the background colour.
    LONG* positions[2] = {&config.posX, &config.posY};
    Color* colors[2] = {&config.textColor, &config.backColor};
    IColorSwatch** swatches[2] = {&textSwatch, &backSwatch};
    for (int i = 0; i < 2; ++i) {
        if (readBack && positionSpinners[i] != NULL) {
            *positions[i] = positionSpinners[i]->GetIVal();
        }
        if (readBack && *swatches[i] != NULL) {
            *colors[i] = Color((*swatches[i])->GetColor());
        }
        if (positionSpinners[i] != NULL) {
            ReleaseISpinner(positionSpinners[i]);
            positionSpinners[i] = NULL;
        }
        if (*swatches[i] != NULL) {
            ReleaseIColorSwatch(*swatches[i]);
            *swatches[i] = NULL;
        }
    }
    return 1;
}

// Lets the user edit the font in place and returns 1 if a choice was made. The system dialog works
// directly on the caller's structure, so a copy is put back when it is cancelled or fails, and the
// caller's font is then unchanged.
int TimecodeFilter::ChooseStampFont(HWND owner, LOGFONTA* font) {
    LOGFONTA before;
    memcpy(&before, font, sizeof(before));
    CHOOSEFONTA choose;
    memset(&choose, 0, sizeof(choose));
    // 60 bytes in the 32-bit library; the structure's own size wherever it is built.
    choose.lStructSize = sizeof(choose);
    choose.hwndOwner = owner;
    choose.hDC = NULL;
    choose.lpLogFont = font;
    choose.iPointSize = 0;
    // CF_INITTOLOGFONTSTRUCT opens the dialog on the current font. CF_EFFECTS also offers a
    // colour, but the one picked is not read.
    choose.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS;
    choose.rgbColors = 0;
    if (ChooseFontA(&choose) == 1) {
        return 1;
    }
    memcpy(font, &before, sizeof(before));
    return 0;
}

// Starts a hold when the mouse button goes down on a control. holdOpen records it, so that the
// closing methods act only on a hold begun here.
void TimecodeFilter::BeginHold() {
    theHold.Begin();
    holdOpen = 1;
}

// Used on each value change. During a drag the hold from the button press is already open and all
// changes share it; a change that comes without a press opens its own.
void TimecodeFilter::BeginHoldIfNone() {
    if (!holdOpen) {
        theHold.Begin();
        holdOpen = 1;
    }
}

void TimecodeFilter::CloseHold(WPARAM wParam, const char* name) {
    if (holdOpen) {
        // The high word of the button-up message decides: nonzero keeps the changes under the
        // given name, zero drops them.
        if (HIWORD(wParam) != 0) {
            theHold.Accept(name);
        } else {
            theHold.Cancel();
        }
        holdOpen = 0;
    }
}

void TimecodeFilter::AcceptHold(const char* name) {
    if (holdOpen) {
        theHold.Accept(name);
        holdOpen = 0;
    }
}

namespace {

// Sets a spinner's key indicator from the controller the last track read left behind.
void ShowKey(TimecodeFilter& filter, ISpinnerControl* spinner) {
    Interface* host = filter.Max();
    // The controller is that of the latest read, so this has to be called before another track is
    // read, or the spinner would show the key state of the wrong track.
    if (spinner != NULL && filter.scratchController != NULL && host != NULL) {
        spinner->SetKeyBrackets(filter.scratchController->IsKeyAtTime(host->GetTime(), 0));
    }
}

// Reads the six tracks at time into the controls. A control is set only from
// a value that was read.
void RefreshFromTracks(TimecodeFilter& filter, int time, bool showKeys) {
    TimecodeConfig& config = filter.config;
    // The read comes first in the condition, so config takes the track's value even when the
    // spinner is missing. If the read fails, the spinner keeps what it shows.
    if (filter.GetTrackValueNow(kTrackX, &config.posX, time) &&
        filter.positionSpinners[0] != NULL) {
        filter.positionSpinners[0]->SetValue(int(config.posX), 0);
        if (showKeys) {
            ShowKey(filter, filter.positionSpinners[0]);
        }
    }
    if (filter.GetTrackValueNow(kTrackY, &config.posY, time) &&
        filter.positionSpinners[1] != NULL) {
        filter.positionSpinners[1]->SetValue(int(config.posY), 0);
        if (showKeys) {
            ShowKey(filter, filter.positionSpinners[1]);
        }
    }
    // Colours go to the swatches only, not to config; ReleaseControls later takes them from there.
    Color color;
    if (filter.GetTrackValueNow(kTrackTextColor, &color, time) && filter.textSwatch != NULL) {
        filter.textSwatch->SetColor(ColorToPacked(color), 0);
    }
    if (filter.GetTrackValueNow(kTrackBackColor, &color, time) && filter.backSwatch != NULL) {
        filter.backSwatch->SetColor(ColorToPacked(color), 0);
    }
    if (filter.GetTrackValueNow(kTrackSize, &config.fontSize, time) && filter.sizeSpinner != NULL) {
        filter.sizeSpinner->SetValue(config.fontSize, 0);
        if (showKeys) {
            ShowKey(filter, filter.sizeSpinner);
        }
    }
    if (filter.GetTrackValueNow(kTrackValue, &config.value, time) && filter.valueSpinner != NULL) {
        filter.valueSpinner->SetValue(config.value, 0);
        if (showKeys) {
            ShowKey(filter, filter.valueSpinner);
        }
    }
}

} // namespace

// Returns 1 for WM_INITDIALOG alone. The other messages return 0, even those acted on, so the
// dialog's default handling still follows.
BOOL TimecodeFilter::HandleSetupMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    switch (msg) {
    case WM_INITDIALOG: {
        holdOpen = 0;
        controlsStale = 0;
        AttachSetupDialog(hwnd);
        // The tracks are the authority: the record takes their values at the
        // current time, the colours cut to 8 bits a channel on the way.
        Color color;
        GetTrackValueNow(kTrackX, &config.posX, -1);
        GetTrackValueNow(kTrackY, &config.posY, -1);
        if (GetTrackValueNow(kTrackTextColor, &color, -1)) {
            config.textColor = Color(ColorToPacked(color));
        }
        if (GetTrackValueNow(kTrackBackColor, &color, -1)) {
            config.backColor = Color(ColorToPacked(color));
        }
        GetTrackValueNow(kTrackSize, &config.fontSize, -1);
        GetTrackValueNow(kTrackValue, &config.value, -1);
        // Has to come after the track reads above and before the user can change anything.
        memcpy(&savedConfig, &config, sizeof(savedConfig));
        // The flag outlives a dialog. Left set by an earlier Cancel, it would make this run's OK
        // discard the controls.
        dialogCancelled = false;
        CheckDlgButton(hwnd, IDC_USE_BACKGROUND, UINT(config.useBackground));
        CheckDlgButton(hwnd, IDC_SHOW_VALUE, UINT(config.showValue));
        InitControls(hwnd);
        return 1;
    }
    case WM_COMMAND:
        if (id == IDOK) {
            // Only the check boxes are read here. The spinners, prefix and swatches follow in
            // ReleaseControls when the window is destroyed.
            config.useBackground =
                LONG(IsDlgButtonChecked(hwnd, IDC_USE_BACKGROUND) == BST_CHECKED);
            config.showValue = LONG(IsDlgButtonChecked(hwnd, IDC_SHOW_VALUE) == BST_CHECKED);
            EndDialog(hwnd, 1);
        } else if (id == IDCANCEL) {
            memcpy(&config, &savedConfig, sizeof(config));
            dialogCancelled = true;
            EndDialog(hwnd, 0);
        } else if (id == IDC_CHOOSE_FONT) {
            // The choice goes straight into config, so Cancel undoes it by copying savedConfig
            // back.
            ChooseStampFont(hwnd, &config.logFont);
        }
        break;
    case WM_PAINT:
        // WM_TRACKS_CHANGED only sets the flag, so however many changes arrive between two paints,
        // the tracks are read once.
        if (controlsStale) {
            RefreshFromTracks(*this, -1, false);
            controlsStale = 0;
        }
        break;
    case WM_DESTROY: {
        ITrackViewNode* trackNode = Node();
        if (trackNode != NULL && trackNotifier != NULL) {
            // The node must let go of the notifier before it is deleted, or it would be left with
            // a dangling pointer.
            trackNode->UnRegisterTVNodeNotify(trackNotifier);
            delete trackNotifier;
            trackNotifier = NULL;
        }
        ReleaseControls(hwnd);
        break;
    }
    case WM_TIMECHANGE_HOST:
        // The message brings the new time in lParam. Unlike the refresh on painting, this one
        // updates the key indicators as well.
        RefreshFromTracks(*this, int(lParam), true);
        break;
    case WM_TRACKS_CHANGED:
        controlsStale = 1;
        break;
    case WM_SPINNER_CHANGE:
        if (id == IDC_X_SPIN && positionSpinners[0] != NULL) {
            // The hold must be open before the track is written, so that the change belongs to it
            // and can be cancelled with it. The three branches below keep the same order.
            BeginHoldIfNone();
            config.posX = positionSpinners[0]->GetIVal();
            SetTrackValueNow(kTrackX, &config.posX, -1);
        } else if (id == IDC_Y_SPIN && positionSpinners[1] != NULL) {
            BeginHoldIfNone();
            config.posY = positionSpinners[1]->GetIVal();
            SetTrackValueNow(kTrackY, &config.posY, -1);
        } else if (id == IDC_SIZE_SPIN && sizeSpinner != NULL) {
            BeginHoldIfNone();
            config.fontSize = sizeSpinner->GetFVal();
            SetTrackValueNow(kTrackSize, &config.fontSize, -1);
        } else if (id == IDC_VALUE_SPIN && valueSpinner != NULL) {
            BeginHoldIfNone();
            config.value = valueSpinner->GetFVal();
            SetTrackValueNow(kTrackValue, &config.value, -1);
        }
        break;
    case WM_SPINNER_BUTTONDOWN:
        if (IsParameterSpinner(id)) {
            BeginHold();
        }
        break;
    case WM_SPINNER_BUTTONUP:
        if (IsParameterSpinner(id)) {
            CloseHold(wParam, kParameterChange);
        }
        break;
    case WM_COLOR_CHANGE: {
        // Ids other than the two swatches give NULL, and so does a swatch that has been released;
        // both are then ignored.
        IColorSwatch* swatch = id == IDC_TEXT_SWATCH   ? textSwatch
                               : id == IDC_BACK_SWATCH ? backSwatch
                                                       : NULL;
        if (swatch != NULL) {
            BeginHoldIfNone();
            Color color = PackedToColor(swatch->GetColor());
            SetTrackValueNow(id == IDC_TEXT_SWATCH ? kTrackTextColor : kTrackBackColor, &color, -1);
        }
        break;
    }
    case WM_COLOR_BUTTONDOWN:
        if (IsSwatch(id)) {
            BeginHold();
        }
        break;
    case WM_COLOR_BUTTONUP:
        if (IsSwatch(id)) {
            CloseHold(wParam, kParameterChange);
        }
        break;
    case WM_CUSTEDIT_ENTER:
        // Enter in one of these fields finishes a typed change, so the hold that BeginHoldIfNone
        // opened for it is accepted. The time and prefix fields are absent because their changes
        // open no hold.
        if (id == IDC_X_EDIT || id == IDC_Y_EDIT || id == IDC_SIZE_EDIT || id == IDC_VALUE_EDIT) {
            AcceptHold(kParameterChange);
        }
        break;
    default:
        break;
    }
    return 0;
}
