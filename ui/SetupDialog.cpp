#include "filter/TimecodeFilter.h"

// Placeholder until the setup dialog lands: a dialog that cannot be created.
int TimecodeFilter::ShowControl(HWND) { return -1; }
BOOL TimecodeFilter::HandleSetupMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }
void TimecodeFilter::AttachSetupDialog(HWND) {}
int TimecodeFilter::InitControls(HWND) { return 1; }
int TimecodeFilter::ReleaseControls(HWND) { return 1; }
int TimecodeFilter::ChooseStampFont(HWND, LOGFONTA*) { return 0; }
void TimecodeFilter::BeginHold() {}
void TimecodeFilter::BeginHoldIfNone() {}
void TimecodeFilter::CloseHold(WPARAM, const char*) {}
void TimecodeFilter::AcceptHold(const char*) {}
