// The About box: the icon, the version and a copyright line, and OK.
#pragma once

#include <QDialog>

namespace kal::gui {

class AboutDlg : public QDialog {
public:
    explicit AboutDlg(QWidget* parent = nullptr);
};

}  // namespace kal::gui
