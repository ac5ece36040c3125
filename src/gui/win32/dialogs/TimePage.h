// One page of the time settings (templates 135 and 136): an hour and a minute
// edit with their up-down controls, on a light background. The minute's
// up-down carries into the hour when it wraps.
#pragma once

#include <string>

#include "../Win32.h"

namespace kal::win32 {

class TimePage {
public:
    TimePage() = default;
    ~TimePage();
    TimePage(const TimePage&) = delete;
    TimePage& operator=(const TimePage&) = delete;

    // Creates the page hidden, as a child of `parent`, showing the two texts.
    bool Create(int templateId, HWND parent, const std::string& hour, const std::string& minute);
    HWND Hwnd() const { return m_hwnd; }
    std::string Hour() const;
    std::string Minute() const;

private:
    static INT_PTR CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    INT_PTR Handle(UINT msg, WPARAM wp, LPARAM lp);
    void CarryIntoHour(int pos, int delta);

    HWND m_hwnd = nullptr;
    HBRUSH m_background = nullptr;
};

}  // namespace kal::win32
