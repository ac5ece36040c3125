// Commands for the running copy on Windows: WM_COPYDATA to its main window,
// which carries a window property named after the copy's instance mutex. Both
// ends check that the other window belongs to a process of the same user. The
// answer comes back as a WM_COPYDATA to the caller's own (message-only) window
// before the first message returns.
#pragma once

#include <functional>
#include <string>

#include "RemoteCommands.h"

#include "WideText.h"

namespace kal::remote_window {

// Marks `hwnd` as the window of the copy holding the instance lock `lockName`.
void Publish(HWND hwnd, const std::string& lockName);
void Withdraw(HWND hwnd, const std::string& lockName);

using Exchange = remote::Outcome;
// Finds the marked window, checks its user, sends `request` and waits up to
// `replyMs` for the whole answer.
Exchange Send(const std::string& lockName, const std::string& request, std::string& reply, int replyMs);

// The receiving end, for WM_COPYDATA of the main window `self`: false when the
// message is not a command. A command of another user is refused without being
// run; otherwise `run` makes the answer, which is sent back to the caller.
bool Receive(HWND self, WPARAM wp, LPARAM lp, const std::function<std::string(const std::string&)>& run);
inline constexpr const char* kRefusedReply = "1\nrefused: the running Kalvoreth belongs to another user\n";

}  // namespace kal::remote_window
