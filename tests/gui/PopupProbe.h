// Reads the popup menu that an action opens, then closes it.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace kal::gui::test {

struct Popup {
    bool opened = false;
    std::vector<std::string> entries;
};

// Runs `action`; if it opens a popup menu, records the menu's entries and closes
// it unchosen. Entries of a separator are left out.
Popup ProbePopup(const std::function<void()>& action);

// Runs `action`, which opens a modal dialog, and answers the dialog with
// `answer(dialog)`; false when no dialog opened.
bool AnswerModal(const std::function<void()>& action, const std::function<void(QWidget*)>& answer);

}  // namespace kal::gui::test
