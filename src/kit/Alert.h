#pragma once

// The application's alert: a message box titled "Velmora" over `parent`,
// its message shown as plain text (messages quote names the user typed:
// text, never markup), deleted once closed. The caller adds what its alert
// needs and shows it with open(), so the window is never blocked.

#include <QMessageBox>

namespace velmora {

/// A new alert named `objectName`, not yet shown.
QMessageBox *makeAlert(QMessageBox::Icon icon, const QString &message, const QString &objectName, QWidget *parent,
                       QMessageBox::StandardButtons buttons = QMessageBox::Ok);

} // namespace velmora
