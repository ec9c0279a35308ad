/*
 * Picks the one-line name of a payload by its kind. Each kind uses the field that best names it
 * and falls back to a translated English phrase when that field is empty. A text uses its first
 * non-empty line. A contact uses its names, then its organization. A location uses its label, then
 * its coordinates.
 */
#include "content/PayloadSummary.h"

#include "content/TextClasses.h"

#include <QCoreApplication>
#include <QStringList>

namespace velmora {

namespace {

// The argument is the English source text looked up under the "PayloadSummary" context; without a
// translation it comes back unchanged.
QString fallback(const char *english)
{
    return QCoreApplication::translate("PayloadSummary", english);
}

QString textSummary(const QString &body)
{
    if (body.isEmpty())
        return fallback("Empty text");
    // splitLines keeps empty lines, so leading blank lines are skipped here; for example,
    // "\n\nHello\nWorld" gives "Hello".
    for (const QString &line : splitLines(body))
        if (!line.isEmpty())
            return line;
    // Reached only when every line is empty, as in a body made of line breaks alone; the body is
    // non-empty here, so the result still is.
    return body;
}

QString contactSummary(const ContactFields &c)
{
    QStringList names;
    if (!c.firstName.isEmpty())
        names << c.firstName;
    if (!c.lastName.isEmpty())
        names << c.lastName;
    // The first and last names are joined by one space, and either one is used alone when the
    // other is empty.
    if (!names.isEmpty())
        return names.join(u' ');
    if (!c.organization.isEmpty())
        return c.organization;
    return fallback("Contact card");
}

QString orFallback(const QString &value, const char *english)
{
    return value.isEmpty() ? fallback(english) : value;
}

} // namespace

QString summary(const QRPayload &payload)
{
    switch (payload.kind) {
    case PayloadKind::link: return orFallback(payload.link.url, "Empty link");
    case PayloadKind::text: return textSummary(payload.text.body);
    case PayloadKind::wifi: return orFallback(payload.wifi.ssid, "Wi-Fi network");
    case PayloadKind::contact: return contactSummary(payload.contact);
    case PayloadKind::email: return orFallback(payload.email.address, "Email");
    case PayloadKind::sms: return orFallback(payload.sms.number, "Message");
    case PayloadKind::phone: return orFallback(payload.phone.number, "Phone");
    case PayloadKind::location: {
        const LocationFields &l = payload.location;
        if (!l.label.isEmpty())
            return l.label;
        // Both coordinates are needed and are shown as typed; for example, "48.85" and "2.35" give
        // "48.85, 2.35".
        if (!l.latitude.isEmpty() && !l.longitude.isEmpty())
            return l.latitude + QStringLiteral(", ") + l.longitude;
        return fallback("Location");
    }
    }
    // Reached only for a kind value outside the listed enumerators.
    return {};
}

} // namespace velmora
