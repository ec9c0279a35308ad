#include "content/PayloadKind.h"

#include <QCoreApplication>

namespace velmora {

QString title(PayloadKind kind)
{
    switch (kind) {
    case PayloadKind::link: return QCoreApplication::translate("PayloadKind", "Link");
    case PayloadKind::text: return QCoreApplication::translate("PayloadKind", "Text");
    case PayloadKind::wifi: return QCoreApplication::translate("PayloadKind", "Wi-Fi");
    case PayloadKind::contact: return QCoreApplication::translate("PayloadKind", "Contact");
    case PayloadKind::email: return QCoreApplication::translate("PayloadKind", "Email");
    case PayloadKind::sms: return QCoreApplication::translate("PayloadKind", "Message");
    case PayloadKind::phone: return QCoreApplication::translate("PayloadKind", "Phone");
    case PayloadKind::location: return QCoreApplication::translate("PayloadKind", "Location");
    }
    return {};
}

QString symbolName(PayloadKind kind)
{
    switch (kind) {
    case PayloadKind::link: return QStringLiteral("link");
    case PayloadKind::text: return QStringLiteral("text.alignleft");
    case PayloadKind::wifi: return QStringLiteral("wifi");
    case PayloadKind::contact: return QStringLiteral("person.crop.square");
    case PayloadKind::email: return QStringLiteral("envelope");
    case PayloadKind::sms: return QStringLiteral("message");
    case PayloadKind::phone: return QStringLiteral("phone");
    case PayloadKind::location: return QStringLiteral("mappin.and.ellipse");
    }
    return {};
}

QString rawValue(PayloadKind kind)
{
    switch (kind) {
    case PayloadKind::link: return QStringLiteral("link");
    case PayloadKind::text: return QStringLiteral("text");
    case PayloadKind::wifi: return QStringLiteral("wifi");
    case PayloadKind::contact: return QStringLiteral("contact");
    case PayloadKind::email: return QStringLiteral("email");
    case PayloadKind::sms: return QStringLiteral("sms");
    case PayloadKind::phone: return QStringLiteral("phone");
    case PayloadKind::location: return QStringLiteral("location");
    }
    return {};
}

std::optional<PayloadKind> payloadKindFromRawValue(const QString &raw)
{
    for (PayloadKind kind : allPayloadKinds)
        if (rawValue(kind) == raw)
            return kind;
    return std::nullopt;
}

QString rawValue(WiFiFields::Security security)
{
    switch (security) {
    case WiFiFields::Security::wpa: return QStringLiteral("WPA");
    case WiFiFields::Security::wep: return QStringLiteral("WEP");
    case WiFiFields::Security::none: return QStringLiteral("nopass");
    }
    return {};
}

std::optional<WiFiFields::Security> securityFromRawValue(const QString &raw)
{
    for (WiFiFields::Security security : allSecurities)
        if (rawValue(security) == raw)
            return security;
    return std::nullopt;
}

} // namespace velmora
