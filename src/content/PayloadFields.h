#pragma once

// The fields of each payload kind by name, as scripts and tables name them:
// "url" for a link, "ssid", "password", "security" and "isHidden" for Wi-Fi,
// and so on. velmora-cli's --field options and the columns of a batch table
// both go through here.

#include "content/QRPayload.h"

#include <QString>
#include <QStringList>

namespace velmora {

/// The field names of one kind, in record order.
QStringList payloadFieldNames(PayloadKind kind);

/// True when `name` is a field of any kind.
bool isPayloadFieldName(const QString &name);

enum class FieldAssignment {
    set,          ///< the value was stored
    unknownField, ///< `name` is not a field of the payload's kind
    badValue,     ///< the field takes only some values (see acceptedFieldValues)
};

/// Stores `value` in the field `name` of `payload`'s kind. "isHidden" takes
/// true or false, "security" WPA, WEP or nopass; the others any text.
FieldAssignment setPayloadField(QRPayload &payload, const QString &name, const QString &value);

/// The values a field with a fixed choice takes, for messages, e.g.
/// "WPA, WEP or nopass"; empty for free-text fields.
QString acceptedFieldValues(PayloadKind kind, const QString &name);

} // namespace velmora
