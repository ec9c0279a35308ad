/*
 * Builds the application's alert boxes for callers to configure and show.
 */
#include "kit/Alert.h"

namespace velmora {

QMessageBox *makeAlert(QMessageBox::Icon icon, const QString &message, const QString &objectName, QWidget *parent,
                       QMessageBox::StandardButtons buttons)
{
    auto *box = new QMessageBox(icon, QStringLiteral("Velmora"), message, buttons, parent);
    box->setObjectName(objectName);
    box->setTextFormat(Qt::PlainText);
    // The box deletes itself once closed, so callers must not keep or delete the returned pointer
    // after that.
    box->setAttribute(Qt::WA_DeleteOnClose);
    return box;
}

} // namespace velmora
