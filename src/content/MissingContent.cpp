#include "content/MissingContent.h"

#include "content/PayloadEncoding.h"
#include "content/TextClasses.h"

#include <QCoreApplication>

namespace velmora {

namespace {

QString tr(const char *english)
{
    return QCoreApplication::translate("MissingContent", english);
}

QString locationReason(const LocationFields &location)
{
    const QString lat = trimmedBlanks(location.latitude);
    const QString lon = trimmedBlanks(location.longitude);
    if (lat.isEmpty() || lon.isEmpty())
        return tr("the location needs both a latitude and a longitude");
    const QString bad = isValidCoordinate(lat) ? lon : lat;
    return tr("the coordinate \"%1\" is not a decimal number").arg(bad);
}

} // namespace

QString missingContentReason(const QRPayload &payload)
{
    switch (payload.kind) {
    case PayloadKind::link: return tr("the link is empty");
    case PayloadKind::text: return tr("the text is empty");
    case PayloadKind::wifi: return tr("the Wi-Fi network has no name (ssid)");
    case PayloadKind::contact:
        return tr("the contact needs a name, organization, phone, email or website");
    case PayloadKind::email: return tr("the email has no address");
    case PayloadKind::sms: return tr("the message has no number");
    case PayloadKind::phone: return tr("the phone number is empty");
    case PayloadKind::location: return locationReason(payload.location);
    }
    return {};
}

} // namespace velmora
