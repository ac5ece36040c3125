/*
 * Turns the wheel waits into the dialog's texts and back. Both directions agree on the pause: zero
 * is left out of the text, and a text without a space reads back as pause 0.
 */
#include "WaitFields.h"

#include "ListTools.h"

namespace kal {

std::string FormatWaitPair(int sec, int sleep) {
    return sleep ? std::to_string(sec) + " " + std::to_string(sleep) : std::to_string(sec);
}

WaitFields FormatWaitFields(const WheelWaits& w) {
    return {FormatWaitPair(w.startupSec, w.startupSleep), FormatWaitPair(w.resumeSec, w.resumeSleep),
            std::to_string(w.normalSec)};
}

namespace {

bool ParsePair(const std::string& text, int& first, int& second) {
    const std::size_t space = text.find(' ');
    if (space == std::string::npos) {
        second = 0;
        return listtools::DigitField(text, first);
    }
    return listtools::DigitField(text.substr(0, space), first) && listtools::DigitField(text.substr(space + 1), second);
}

}  // namespace

// The fields are parsed straight into w and the limit is checked last, so after false w may hold
// new values; use it only on true.
bool ParseWaitFields(const WaitFields& fields, WheelWaits& w) {
    if (!ParsePair(fields.startup, w.startupSec, w.startupSleep)) return false;
    if (!ParsePair(fields.resume, w.resumeSec, w.resumeSleep)) return false;
    if (!listtools::DigitField(fields.normal, w.normalSec)) return false;
    for (int v : {w.startupSec, w.startupSleep, w.resumeSec, w.resumeSleep, w.normalSec})
        if (v > 999) return false;
    return true;
}

}  // namespace kal
