// A settings file of any content, then the program's start and some ticks on
// the simulated machine, with the list file beside it. Input: a length byte
// for the settings file (92 unless the high bit is set), the uptime, the local
// hour and minute of the start, a tick count, flags, the settings bytes, then
// the list. Files live in memory and every write is recorded. Properties:
//  - no undefined behaviour and no memory fault (the sanitizers);
//  - settings.txt is only ever patched, inside one 4-byte field of the 92
//    bytes, and never replaced, created or grown past 92 bytes;
//  - every rewrite of the list is the list run's rewrite of the list before it.
#include "FuzzSupport.h"
#include "KalvorethDlg.h"
#include "LinkRun.h"
#include "MemFiles.h"
#include "ScriptedView.h"
#include "SimPlatform.h"

using namespace kal;

namespace {

const std::string kDir = "/fuzz";
const std::string kSettings = kDir + "/settings.txt";
const std::string kList = kDir + "/link_path.txt";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    fuzz::Input in(bytes, size);
    const std::uint8_t lengthByte = in.Byte();
    const std::size_t settingsLength = lengthByte & 0x80 ? lengthByte % SettingsFile::kSize : SettingsFile::kSize;
    const std::uint32_t uptimeSec = in.U32() % 4000;
    const int hour = in.Byte() % 24;
    const int minute = in.Byte() % 60;
    const int ticks = 1 + in.Byte() % 64;
    const std::uint8_t flags = in.Byte();
    const std::string settings = in.Bytes(settingsLength);
    const std::string list = in.Rest();

    fuzz::MemFiles& files = fuzz::Files();
    files.Clear();
    files.files[kSettings] = settings;
    if (!(flags & 1)) files.files[kList] = list;

    SimPlatform sim;
    sim.SetLocalTime(2026, 12, 15, hour, minute, 0);
    sim.uptimeMs = std::uint64_t{uptimeSec} * 1000;
    sim.shortcutTargets["/sim/Desktop/Kalvoreth.desktop"] = sim.modulePath;
    if (flags & 2) sim.shortcutTargets["/sim/autostart/Kalvoreth.desktop"] = sim.modulePath;
    ScriptedView view;
    {
        CKalvorethDlg dlg(sim, view);
        dlg.m_strDataDir = kDir;
        dlg.OnInitDialog();
        for (int i = 0; i < ticks && !view.ended; ++i) {
            sim.Advance(flags & 4 ? 60'000 : 100);
            if (view.timerRunning) dlg.OnTimer();
        }
        if (flags & 8 && !view.ended) dlg.OnClose();
    }

    for (const auto& p : files.patches) {
        KAL_CHECK(p.path == kSettings);
        const long offset = p.patch.offset;
        const auto width = static_cast<long>(p.patch.bytes.size());
        KAL_CHECK(offset >= 0 && width > 0 && offset % 4 + width <= 4 && offset + width <= SettingsFile::kSize);
    }
    for (const auto& a : files.appends) KAL_CHECK(a.path == kList);
    KAL_CHECK(files.files.count(kSettings) && files.files[kSettings].size() <= SettingsFile::kSize);
    std::string before = list;
    for (const auto& r : files.replaces) {
        KAL_CHECK(r.path == kList);
        KAL_CHECK(!(flags & 1));
        const LinkPlan plan = PlanLinkRun(before);
        KAL_CHECK(!plan.overLimit && r.bytes == plan.Rewritten());
        before = r.bytes;
    }
    return 0;
}
