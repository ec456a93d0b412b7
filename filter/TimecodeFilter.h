// The time-code image filter.
#pragma once

#include "filter/InfoFilterBase.h"
#include "filter/TimecodeConfig.h"
#include "host/TrackId.h"

class Control;
class ISpinnerControl;
class ICustEdit;
class IColorSwatch;
class TrackChangeNotifier;

// The six animated parameters, in the order they are created.
inline constexpr TrackId kTrackX{1, 16};
inline constexpr TrackId kTrackY{2, 32};
inline constexpr TrackId kTrackTextColor{3, 48};
inline constexpr TrackId kTrackBackColor{4, 64};
inline constexpr TrackId kTrackSize{5, 80};
inline constexpr TrackId kTrackValue{6, 96};

// Controller kinds as AddParameterTrack takes them.
inline constexpr int kColorTrack = 0;
inline constexpr int kFloatTrack = 1;

class TimecodeFilter : public InfoFilterBase {
public:
    TimecodeFilter();
    ~TimecodeFilter() override {}

    int ShowAboutBox(HWND owner) override;
    int ShowControl(HWND owner) override;
    int RenderFrame(HWND window) override;
    DWORD EvaluateConfigure() override;
    int LoadConfigure(void* data) override;
    int SaveConfigure(void* data) override;
    void FilterUpdate() override;

    // Parameter tracks.
    int AddParameterTrack(TrackId id, const void* initial, const char* name, int kind);
    int GetTrackValueNow(TrackId id, void* value, int time);
    int SetTrackValueNow(TrackId id, const void* value, int time);
    int GetTrackValueAtFrame(TrackId id, void* value);

    // Setup dialog.
    BOOL HandleSetupMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void AttachSetupDialog(HWND hwnd);
    int InitControls(HWND hwnd);
    int ReleaseControls(HWND hwnd);
    int ChooseStampFont(HWND owner, LOGFONTA* font);
    void BeginHold();
    void BeginHoldIfNone();
    void CloseHold(WPARAM wParam, const char* name);
    void AcceptHold(const char* name);

    TrackChangeNotifier* trackNotifier;
    Control* scratchController;
    BYTE holdOpen;
    BYTE controlsStale;
    TimecodeConfig config;
    ISpinnerControl* timeSpinners[5];
    ISpinnerControl* positionSpinners[2];
    ISpinnerControl* valueSpinner;
    ISpinnerControl* sizeSpinner;
    ICustEdit* prefixEdit;
    IColorSwatch* textSwatch;
    IColorSwatch* backSwatch;
};
