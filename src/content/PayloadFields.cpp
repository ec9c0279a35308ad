#include "content/PayloadFields.h"

#include "content/PayloadKind.h"

#include <QCoreApplication>

namespace velmora {

namespace {

/// One field name of one kind and how its text is stored.
struct FieldAccess {
    PayloadKind kind;
    const char *name;
    /// Stores `value`; false when the value is not one the field takes.
    bool (*set)(QRPayload &payload, const QString &value);
    /// The accepted values, for the message when set refuses one.
    const char *accepted = nullptr;
};

#define VELMORA_TEXT_FIELD(KIND, NAME, MEMBER)                                                   \
    FieldAccess                                                                                  \
    {                                                                                            \
        PayloadKind::KIND, NAME, [](QRPayload &p, const QString &v) {                            \
            p.MEMBER = v;                                                                        \
            return true;                                                                         \
        }                                                                                        \
    }

const FieldAccess fieldTable[] = {
    VELMORA_TEXT_FIELD(link, "url", link.url),
    VELMORA_TEXT_FIELD(text, "body", text.body),
    VELMORA_TEXT_FIELD(wifi, "ssid", wifi.ssid),
    VELMORA_TEXT_FIELD(wifi, "password", wifi.password),
    {PayloadKind::wifi, "security",
     [](QRPayload &p, const QString &v) {
         const auto security = fromStoredValue<WiFiFields::Security>(v);
         if (security)
             p.wifi.security = *security;
         return security.has_value();
     },
     QT_TRANSLATE_NOOP("PayloadFields", "WPA, WEP or nopass")},
    {PayloadKind::wifi, "isHidden",
     [](QRPayload &p, const QString &v) {
         if (v != QLatin1String("true") && v != QLatin1String("false"))
             return false;
         p.wifi.isHidden = v == QLatin1String("true");
         return true;
     },
     QT_TRANSLATE_NOOP("PayloadFields", "true or false")},
    VELMORA_TEXT_FIELD(contact, "firstName", contact.firstName),
    VELMORA_TEXT_FIELD(contact, "lastName", contact.lastName),
    VELMORA_TEXT_FIELD(contact, "organization", contact.organization),
    VELMORA_TEXT_FIELD(contact, "jobTitle", contact.jobTitle),
    VELMORA_TEXT_FIELD(contact, "phone", contact.phone),
    VELMORA_TEXT_FIELD(contact, "email", contact.email),
    VELMORA_TEXT_FIELD(contact, "website", contact.website),
    VELMORA_TEXT_FIELD(contact, "address", contact.address),
    VELMORA_TEXT_FIELD(contact, "note", contact.note),
    VELMORA_TEXT_FIELD(email, "address", email.address),
    VELMORA_TEXT_FIELD(email, "subject", email.subject),
    VELMORA_TEXT_FIELD(email, "body", email.body),
    VELMORA_TEXT_FIELD(sms, "number", sms.number),
    VELMORA_TEXT_FIELD(sms, "message", sms.message),
    VELMORA_TEXT_FIELD(phone, "number", phone.number),
    VELMORA_TEXT_FIELD(location, "latitude", location.latitude),
    VELMORA_TEXT_FIELD(location, "longitude", location.longitude),
    VELMORA_TEXT_FIELD(location, "label", location.label),
};

#undef VELMORA_TEXT_FIELD

const FieldAccess *findField(PayloadKind kind, const QString &name)
{
    for (const FieldAccess &field : fieldTable)
        if (field.kind == kind && name == QLatin1String(field.name))
            return &field;
    return nullptr;
}

} // namespace

QStringList payloadFieldNames(PayloadKind kind)
{
    QStringList names;
    for (const FieldAccess &field : fieldTable)
        if (field.kind == kind)
            names << QLatin1String(field.name);
    return names;
}

bool isPayloadFieldName(const QString &name)
{
    for (const FieldAccess &field : fieldTable)
        if (name == QLatin1String(field.name))
            return true;
    return false;
}

FieldAssignment setPayloadField(QRPayload &payload, const QString &name, const QString &value)
{
    const FieldAccess *field = findField(payload.kind, name);
    if (!field)
        return FieldAssignment::unknownField;
    return field->set(payload, value) ? FieldAssignment::set : FieldAssignment::badValue;
}

QString acceptedFieldValues(PayloadKind kind, const QString &name)
{
    const FieldAccess *field = findField(kind, name);
    if (!field || !field->accepted)
        return {};
    return QCoreApplication::translate("PayloadFields", field->accepted);
}

} // namespace velmora
