#pragma once

// The JSON form of a payload: one object with every kind's record, all keys
// always written. Reading is strict: every key required, types checked,
// unknown enumeration strings rejected, extra keys ignored.

#include "content/QRPayload.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace velmora {

QJsonObject payloadToJson(const QRPayload &payload);

/// The payload, or nothing; when nothing and `whyNot` is given, it receives a
/// short reason naming the offending key, e.g. `payload is missing "sms"`.
std::optional<QRPayload> payloadFromJson(const QJsonValue &json, QString *whyNot = nullptr);

} // namespace velmora
