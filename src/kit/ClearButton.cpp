/*
 * Turns on a line edit's clear button, either at once or on its first non-empty text.
 */
#include "kit/ClearButton.h"

#include <QLineEdit>

#include <memory>

namespace velmora {

void enableClearButtonWhenFilled(QLineEdit *field)
{
    if (!field->text().isEmpty()) {
        field->setClearButtonEnabled(true);
        return;
    }
    // The lambda captures the connection through a shared pointer, so it can disconnect itself
    // after the first non-empty text.
    auto waiting = std::make_shared<QMetaObject::Connection>();
    *waiting = QObject::connect(field, &QLineEdit::textChanged, field, [field, waiting](const QString &text) {
        if (text.isEmpty())
            return;
        QObject::disconnect(*waiting);
        field->setClearButtonEnabled(true);
    });
}

} // namespace velmora
