/*
 * Turns a QR payload into the text the symbol encodes, with one builder per kind: a normalized
 * link, plain text, a WIFI: record, a vCard 3.0, or a mailto:, SMSTO:, tel: or geo: string. A
 * builder returns an empty string when its kind's essential field is blank or invalid, and
 * hasContent and the editor's warnings test exactly that. Shared helpers backslash-escape values
 * for the WIFI and vCard syntaxes and percent-encode UTF-8 for the mail query and the location
 * label. Coordinates are checked by a decimal parse that ignores the process locale.
 */
#include "content/PayloadEncoding.h"

#include "content/PayloadKind.h"
#include "content/TextClasses.h"

#include <QChar>
#include <QCoreApplication>
#include <QStringList>
#include <QVarLengthArray>

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace velmora {

namespace {

bool isAsciiLetter(char16_t c)
{
    // ASCII only, so letters of other scripts never start or continue a scheme.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

/// "letter, then letters, digits, + . -, then a colon" at the very start.
bool startsWithScheme(const QString &text)
{
    // E.g. "mailto:x" and "localhost:8080" count as having a scheme; "example.com" (no colon) and
    // "1http:" (digit first) do not.
    if (text.isEmpty() || !isAsciiLetter(text.front().unicode()))
        return false;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u':')
            return true;
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != u'+' && c != u'.' && c != u'-')
            return false;
    }
    return false;
}

bool isAllowed(char32_t scalar, PercentEncodingSet set)
{
    switch (set) {
    case PercentEncodingSet::emailQuery:
        // Anything outside ASCII is always escaped; among ASCII characters, space, '&', '=', '?',
        // '#' and '+' fall to the default below and are escaped too.
        if (scalar > 0x7F)
            return false;
        if (isAsciiLetter(char16_t(scalar)) || isAsciiDigit(char16_t(scalar)))
            return true;
        switch (scalar) {
        // clang-format off
        case U'-': case U'.': case U'_': case U'~': case U'!': case U'$': case U'\'':
        case U'(': case U')': case U'*': case U',': case U';': case U':': case U'@': case U'/':
            // clang-format on
            return true;
        default:
            return false;
        }
    case PercentEncodingSet::locationLabel:
        // Letters, marks and numbers of any script pass unescaped, along with - . _ ~; spaces,
        // parentheses and other punctuation are escaped, so the label cannot close the parentheses
        // around it.
        if (scalar == U'-' || scalar == U'.' || scalar == U'_' || scalar == U'~')
            return true;
        switch (QChar::category(scalar)) {
        case QChar::Letter_Uppercase:
        case QChar::Letter_Lowercase:
        case QChar::Letter_Titlecase:
        case QChar::Letter_Modifier:
        case QChar::Letter_Other:
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Number_DecimalDigit:
        case QChar::Number_Letter:
        case QChar::Number_Other:
            return true;
        default:
            return false;
        }
    }
    return false;
}

void appendPercentUtf8(QString &out, char32_t scalar)
{
    unsigned char bytes[4];
    int count = 0;
    // Writes the scalar as 1 to 4 UTF-8 bytes, each as %XX in uppercase hex; e.g. U+00E9 gives C3
    // A9, so "%C3%A9", and a space gives "%20".
    if (scalar < 0x80) {
        bytes[count++] = static_cast<unsigned char>(scalar);
    } else if (scalar < 0x800) {
        bytes[count++] = static_cast<unsigned char>(0xC0 | (scalar >> 6));
        bytes[count++] = static_cast<unsigned char>(0x80 | (scalar & 0x3F));
    } else if (scalar < 0x10000) {
        bytes[count++] = static_cast<unsigned char>(0xE0 | (scalar >> 12));
        bytes[count++] = static_cast<unsigned char>(0x80 | ((scalar >> 6) & 0x3F));
        bytes[count++] = static_cast<unsigned char>(0x80 | (scalar & 0x3F));
    } else {
        bytes[count++] = static_cast<unsigned char>(0xF0 | (scalar >> 18));
        bytes[count++] = static_cast<unsigned char>(0x80 | ((scalar >> 12) & 0x3F));
        bytes[count++] = static_cast<unsigned char>(0x80 | ((scalar >> 6) & 0x3F));
        bytes[count++] = static_cast<unsigned char>(0x80 | (scalar & 0x3F));
    }
    static constexpr char16_t hex[] = u"0123456789ABCDEF";
    for (int i = 0; i < count; ++i) {
        out.append(u'%');
        out.append(QChar(hex[bytes[i] >> 4]));
        out.append(QChar(hex[bytes[i] & 0x0F]));
    }
}

/// The C locale as a handle, so that number reading never follows the
/// process locale (a decimal comma must stay a rejection everywhere).
locale_t cLocale()
{
    // Created on first use and kept for the rest of the process.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

void appendWiFiEscaped(QString &out, QStringView value)
{
    for (QChar c : value) {
        // Backslash-escapes the characters that delimit WIFI fields and quotes, including curly
        // quotes; e.g. "a;b" becomes "a\;b".
        switch (c.unicode()) {
        case u'\\':
        case u';':
        case u',':
        case u':':
        case u'"':
        case u'\u201C':
        case u'\u201D':
            out.append(u'\\');
            break;
        default:
            break;
        }
        out.append(c);
    }
}

QString wifiText(const WiFiFields &wifi)
{
    // The SSID is trimmed but the password is written as typed.
    const QStringView ssid = trimmedWhiteSpace(QStringView(wifi.ssid));
    if (ssid.isEmpty())
        return {};
    QString out;
    out.reserve(32 + ssid.size() * 2 + wifi.password.size() * 2);
    out.append(u"WIFI:T:");
    out.append(storedValue(wifi.security));
    out.append(u";S:");
    appendWiFiEscaped(out, ssid);
    out.append(u';');
    // An open network carries no password even if one was typed before
    // switching the security to none.
    if (wifi.security != WiFiFields::Security::none && !wifi.password.isEmpty()) {
        out.append(u"P:");
        appendWiFiEscaped(out, wifi.password);
        out.append(u';');
    }
    if (wifi.isHidden)
        out.append(u"H:true;");
    // The closing ';' ends the record, so it always finishes with two semicolons, e.g. "S:Home;;"
    // when there is no password or hidden flag.
    out.append(u';');
    return out;
}

void appendVCardEscaped(QString &out, QStringView value)
{
    // One pass does what the four replacements in order (backslash first)
    // would do: only the backslash, which goes first, is both produced and
    // targeted.
    for (QChar c : value) {
        switch (c.unicode()) {
        case u'\\': out.append(u"\\\\"); break;
        case u';': out.append(u"\\;"); break;
        case u',': out.append(u"\\,"); break;
        case u'\n': out.append(u"\\n"); break;
        default: out.append(c); break;
        }
    }
}

void appendPercentEncoded(QString &out, QStringView value, PercentEncodingSet allowed)
{
    const qsizetype n = value.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = value.at(i);
        char32_t scalar = c.unicode();
        qsizetype units = 1;
        // A valid surrogate pair forms one scalar, so a character outside the BMP becomes four %XX
        // bytes, not two replacement characters.
        if (c.isHighSurrogate() && i + 1 < n && value.at(i + 1).isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(c, value.at(i + 1));
            units = 2;
        } else if (c.isSurrogate()) {
            scalar = 0xFFFD; // unpaired: no UTF-8 form of its own
        }
        if (isAllowed(scalar, allowed))
            out.append(value.sliced(i, units));
        else
            appendPercentUtf8(out, scalar);
        // Skips the low surrogate that was already consumed.
        i += units - 1;
    }
}

QString contactText(const ContactFields &c)
{
    const QStringView first = trimmedBlanks(QStringView(c.firstName));
    const QStringView last = trimmedBlanks(QStringView(c.lastName));
    // A job title, address or note alone does not identify anyone.
    if (first.isEmpty() && last.isEmpty() && trimmedBlanks(QStringView(c.organization)).isEmpty()
        && trimmedBlanks(QStringView(c.phone)).isEmpty()
        && trimmedBlanks(QStringView(c.email)).isEmpty()
        && trimmedBlanks(QStringView(c.website)).isEmpty())
        return {};

    // Lines joined by line feeds only; the tests for the optional lines are on
    // the fields as stored, and the values are written untrimmed.
    QString out;
    out.reserve(160 + c.firstName.size() * 2 + c.lastName.size() * 2 + c.organization.size()
                + c.jobTitle.size() + c.phone.size() + c.email.size() + c.website.size()
                + c.address.size() + c.note.size());
    out.append(u"BEGIN:VCARD\nVERSION:3.0\nN:");
    // N is always written as last;first;;; from the untrimmed fields, even for a card that has
    // only an organization.
    appendVCardEscaped(out, c.lastName);
    out.append(u';');
    appendVCardEscaped(out, c.firstName);
    out.append(u";;;");
    // FN uses the trimmed names, with a space only when both are present.
    if (!first.isEmpty() || !last.isEmpty()) {
        out.append(u"\nFN:");
        appendVCardEscaped(out, first);
        if (!first.isEmpty() && !last.isEmpty())
            out.append(u' ');
        appendVCardEscaped(out, last);
    }
    auto line = [&out](QStringView prefix, QStringView value, QStringView suffix = {}) {
        if (value.isEmpty())
            return;
        out.append(u'\n');
        out.append(prefix);
        appendVCardEscaped(out, value);
        out.append(suffix);
    };
    line(u"ORG:", c.organization);
    line(u"TITLE:", c.jobTitle);
    line(u"TEL;TYPE=CELL:", c.phone);
    line(u"EMAIL;TYPE=INTERNET:", c.email);
    // The line follows the stored field, so a website of only white space
    // still gives a URL line, with the empty link.
    if (!c.website.isEmpty()) {
        out.append(u"\nURL:");
        appendVCardEscaped(out, normalizedLink(c.website));
    }
    // The address fills the street component; the other six stay empty.
    line(u"ADR;TYPE=HOME:;;", c.address, u";;;;");
    line(u"NOTE:", c.note);
    out.append(u"\nEND:VCARD");
    return out;
}

QString emailText(const EmailFields &email)
{
    const QStringView address = trimmedWhiteSpace(QStringView(email.address));
    if (address.isEmpty())
        return {};
    QString out;
    out.reserve(16 + address.size() + (email.subject.size() + email.body.size()) * 3);
    out.append(u"mailto:");
    out.append(address);
    // The first parameter takes '?' and the second '&'; e.g. subject "Hi there" with an empty body
    // gives "mailto:a@b?subject=Hi%20there". The address itself is not encoded.
    QChar separator = u'?';
    if (!email.subject.isEmpty()) {
        out.append(separator);
        out.append(u"subject=");
        appendPercentEncoded(out, email.subject, PercentEncodingSet::emailQuery);
        separator = u'&';
    }
    if (!email.body.isEmpty()) {
        out.append(separator);
        out.append(u"body=");
        appendPercentEncoded(out, email.body, PercentEncodingSet::emailQuery);
    }
    return out;
}

QString smsText(const SMSFields &sms)
{
    const QString number = trimmedWhiteSpace(sms.number);
    if (number.isEmpty())
        return {};
    QString out = QStringLiteral("SMSTO:") + number;
    // The message follows a colon as typed, neither trimmed nor escaped, e.g. "SMSTO:+1 555
    // 0100:hello".
    if (!sms.message.isEmpty())
        out += u':' + sms.message;
    return out;
}

QString phoneText(const PhoneFields &phone)
{
    const QString number = trimmedWhiteSpace(phone.number);
    // Only the number is trimmed; e.g. " 555 " gives "tel:555".
    return number.isEmpty() ? QString() : QStringLiteral("tel:") + number;
}

QString locationText(const LocationFields &location)
{
    const QStringView lat = trimmedBlanks(QStringView(location.latitude));
    const QStringView lon = trimmedBlanks(QStringView(location.longitude));
    // Both coordinates must pass, so one bad coordinate empties the whole result.
    if (!isValidCoordinate(lat) || !isValidCoordinate(lon))
        return {};
    // The coordinates are written as typed, never reformatted.
    QString out;
    out.reserve(16 + (lat.size() + lon.size()) * 2 + location.label.size() * 3);
    out.append(u"geo:");
    out.append(lat);
    out.append(u',');
    out.append(lon);
    if (location.label.isEmpty())
        return out;
    // E.g. "38.8977", "-77.0365" and label "White House" give
    // "geo:38.8977,-77.0365?q=38.8977,-77.0365(White%20House)".
    out.append(u"?q=");
    out.append(lat);
    out.append(u',');
    out.append(lon);
    out.append(u'(');
    appendPercentEncoded(out, location.label, PercentEncodingSet::locationLabel);
    out.append(u')');
    return out;
}

} // namespace

QString encodedText(const QRPayload &payload)
{
    // The dispatcher every other caller uses; an empty result means the payload has no content.
    switch (payload.kind) {
    case PayloadKind::link: return normalizedLink(payload.link.url);
    case PayloadKind::text: return payload.text.body;
    case PayloadKind::wifi: return wifiText(payload.wifi);
    case PayloadKind::contact: return contactText(payload.contact);
    case PayloadKind::email: return emailText(payload.email);
    case PayloadKind::sms: return smsText(payload.sms);
    case PayloadKind::phone: return phoneText(payload.phone);
    case PayloadKind::location: return locationText(payload.location);
    }
    // Reached only for a kind value outside the enumerators.
    return {};
}

bool hasContent(const QRPayload &payload)
{
    return !encodedText(payload).isEmpty();
}

QString normalizedLink(const QString &text)
{
    const QString trimmed = trimmedWhiteSpace(text);
    if (trimmed.isEmpty() || startsWithScheme(trimmed))
        return trimmed;
    return QStringLiteral("https://") + trimmed;
}

QString escapeWiFiValue(const QString &value)
{
    QString out;
    out.reserve(value.size() + 8);
    // The public escapers wrap the same helpers the builders use, so their output matches
    // character for character.
    appendWiFiEscaped(out, value);
    return out;
}

QString escapeVCardValue(const QString &value)
{
    QString out;
    out.reserve(value.size() + 8);
    appendVCardEscaped(out, value);
    return out;
}

QString percentEncoded(const QString &value, PercentEncodingSet allowed)
{
    QString out;
    out.reserve(value.size() * 3 / 2 + 4);
    appendPercentEncoded(out, value, allowed);
    return out;
}

bool isValidCoordinate(QStringView text)
{
    if (text.isEmpty())
        return false;
    // Only decimal spelling: the conversion also reads "inf", "nan" and hex
    // floats, none of which is a position a scanner can show.
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Only digits, signs, '.', 'e' and 'E' get through this filter; strings like "+-" or "1e"
        // are then left to strtod to reject.
        if (!isAsciiDigit(u) && u != u'+' && u != u'-' && u != u'.' && u != u'e' && u != u'E')
            return false;
    }
    // The characters above are ASCII and exclude white space and NUL, so the
    // bytes are the text and a leading space can not be skipped silently.
    QVarLengthArray<char, 64> bytes;
    for (QChar c : text)
        bytes.append(static_cast<char>(c.unicode()));
    bytes.append('\0');
    const char *begin = bytes.constData();
    char *end = nullptr;
    strtod_l(begin, &end, cLocale());
    // Valid only when strtod consumed every character: "38.89" passes, while "1.2.3" stops at the
    // second dot, "1e" stops at 'e', and "-" consumes nothing.
    return end == begin + text.size();
}

} // namespace velmora
