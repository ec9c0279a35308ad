#pragma once

// The per-kind vocabulary shown around a payload (title, icon name) and the
// raw values that identify kinds and Wi-Fi security types in JSON and in the
// encoded Wi-Fi string.

#include "content/QRPayload.h"

#include <QString>

#include <optional>

namespace velmora {

/// Localised title of the kind, e.g. "Wi-Fi"; never empty.
QString title(PayloadKind kind);

/// Icon identifier shown beside the title, e.g. "person.crop.square"; not text
/// for the user, the interface maps it to a theme icon.
QString symbolName(PayloadKind kind);

/// Identity of the kind in JSON and on the command line: "link", "text",
/// "wifi", "contact", "email", "sms", "phone" or "location".
QString rawValue(PayloadKind kind);

/// The kind whose raw value is exactly `raw` (case-sensitive); nothing otherwise.
std::optional<PayloadKind> payloadKindFromRawValue(const QString &raw);

/// "WPA", "WEP" or "nopass": the JSON value and the text after "T:" in a
/// Wi-Fi string.
QString rawValue(WiFiFields::Security security);

/// The security type whose raw value is exactly `raw` (case-sensitive);
/// nothing otherwise.
std::optional<WiFiFields::Security> securityFromRawValue(const QString &raw);

/// Every security type, in the order the editor offers them.
inline constexpr std::array<WiFiFields::Security, 3> allSecurities{
    WiFiFields::Security::wpa, WiFiFields::Security::wep, WiFiFields::Security::none};

} // namespace velmora
