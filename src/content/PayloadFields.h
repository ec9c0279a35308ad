#pragma once

// Every field of every payload kind, in one table: the key it is stored under
// in its kind's JSON record (also its --field name in velmora-cli and its
// column name in a batch table), where it lives in QRPayload, and how the
// form asks for it. The JSON writer and reader, the command line, batch
// tables, the editor and the payload hash all read this table, so a new
// field is one new row (and its member in the record).

#include "content/QRPayload.h"

#include <QString>
#include <QStringList>

#include <span>
#include <variant>

namespace velmora {

/// Where a field lives in a payload. Its type says how the field is stored
/// and typed: free text, true or false, or one of the security types.
using TextAccess = QString &(*)(QRPayload &);
using FlagAccess = bool &(*)(QRPayload &);
using SecurityAccess = WiFiFields::Security &(*)(QRPayload &);
using PayloadFieldAccess = std::variant<TextAccess, FlagAccess, SecurityAccess>;

/// A field's value read from a payload, of the same three types.
using PayloadFieldValue = std::variant<QString, bool, WiFiFields::Security>;

struct PayloadField {
    PayloadKind kind;
    /// Key in the kind's JSON record, --field name and batch column, e.g. "ssid".
    const char *key;
    PayloadFieldAccess access;
    /// The form's label, a translation key in the editor's context.
    const char *label;
    /// Hint the form shows while the field is empty (translation key), or null.
    const char *placeholder = nullptr;
    /// 0 for a one-line text; else a multi-line text growing from minLines to
    /// maxLines lines.
    int minLines = 0;
    int maxLines = 0;
    /// Asked for only while the network is secured: the form shows it after
    /// the security picker and hides it for an open network.
    bool securedOnly = false;
};

/// Every field, grouped by kind in picker order, in record order within a kind.
std::span<const PayloadField> payloadFields();

/// The field `name` of `kind`; null when the kind has no such field.
const PayloadField *findPayloadField(PayloadKind kind, const QString &name);

/// The value of `field` in `payload`.
PayloadFieldValue payloadFieldValue(const QRPayload &payload, const PayloadField &field);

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

/// The exact texts a field with a fixed choice takes, e.g. "true", "false";
/// empty for free-text fields.
QStringList payloadFieldChoices(PayloadKind kind, const QString &name);

} // namespace velmora
