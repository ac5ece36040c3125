/*
 * Plays the user and the desktop for the core: calls are recorded first, then answered by the
 * test's script or by a default. Menus, messages and dialogs also pull the next tick forward
 * before the script runs, so a script can tick the program while its window counts as open.
 */
#include "ScriptedView.h"

namespace kal {

bool ScriptedView::ShowWindow(int cmd) {
    showCalls.push_back(cmd);
    // The result is the visibility before the call, as with the Windows function; hiding leaves
    // the minimized state as it was.
    const bool was = visible;
    switch (cmd) {
    case SW_HIDE: visible = false; break;
    case SW_SHOWMINIMIZED: visible = true; minimized = true; break;
    default: visible = true; minimized = false; break;
    }
    return was;
}

void ScriptedView::ScheduleTick(Time at, int withinMs) {
    ++schedules;
    if (!clockMs) return;
    const std::int64_t now = clockMs();
    std::int64_t t = at * 1000;
    // A negative withinMs sets no limit. At now = 5000, a tick due at second 9 with withinMs 1000
    // moves from 9000 to 6000; a time already past becomes now.
    if (withinMs >= 0 && now + withinMs < t) t = now + withinMs;
    nextTickMs = t < now ? now : t;
}

bool ScriptedView::TrayAdd(int icon, const std::string& tip) {
    ++trayAdds;
    if (!trayAccepts) return false;
    trayShown = true;
    trayIcon = icon;
    trayTip = tip;
    return true;
}

bool ScriptedView::TrayModify(int icon, const std::string& tip) {
    ++trayModifies;
    // Unlike adding, changing or deleting needs an icon already shown; refused calls are still
    // counted.
    if (!trayAccepts || !trayShown) return false;
    trayIcon = icon;
    trayTip = tip;
    return true;
}

bool ScriptedView::TrayDelete() {
    ++trayDeletes;
    if (!trayAccepts || !trayShown) return false;
    trayShown = false;
    return true;
}

int ScriptedView::TrackPopupMenu(const std::vector<MenuItem>& items, Point at) {
    menus.push_back({items, at});
    TickAtOnce();
    return menuAnswer ? menuAnswer(items) : 0;
}

int ScriptedView::MessageBox(const std::string& text, unsigned flags) {
    messages.push_back({text, flags});
    TickAtOnce();
    if (messageAnswer) return messageAnswer(messages.back());
    // The low four bits of the flags select the buttons, so icon flags do not disturb the
    // comparison.
    return (flags & 0xF) == MB_YESNO ? IDYES : IDOK;
}

int ScriptedView::DoContinueDlg(const std::string& c) {
    continueCaptions.push_back(c);
    TickAtOnce();
    return continueAnswer ? continueAnswer() : IDNO;
}

int ScriptedView::DoQuitDlg(const std::string& c) {
    quitCaptions.push_back(c);
    TickAtOnce();
    return quitAnswer ? quitAnswer() : IDOK;
}

std::vector<std::string> ScriptedView::Texts(const std::vector<MenuItem>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(i.text);
    return out;
}

std::vector<int> ScriptedView::Ids(const std::vector<MenuItem>& items) {
    std::vector<int> out;
    for (const auto& i : items) out.push_back(i.id);
    return out;
}

}  // namespace kal
