// Small value types and the fixed numbers the program speaks in:
// control ids, command ids, message-box flags and answers.
#pragma once

#include <cstdint>
#include <string>

namespace kal {

using Time = std::int64_t;  // seconds since 1970-01-01 00:00:00 UTC

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    // left and top edges inside, right and bottom edges outside
    bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    bool operator==(const Rect&) const = default;
};

// Broken-down local time.
struct LocalTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int MinuteOfDay() const { return hour * 60 + minute; }
    int SecondOfDay() const { return hour * 3600 + minute * 60 + second; }
};

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// Controls of the main window.
enum ControlId : int {
    IDC_CLOCK = 1000,
    IDC_COUNTDOWN_RADIO = 1001,
    IDC_30M = 1002,
    IDC_1H = 1003,
    IDC_1H30M = 1004,
    IDC_SETTIME_RADIO = 1005,
    IDC_HOUR_EDIT = 1006,
    IDC_MINUTE_EDIT = 1007,
    IDC_HOUR_SPIN = 1008,
    IDC_MINUTE_SPIN = 1009,
    IDC_TIME_GROUP = 1010,
    IDC_SET = 1011,
    IDC_LINK = 1012,
    IDC_STARTUP = 1013,
    IDC_INDICATOR = 1014,
};

// Commands of the context menus, the tray popups and the system menu.
enum CommandId : int {
    ID_ABOUT = 16,
    ID_SET_TO_NOW = 102,
    ID_RESET_SET_TIME = 103,
    ID_AUTO_EXTEND_ON = 104,
    ID_AUTO_EXTEND_OFF = 105,
    ID_SET_LAUNCH_MODE = 106,
    ID_SET_LINK_MODE = 107,
    ID_OPEN_LINK_FILE = 108,
    ID_REPLACE_LINK_FILE = 109,
    ID_LAUNCH = 110,
    ID_AFTER_SWITCH_TIME = 111,
    ID_ALWAYS_ON = 112,
    ID_TIME_SETTINGS = 113,
    ID_STARTUP_LINK_OFF = 114,
    ID_STARTUP_LINK_ON = 115,
    ID_STARTUP_WAIT_OFF = 116,
    ID_STARTUP_WAIT_ON = 117,
    ID_SHUTDOWN_MODE = 118,
    ID_HIBERNATE_MODE = 119,
    ID_REPLACE_LINK_FILE_MENU = 32771,
    ID_OPEN_LINK_FILE_MENU = 32772,
    ID_LAUNCH_MENU = 32773,
    ID_PLUS_30M = 32774,
    ID_SPECIFY_TIME = 32775,
    ID_TOGGLE_TIMED_LAUNCH = 32776,
    ID_TOGGLE_STARTUP_WAIT = 32777,
    ID_QUIT = 32778,
};

// Message-box flags and answers.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNO = 0x4,
    MB_SETFOREGROUND = 0x10000,
};
enum DialogResult : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// Window show commands.
enum ShowCmd : int { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_MAXIMIZE = 3, SW_SHOW = 5 };

// Tray icons.
enum IconId : int { IDI_MAIN = 128, IDI_QUIT_MARK = 129 };

// Power notifications.
enum PowerEvent : int { PBT_SUSPEND = 4, PBT_STANDBY = 5, PBT_RESUME_SUSPEND = 7, PBT_RESUME_STANDBY = 8 };

}  // namespace kal
