#pragma once

// The JSON form of a style: one member per field, "logoData" (Base64) omitted
// when there is no logo. Reading requires every member but "logoData".

#include "style/QRStyle.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace velmora {

QJsonObject colorToJson(const RGBAColor &color);
std::optional<RGBAColor> colorFromJson(const QJsonValue &json, QString *whyNot = nullptr);

QJsonObject styleToJson(const QRStyle &style);

/// The style, or nothing; when nothing and `whyNot` is given, it receives a
/// short reason naming the offending member, e.g. `style is missing "logoScale"`.
std::optional<QRStyle> styleFromJson(const QJsonValue &json, QString *whyNot = nullptr);

} // namespace velmora
