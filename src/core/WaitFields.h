// The three fields of the wheel-wait dialog: "30" or "30 5" for the start-up
// and resume waits (wait, then pause), one number for an ordinary start.
#pragma once

#include <string>

#include "TimedList.h"
#include "View.h"

namespace kal {

// "%d %d" when the pause is not 0, else "%d".
std::string FormatWaitPair(int sec, int sleep);
WaitFields FormatWaitFields(const WheelWaits& w);
// True when every part is a digit field and every value lies in 0..999.
bool ParseWaitFields(const WaitFields& fields, WheelWaits& w);

}  // namespace kal
