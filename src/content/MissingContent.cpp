/*
 * Turns a payload that encodes to nothing into a translated sentence naming what its kind still
 * needs. Every kind has a fixed message except location, whose reason depends on the fields:
 * either one coordinate is blank, or one is not written as a decimal number.
 */
#include "content/MissingContent.h"

#include "content/PayloadEncoding.h"
#include "content/TextClasses.h"

#include <QCoreApplication>

namespace velmora {

namespace {

// This file's messages, in the "MissingContent" translation context.
struct MissingContentText {
    Q_DECLARE_TR_FUNCTIONS(MissingContent)
};

QString locationReason(const LocationFields &location)
{
    const QString lat = trimmedBlanks(location.latitude);
    const QString lon = trimmedBlanks(location.longitude);
    if (lat.isEmpty() || lon.isEmpty())
        return MissingContentText::tr("the location needs both a latitude and a longitude");
    // When both are filled, the longitude is named only if the latitude is valid; when both are
    // invalid, the latitude is named.
    const QString bad = isValidCoordinate(lat) ? lon : lat;
    return MissingContentText::tr("the coordinate \"%1\" is not a decimal number").arg(bad);
}

} // namespace

QString missingContentReason(const QRPayload &payload)
{
    switch (payload.kind) {
    case PayloadKind::link: return MissingContentText::tr("the link is empty");
    case PayloadKind::text: return MissingContentText::tr("the text is empty");
    case PayloadKind::wifi: return MissingContentText::tr("the Wi-Fi network has no name (ssid)");
    case PayloadKind::contact:
        return MissingContentText::tr("the contact needs a name, organization, phone, email or website");
    case PayloadKind::email: return MissingContentText::tr("the email has no address");
    case PayloadKind::sms: return MissingContentText::tr("the message has no number");
    case PayloadKind::phone: return MissingContentText::tr("the phone number is empty");
    case PayloadKind::location: return locationReason(payload.location);
    }
    // Reached only for a kind value outside the enumerators, which yields an empty reason.
    return {};
}

} // namespace velmora
