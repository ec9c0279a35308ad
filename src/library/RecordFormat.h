#pragma once

// Small pieces of the record-file format shared by both record types:
// identifiers, instants and strict member access.

#include "style/QRStyle.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace velmora {

/// The canonical 36-character form with upper-case hex digits, e.g.
/// "5747E101-0000-4000-8000-000000000001"; also the record's file stem.
QString uuidText(const QUuid &id);

/// The identifier in 8-4-4-4-12 form, hex digits in either case, no braces.
/// Nothing for any other text.
std::optional<QUuid> uuidFromText(const QString &text);

/// "YYYY-MM-DDTHH:MM:SSZ" in UTC; the sub-second part is dropped. Empty for an
/// invalid instant or a year outside 0000...9999.
QString isoInstantText(const QDateTime &instant);

/// The instant of an internet date-time with whole seconds and a "Z" or
/// "+HH:MM" / "-HH:MM" zone, as UTC. Nothing for fractional seconds, a missing
/// zone, or fields out of range.
std::optional<QDateTime> isoInstantFromText(const QString &text);

/// Strict members: the value when `object` has `key` of the expected type;
/// otherwise nothing, and `whyNot` (when given) names the key as in
/// `record is missing "name"` or `"name" is not a string`.
std::optional<QString> stringMember(const QJsonObject &object, const QString &key, QString *whyNot);
std::optional<QJsonObject> objectMember(const QJsonObject &object, const QString &key, QString *whyNot);
std::optional<QUuid> uuidMember(const QJsonObject &object, const QString &key, QString *whyNot);
std::optional<QDateTime> instantMember(const QJsonObject &object, const QString &key, QString *whyNot);

/// Nothing when every number of `style` is finite; otherwise the member path
/// of the first one that is not, e.g. "style.gradientAngle". Records check
/// this before building JSON, which would keep no trace of a NaN.
std::optional<QString> nonFiniteStyleMember(const QRStyle &style);

/// What both record types carry besides their own content.
struct RecordBasics {
    QUuid id;
    QString name;
    QRStyle style;
    QDateTime createdAt;
    QDateTime updatedAt;
};

/// The object with "createdAt", "id", "name", "style" and "updatedAt"; the
/// caller adds its own members. Nothing when a number of the style is not
/// finite or an instant cannot be written; `whyNot` then says which.
std::optional<QJsonObject> recordBasicsToJson(const RecordBasics &basics, QString *whyNot);

/// Reads the shared members of a record object strictly. `what` names the
/// record kind in the reason for a value that is not an object, e.g.
/// "a saved code", looked up in the "RecordFormat" translations. On success
/// `object` (when given) receives the object so the caller can read its own
/// members.
std::optional<RecordBasics> recordBasicsFromJson(const QJsonValue &json, const char *what,
                                                 QJsonObject *object, QString *whyNot);

} // namespace velmora
