// Shutdown, hibernation and the power notifications; the constructor and
// the record seam for tests.
#include "WindowsPlatform.h"

#include <cstdio>
#include <cstdlib>

#include "Win32.h"

#include <objbase.h>
#include <powrprof.h>

namespace kal {

WindowsPlatform::WindowsPlatform(std::string powerRecordFile) : powerRecordFile_(std::move(powerRecordFile)) {
    // The shell calls (open, shortcuts) want the window thread in a
    // single-threaded apartment.
    comInitialised_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
}

WindowsPlatform::~WindowsPlatform() {
    if (comInitialised_) CoUninitialize();
    // The instance lock stays held until the process ends.
}

std::string WindowsPlatform::PowerRecordFromEnvironment() {
    const wchar_t* value = _wgetenv(L"KALVORETH_POWER_RECORD");
    return value ? win::NarrowUtf8(value) : std::string();
}

void WindowsPlatform::RecordPowerRequest(const char* what) {
    HANDLE f = CreateFileW(win::WidenUtf8(powerRecordFile_).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return;
    const std::string line = std::string(what) + "\n";
    DWORD written = 0;
    WriteFile(f, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(f);
}

void WindowsPlatform::EnableShutdownPrivilege() {
    if (!powerRecordFile_.empty()) RecordPowerRequest("privilege");
    // Enabling the privilege changes nothing by itself: done also when recording.
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return;
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid))
        AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    CloseHandle(token);
}

void WindowsPlatform::RequestShutdown() {
    if (!powerRecordFile_.empty()) {
        RecordPowerRequest("shutdown");
        return;
    }
    // A planned shutdown by an application; on PCs that can, the power goes off.
    ExitWindowsEx(EWX_SHUTDOWN, SHTDN_REASON_MAJOR_APPLICATION | SHTDN_REASON_MINOR_OTHER | SHTDN_REASON_FLAG_PLANNED);
}

bool WindowsPlatform::Hibernate() {
    if (!powerRecordFile_.empty()) {
        RecordPowerRequest("hibernate");
        return true;
    }
    // Without hibernation the request could put the PC to sleep instead: that
    // is not what the user chose, so it fails at once.
    SYSTEM_POWER_CAPABILITIES caps{};
    if (!GetPwrCapabilities(&caps) || !caps.SystemS4 || !caps.HiberFilePresent) return false;
    // Returns after the resume.
    return SetSuspendState(TRUE, FALSE, FALSE) != FALSE;
}

void WindowsPlatform::SetPowerEventHandler(std::function<void(int)> handler) { powerHandler_ = std::move(handler); }

void WindowsPlatform::OnPowerBroadcast(std::uintptr_t wParam) {
    int event = 0;
    switch (wParam) {
    case PBT_APMSUSPEND:
        event = PBT_SUSPEND;
        resumeDelivered_ = false;
        break;
    case PBT_APMSTANDBY:  // only before Windows Vista
        event = PBT_STANDBY;
        resumeDelivered_ = false;
        break;
    case PBT_APMRESUMEAUTOMATIC:  // every resume
    case PBT_APMRESUMESUSPEND:    // a resume the user started, after the automatic one
    case PBT_APMRESUMESTANDBY:
        // One resume per suspend, whichever of these comes first.
        if (resumeDelivered_) return;
        resumeDelivered_ = true;
        event = wParam == PBT_APMRESUMESTANDBY ? PBT_RESUME_STANDBY : PBT_RESUME_SUSPEND;
        break;
    default:
        return;
    }
    if (powerHandler_) powerHandler_(event);
}

}  // namespace kal
