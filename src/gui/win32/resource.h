// Resource and control ids of the Windows program, shared by the .rc files and
// the C++ code. Plain macros: the resource compiler reads this file too.
#pragma once

#define IDD_ABOUT 100
#define IDS_ABOUT_MENU 101
#define IDD_MAIN 102
#define IDI_APP 128
#define IDI_APP_QUIT 129
#define IDD_CONTINUE 131
#define IDD_TIME_SLIDE 132
#define IDD_COMMENT 133
#define IDD_TIME_SETTINGS 134
#define IDD_SWITCH_PAGE 135
#define IDD_NONSTART_PAGE 136
#define IDD_WHEEL_WAIT 137
#define IDD_QUIT 138

// The main window's controls (the same numbers as the program's logic uses).
#define IDC_W_CLOCK 1000
#define IDC_W_COUNTDOWN_RADIO 1001
#define IDC_W_30M 1002
#define IDC_W_1H 1003
#define IDC_W_1H30M 1004
#define IDC_W_SETTIME_RADIO 1005
#define IDC_W_HOUR_EDIT 1006
#define IDC_W_MINUTE_EDIT 1007
#define IDC_W_HOUR_SPIN 1008
#define IDC_W_MINUTE_SPIN 1009
#define IDC_W_TIME_GROUP 1010
#define IDC_W_SET 1011
#define IDC_W_LINK 1012
#define IDC_W_STARTUP 1013
#define IDC_W_INDICATOR 1014

// The dialogs' controls.
#define IDC_W_TABS 1015
#define IDC_W_START_HOUR 1016
#define IDC_W_START_MINUTE 1017
#define IDC_W_START_SECOND 1018
#define IDC_W_END_HOUR 1019
#define IDC_W_END_MINUTE 1020
#define IDC_W_END_SECOND 1021
#define IDC_W_SLIDE_WIDTH 1022
#define IDC_W_INNER 1023
#define IDC_W_FROM 1024
#define IDC_W_TO 1025
#define IDC_W_STARTUP_WAIT 1026
#define IDC_W_RESUME_WAIT 1027
#define IDC_W_NORMAL_WAIT 1028
#define IDC_W_ADD IDC_W_COUNTDOWN_RADIO
#define IDC_W_REMOVE IDC_W_SETTIME_RADIO

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// The up-down controls of the time edits: wrap, set the buddy's integer, sit at
// the buddy's right, take the preceding control as buddy, answer the arrow keys.
#define KAL_SPIN_STYLE (UDS_WRAP | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS)
