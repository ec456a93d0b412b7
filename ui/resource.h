// Resource ids of the plug-in's dialogs, bitmap, strings and dialog controls,
// shared by the resource script and the dialog code.
#pragma once

#define IDD_ABOUT 101
#define IDD_SETUP 102
#define IDB_LOGO 201

#define IDS_CATEGORY 1
#define IDS_NAME 2

// Controls of the setup dialog (102). Id 1019 is not used.
#define IDC_HOURS_EDIT 1001
#define IDC_MINUTES_EDIT 1002
#define IDC_SECONDS_EDIT 1003
#define IDC_FRAMES_EDIT 1004
#define IDC_FPS_EDIT 1005
#define IDC_HOURS_SPIN 1006
#define IDC_MINUTES_SPIN 1007
#define IDC_SECONDS_SPIN 1008
#define IDC_FRAMES_SPIN 1009
#define IDC_FPS_SPIN 1010
#define IDC_X_EDIT 1011
#define IDC_Y_EDIT 1012
#define IDC_TEXT_SWATCH 1013
#define IDC_BACK_SWATCH 1014
#define IDC_USE_BACKGROUND 1015
#define IDC_CHOOSE_FONT 1016
#define IDC_SIZE_EDIT 1017
#define IDC_SIZE_SPIN 1018
#define IDC_VALUE_EDIT 1020
#define IDC_VALUE_SPIN 1021
#define IDC_SHOW_VALUE 1022
#define IDC_X_SPIN 1023
#define IDC_Y_SPIN 1024
#define IDC_PREFIX_EDIT 1025

#define IDC_STATIC (-1)
