// The three fields of the wheel-wait dialog. Input: the three fields as typed
// (a length byte and up to 15 bytes each), then five settings values.
// Properties:
//  - accepted fields hold values in 0..999, and what is shown for them is
//    accepted again with the same values;
//  - any five values are shown so that they read back as themselves exactly
//    when all lie in 0..999.
#include "FuzzSupport.h"
#include "WaitFields.h"

using namespace kal;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    fuzz::Input in(bytes, size);
    WaitFields typed;
    typed.startup = in.Bytes(in.Byte() % 16);
    typed.resume = in.Bytes(in.Byte() % 16);
    typed.normal = in.Bytes(in.Byte() % 16);

    WheelWaits w;
    if (ParseWaitFields(typed, w)) {
        for (int v : {w.startupSec, w.startupSleep, w.resumeSec, w.resumeSleep, w.normalSec})
            KAL_CHECK(v >= 0 && v <= 999);
        const WaitFields shown = FormatWaitFields(w);
        WheelWaits again;
        KAL_CHECK(ParseWaitFields(shown, again) && again == w);
        KAL_CHECK(FormatWaitFields(again).startup == shown.startup);
    }

    WheelWaits any;
    any.startupSec = static_cast<std::int32_t>(in.U32());
    any.startupSleep = static_cast<std::int32_t>(in.U32());
    any.resumeSec = static_cast<std::int32_t>(in.U32());
    any.resumeSleep = static_cast<std::int32_t>(in.U32());
    any.normalSec = static_cast<std::int32_t>(in.U32());
    bool inRange = true;
    for (int v : {any.startupSec, any.startupSleep, any.resumeSec, any.resumeSleep, any.normalSec})
        inRange = inRange && v >= 0 && v <= 999;
    WheelWaits back;
    const bool accepted = ParseWaitFields(FormatWaitFields(any), back);
    KAL_CHECK(accepted == inRange);
    if (accepted) KAL_CHECK(back == any);

    // The values as the settings file gives them (wait * 1000 + pause).
    const WheelWaits derived = WheelWaits::FromSettings(any.startupSec, any.resumeSec, any.normalSec);
    WheelWaits derivedBack;
    if (ParseWaitFields(FormatWaitFields(derived), derivedBack)) KAL_CHECK(derivedBack == derived);
    return 0;
}
