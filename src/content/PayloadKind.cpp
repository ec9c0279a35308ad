/*
 * Maps each PayloadKind to a display title, translated in the "PayloadKind" context, and to a
 * fixed symbol name string. Both functions switch over the eight enumerators with no default, and
 * a value outside them falls through to an empty string.
 */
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
    // The sms kind is titled "Message", not by its enumerator name.
    case PayloadKind::sms: return QCoreApplication::translate("PayloadKind", "Message");
    case PayloadKind::phone: return QCoreApplication::translate("PayloadKind", "Phone");
    case PayloadKind::location: return QCoreApplication::translate("PayloadKind", "Location");
    }
    // Reached only for a value that is none of the listed enumerators, e.g. one cast from an
    // integer.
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
    // As in title, an unlisted value gives an empty name.
    return {};
}

} // namespace velmora
