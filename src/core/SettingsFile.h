// settings.txt: 92 bytes of little-endian 32-bit fields at fixed offsets.
// The file is never created, truncated or rewritten whole: readers take the
// fields they need, writers put just their bytes at their offsets.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace kal {

class SettingsFile {
public:
    static constexpr int kSize = 92;

    // One field to write: `width` low bytes of `value`, little-endian, at `offset`.
    struct Field {
        int offset;
        std::int64_t value;
        int width = 4;
    };

    // Offsets of the fields.
    enum Offset : int {
        kPowerOffKind = 0,
        kCountdownChoice = 4,
        kAutoExtend = 8,
        kSavedSetHour = 12,
        kSavedSetMinute = 16,
        kLinkMode = 20,
        kStartupRegistered = 24,
        kTimeClosed = 28,
        kUptimeAtClose = 32,
        kAfterSwitchTime = 36,
        kSwitchHour = 40,
        kSwitchMinute = 44,
        kNonStartHour = 48,
        kNonStartMinute = 52,
        kStartupLinkOff = 56,
        kStartupWait = 60,
        kTimedLaunchState = 64,
        kWaitStartupSetting = 68,
        kWaitResumeSetting = 72,
        kWaitNormalSetting = 76,
        kShutdownMode = 80,
        kWindowX = 84,
        kWindowY = 88,
    };

    // The bytes of the file as read; `length` tells how many were there.
    struct Image {
        unsigned char bytes[kSize] = {};
        int length = 0;
        // True when the 4-byte field at `offset` lies wholly inside the file.
        bool Has(int offset) const { return offset + 4 <= length; }
        std::int32_t Int(int offset) const;
        std::uint32_t UInt(int offset) const;
    };

    // Opens the existing file for reading; false when it cannot be opened.
    static bool Read(const std::string& path, Image& image);
    // Opens the existing file for writing (never creating or truncating it)
    // and writes the fields; false when it cannot be opened or written.
    static bool Write(const std::string& path, std::initializer_list<Field> fields);
};

}  // namespace kal
