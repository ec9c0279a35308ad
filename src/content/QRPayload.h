#pragma once

// What a code carries: a kind and one field record per kind. All eight records
// are always present; only the one named by `kind` is encoded, so switching
// kinds never loses what was typed under another kind.

#include "base/StoredValue.h"

#include <QString>

#include <array>
#include <cstddef>

namespace velmora {

enum class PayloadKind {
    link,
    text,
    wifi,
    contact,
    email,
    sms,
    phone,
    location,
};

/// The identity of each kind in JSON and on the command line, in the order
/// the kind picker offers them.
template <>
inline constexpr StoredValueTable<PayloadKind, 8> storedValueTable<PayloadKind>{{
    {PayloadKind::link, "link"},
    {PayloadKind::text, "text"},
    {PayloadKind::wifi, "wifi"},
    {PayloadKind::contact, "contact"},
    {PayloadKind::email, "email"},
    {PayloadKind::sms, "sms"},
    {PayloadKind::phone, "phone"},
    {PayloadKind::location, "location"},
}};

/// Every kind, in the order the kind picker offers them.
inline constexpr auto allPayloadKinds = allValues<PayloadKind>();

struct LinkFields {
    QString url;
    bool operator==(const LinkFields &) const = default;
};

struct TextFields {
    QString body;
    bool operator==(const TextFields &) const = default;
};

struct WiFiFields {
    enum class Security {
        wpa,
        wep,
        none,
    };
    QString ssid;
    QString password;
    Security security = Security::wpa;
    bool isHidden = false;
    bool operator==(const WiFiFields &) const = default;
};

/// The JSON value of each security type, also the text after "T:" in a Wi-Fi
/// string, in the order the editor offers them.
template <>
inline constexpr StoredValueTable<WiFiFields::Security, 3> storedValueTable<WiFiFields::Security>{{
    {WiFiFields::Security::wpa, "WPA"},
    {WiFiFields::Security::wep, "WEP"},
    {WiFiFields::Security::none, "nopass"},
}};

/// Every security type, in the order the editor offers them.
inline constexpr auto allSecurities = allValues<WiFiFields::Security>();

struct ContactFields {
    QString firstName;
    QString lastName;
    QString organization;
    QString jobTitle;
    QString phone;
    QString email;
    QString website;
    QString address;
    QString note;
    bool operator==(const ContactFields &) const = default;
};

struct EmailFields {
    QString address;
    QString subject;
    QString body;
    bool operator==(const EmailFields &) const = default;
};

struct SMSFields {
    QString number;
    QString message;
    bool operator==(const SMSFields &) const = default;
};

struct PhoneFields {
    QString number;
    bool operator==(const PhoneFields &) const = default;
};

/// Coordinates are kept as typed; they are only checked when encoding.
struct LocationFields {
    QString latitude;
    QString longitude;
    QString label;
    bool operator==(const LocationFields &) const = default;
};

struct QRPayload {
    PayloadKind kind = PayloadKind::link;
    LinkFields link;
    TextFields text;
    WiFiFields wifi;
    ContactFields contact;
    EmailFields email;
    SMSFields sms;
    PhoneFields phone;
    LocationFields location;
    bool operator==(const QRPayload &) const = default;
};

/// Hash over every field, consistent with ==.
std::size_t qHash(const QRPayload &payload, std::size_t seed = 0) noexcept;

} // namespace velmora
