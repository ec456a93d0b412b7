// The time-code image filter. Its operations live with the part of the
// plug-in they serve:
//   filter/TimecodeFilter.cpp   construction and the record: EvaluateConfigure,
//                               LoadConfigure, SaveConfigure
//   filter/ParameterTracks.cpp  the six tracks: FilterUpdate, AddParameterTrack,
//                               GetTrackValueNow, SetTrackValueNow,
//                               GetTrackValueAtFrame
//   render/RenderDriver.cpp     RenderFrame
//   ui/SetupDialog.cpp          ShowControl and the setup dialog's operations
//   ui/AboutDialog.cpp          ShowAboutBox
// Its identity (class id, track ids and names) is in filter/TimecodeIdentity.h.
#pragma once

#include "filter/InfoFilterBase.h"
#include "filter/TimecodeConfig.h"
#include "filter/TimecodeIdentity.h"
#include "host/TrackId.h"

class Control;
class ISpinnerControl;
class ICustEdit;
class IColorSwatch;
class TrackChangeNotifier;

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
