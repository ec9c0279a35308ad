/*
 * Holds the one table of payload fields and answers every lookup on it. Each row pairs a kind and
 * a key with an accessor function that returns a reference into the matching record of a
 * QRPayload. Lookups scan the table in order by kind and key. Reads and writes then go through
 * std::visit on the accessor's type, so the assign, choices and accepted overloads picked by that
 * type decide which texts a field takes. Labels and hints stay untranslated keys, marked with
 * QT_TRANSLATE_NOOP, until they are shown; the table is the only data and is constant.
 */
#include "content/PayloadFields.h"

#include <QCoreApplication>

namespace velmora {

namespace {

/// The member `member` of the record `record` of a payload.
template <auto record, auto member>
constexpr auto &in(QRPayload &payload)
{
    // Two pointer-to-member steps: the first picks the kind's record (e.g. QRPayload::wifi), the
    // second the member inside it. Each instantiation is its own plain function, so its address
    // fits one of the accessor pointer types. The deduced return type (QString&, bool& or
    // Security&) decides which variant alternative the row's accessor becomes.
    return (payload.*record).*member;
}

// Labels and placeholders are shown by the editor and translated in its context.
constexpr PayloadField fieldTable[] = {
    {PayloadKind::link, "url", &in<&QRPayload::link, &LinkFields::url>,
     QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Address"),
     QT_TRANSLATE_NOOP("velmora::PayloadEditor", "example.com")},
    {PayloadKind::text, "body", &in<&QRPayload::text, &TextFields::body>,
     QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Text"), nullptr, 4, 12},
    {PayloadKind::wifi, "ssid", &in<&QRPayload::wifi, &WiFiFields::ssid>,
     QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Network name"),
     QT_TRANSLATE_NOOP("velmora::PayloadEditor", "SSID")},
    {PayloadKind::wifi, "password", &in<&QRPayload::wifi, &WiFiFields::password>,
     QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Password"), nullptr, 0, 0, true},
    {PayloadKind::wifi, "security", &in<&QRPayload::wifi, &WiFiFields::security>,
     QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Security")},
    {PayloadKind::wifi, "isHidden", &in<&QRPayload::wifi, &WiFiFields::isHidden>,
     QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Hidden network")},
    {PayloadKind::contact, "firstName", &in<&QRPayload::contact, &ContactFields::firstName>,
     QT_TRANSLATE_NOOP("velmora::PayloadEditor", "First name")},
    {PayloadKind::contact, "lastName", &in<&QRPayload::contact, &ContactFields::lastName>,
     QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Last name")},
    {PayloadKind::contact, "organization", &in<&QRPayload::contact, &ContactFields::organization>,
     QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Organization")},
    {PayloadKind::contact, "jobTitle", &in<&QRPayload::contact, &ContactFields::jobTitle>,
     QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Job title")},
    {PayloadKind::contact, "phone", &in<&QRPayload::contact, &ContactFields::phone>,
     QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Phone")},
    {PayloadKind::contact, "email", &in<&QRPayload::contact, &ContactFields::email>,
     QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Email")},
    {PayloadKind::contact, "website", &in<&QRPayload::contact, &ContactFields::website>,
     QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Website")},
    {PayloadKind::contact, "address", &in<&QRPayload::contact, &ContactFields::address>,
     QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Postal address"), nullptr, 2, 4},
    {PayloadKind::contact, "note", &in<&QRPayload::contact, &ContactFields::note>,
     QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Note"), nullptr, 2, 4},
    {PayloadKind::email, "address", &in<&QRPayload::email, &EmailFields::address>,
     QT_TRANSLATE_NOOP("velmora::PayloadEditor", "To"),
     QT_TRANSLATE_NOOP("velmora::PayloadEditor", "name@example.com")},
    {PayloadKind::email, "subject", &in<&QRPayload::email, &EmailFields::subject>,
     QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Subject")},
    {PayloadKind::email, "body", &in<&QRPayload::email, &EmailFields::body>,
     QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Message"), nullptr, 3, 8},
    {PayloadKind::sms, "number", &in<&QRPayload::sms, &SMSFields::number>,
     QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Number"),
     QT_TRANSLATE_NOOP("velmora::PayloadEditor", "+1 555 0100")},
    {PayloadKind::sms, "message", &in<&QRPayload::sms, &SMSFields::message>,
     QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Message"), nullptr, 3, 8},
    {PayloadKind::phone, "number", &in<&QRPayload::phone, &PhoneFields::number>,
     QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Number"),
     QT_TRANSLATE_NOOP("velmora::PayloadEditor", "+1 555 0100")},
    {PayloadKind::location, "latitude", &in<&QRPayload::location, &LocationFields::latitude>,
     QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Latitude"),
     QT_TRANSLATE_NOOP("velmora::PayloadEditor", "38.8977")},
    {PayloadKind::location, "longitude", &in<&QRPayload::location, &LocationFields::longitude>,
     QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Longitude"),
     QT_TRANSLATE_NOOP("velmora::PayloadEditor", "-77.0365")},
    {PayloadKind::location, "label", &in<&QRPayload::location, &LocationFields::label>,
     QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Label")},
};

// Free text takes any value; the other types only their stored texts.
bool assign(QString &into, const QString &text)
{
    // Any text is stored, empty included, so a free-text field never reports badValue.
    into = text;
    return true;
}

bool assign(bool &into, const QString &text)
{
    // Only these exact lower-case spellings pass; "True", "1" or " true" are refused and leave
    // `into` unchanged.
    if (text != QLatin1String("true") && text != QLatin1String("false"))
        return false;
    into = text == QLatin1String("true");
    return true;
}

bool assign(WiFiFields::Security &into, const QString &text)
{
    // An unknown text yields no value, and the field keeps its previous security.
    const auto security = fromStoredValue<WiFiFields::Security>(text);
    if (security)
        into = *security;
    return security.has_value();
}

// An empty list marks a field with no fixed choice.
QStringList choices(TextAccess) { return {}; }

QStringList choices(FlagAccess)
{
    return {QStringLiteral("true"), QStringLiteral("false")};
}

QStringList choices(SecurityAccess)
{
    QStringList texts;
    // Lists the stored texts in the order of allSecurities.
    for (WiFiFields::Security security : allSecurities)
        texts << storedValue(security);
    return texts;
}

// Null means free text; acceptedFieldValues turns it into an empty string.
const char *accepted(TextAccess) { return nullptr; }

const char *accepted(FlagAccess)
{
    // Translated later in the "PayloadFields" context by acceptedFieldValues.
    return QT_TRANSLATE_NOOP("PayloadFields", "true or false");
}

const char *accepted(SecurityAccess)
{
    // This message is fixed text, not built from allSecurities, so it must be edited by hand if
    // that list changes.
    return QT_TRANSLATE_NOOP("PayloadFields", "WPA, WEP or nopass");
}

} // namespace

std::span<const PayloadField> payloadFields()
{
    // The span views the static table, so it stays valid for the life of the program.
    return fieldTable;
}

const PayloadField *findPayloadField(PayloadKind kind, const QString &name)
{
    // Keys repeat across kinds ("address", "body", "number"), so both the kind and the key must
    // match; the first matching row is returned.
    for (const PayloadField &field : fieldTable)
        if (field.kind == kind && name == QLatin1String(field.key))
            return &field;
    return nullptr;
}

PayloadFieldValue payloadFieldValue(const QRPayload &payload, const PayloadField &field)
{
    // The accessors give write access; this only copies the value out.
    auto &record = const_cast<QRPayload &>(payload);
    // The accessor returns a reference, and the variant alternative of the same type is built from
    // it. For the "security" row that is the WiFiFields::Security alternative.
    return std::visit([&](auto access) { return PayloadFieldValue(access(record)); },
                      field.access);
}

QStringList payloadFieldNames(PayloadKind kind)
{
    QStringList names;
    // Names come out in table order.
    for (const PayloadField &field : fieldTable)
        if (field.kind == kind)
            names << QLatin1String(field.key);
    return names;
}

bool isPayloadFieldName(const QString &name)
{
    // Tells only that some kind uses the name, e.g. "address" for both contact and email, not
    // which kind.
    for (const PayloadField &field : fieldTable)
        if (name == QLatin1String(field.key))
            return true;
    return false;
}

FieldAssignment setPayloadField(QRPayload &payload, const QString &name, const QString &value)
{
    // Only the payload's current kind is searched, so a field of another kind gives unknownField
    // even though it exists.
    const PayloadField *field = findPayloadField(payload.kind, name);
    if (!field)
        return FieldAssignment::unknownField;
    const bool stored =
        std::visit([&](auto access) { return assign(access(payload), value); }, field->access);
    return stored ? FieldAssignment::set : FieldAssignment::badValue;
}

QString acceptedFieldValues(PayloadKind kind, const QString &name)
{
    const PayloadField *field = findPayloadField(kind, name);
    if (!field)
        return {};
    const char *text = std::visit([](auto access) { return accepted(access); }, field->access);
    // The key is translated here in the same "PayloadFields" context that accepted() marked it in.
    return text ? QCoreApplication::translate("PayloadFields", text) : QString();
}

QStringList payloadFieldChoices(PayloadKind kind, const QString &name)
{
    const PayloadField *field = findPayloadField(kind, name);
    if (!field)
        return {};
    // For example, "isHidden" gives "true", "false" and "ssid" gives an empty list.
    return std::visit([](auto access) { return choices(access); }, field->access);
}

} // namespace velmora
