#include "AboutDlg.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "DialogFrame.h"
#include "Icons.h"
#include "Types.h"

namespace kal::gui {

AboutDlg::AboutDlg(QWidget* parent) : QDialog(parent) {
    const DialogUnits du = SetUpDialog(this, QStringLiteral("Kalvorethのﾊﾞｰｼﾞｮﾝ情報"), 179, 55);
    auto* icon = new QLabel(this);
    icon->setPixmap(DrawIcon(IDI_MAIN, 32));
    icon->setGeometry(du.X(11), du.Y(17), 32, 32);
    QLabel* version = AddText(this, du, QStringLiteral("Kalvoreth Version 1.1.6.15"), 40, 10, 76, 8);
    QLabel* copyright = AddText(this, du, QStringLiteral("Copyright (C) 2026 Kalvoreth"), 40, 25, 119, 8);
    QPushButton* ok = AddButton(this, du, QStringLiteral("OK"), 122, 7, 50, 14);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // The version line is wider in this font than its template room: give the
    // texts their full width and move OK (and the right edge) along if needed.
    for (QLabel* label : {version, copyright}) label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
    const int okX = std::max(ok->x(), version->geometry().right() + 1 + du.X(4));
    ok->move(okX, ok->y());
    const int width = std::max({this->width(), ok->geometry().right() + 1 + du.X(7),
                                copyright->geometry().right() + 1 + du.X(7)});
    setFixedSize(width, height());
}

}  // namespace kal::gui
