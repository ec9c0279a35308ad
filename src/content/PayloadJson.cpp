#include "content/PayloadJson.h"

#include "content/PayloadKind.h"

#include <QCoreApplication>
#include <QJsonObject>

namespace velmora {

namespace {

QString tr(const char *english)
{
    return QCoreApplication::translate("PayloadJson", english);
}

/// Reads the members of one record object in turn, remembering the first
/// problem so that the caller reports exactly one reason.
class RecordReader
{
public:
    RecordReader(const QJsonObject &payload, const QString &recordKey, QString &problem)
        : m_recordKey(recordKey), m_problem(problem)
    {
        if (!m_problem.isEmpty())
            return;
        const auto it = payload.constFind(recordKey);
        if (it == payload.constEnd())
            fail(tr("payload is missing \"%1\"").arg(recordKey));
        else if (!it->isObject())
            fail(tr("payload \"%1\" is not an object").arg(recordKey));
        else
            m_object = it->toObject();
    }

    void string(const char *key, QString &into)
    {
        if (const QJsonValue v = member(key); v.isString())
            into = v.toString();
        else if (!v.isUndefined())
            fail(tr("payload \"%1\": \"%2\" is not a string").arg(m_recordKey, QLatin1String(key)));
    }

    void boolean(const char *key, bool &into)
    {
        if (const QJsonValue v = member(key); v.isBool())
            into = v.toBool();
        else if (!v.isUndefined())
            fail(tr("payload \"%1\": \"%2\" is not a boolean").arg(m_recordKey, QLatin1String(key)));
    }

    void security(const char *key, WiFiFields::Security &into)
    {
        QString text;
        string(key, text);
        if (!m_problem.isEmpty())
            return;
        if (const auto value = fromStoredValue<WiFiFields::Security>(text))
            into = *value;
        else
            fail(tr("payload \"%1\": \"%2\" is not a known security type: \"%3\"")
                     .arg(m_recordKey, QLatin1String(key), text));
    }

private:
    /// The member, or undefined after reporting why it is unusable.
    QJsonValue member(const char *key)
    {
        if (!m_problem.isEmpty())
            return QJsonValue(QJsonValue::Undefined);
        const QString name = QLatin1String(key);
        const auto it = m_object.constFind(name);
        if (it == m_object.constEnd()) {
            fail(tr("payload \"%1\" is missing \"%2\"").arg(m_recordKey, name));
            return QJsonValue(QJsonValue::Undefined);
        }
        return it.value();
    }

    void fail(const QString &why)
    {
        if (m_problem.isEmpty())
            m_problem = why;
    }

    QString m_recordKey;
    QJsonObject m_object;
    QString &m_problem;
};

} // namespace

QJsonObject payloadToJson(const QRPayload &p)
{
    return QJsonObject{
        {QStringLiteral("kind"), storedValue(p.kind)},
        {QStringLiteral("link"), QJsonObject{{QStringLiteral("url"), p.link.url}}},
        {QStringLiteral("text"), QJsonObject{{QStringLiteral("body"), p.text.body}}},
        {QStringLiteral("wifi"),
         QJsonObject{{QStringLiteral("ssid"), p.wifi.ssid},
                     {QStringLiteral("password"), p.wifi.password},
                     {QStringLiteral("security"), storedValue(p.wifi.security)},
                     {QStringLiteral("isHidden"), p.wifi.isHidden}}},
        {QStringLiteral("contact"),
         QJsonObject{{QStringLiteral("firstName"), p.contact.firstName},
                     {QStringLiteral("lastName"), p.contact.lastName},
                     {QStringLiteral("organization"), p.contact.organization},
                     {QStringLiteral("jobTitle"), p.contact.jobTitle},
                     {QStringLiteral("phone"), p.contact.phone},
                     {QStringLiteral("email"), p.contact.email},
                     {QStringLiteral("website"), p.contact.website},
                     {QStringLiteral("address"), p.contact.address},
                     {QStringLiteral("note"), p.contact.note}}},
        {QStringLiteral("email"),
         QJsonObject{{QStringLiteral("address"), p.email.address},
                     {QStringLiteral("subject"), p.email.subject},
                     {QStringLiteral("body"), p.email.body}}},
        {QStringLiteral("sms"),
         QJsonObject{{QStringLiteral("number"), p.sms.number},
                     {QStringLiteral("message"), p.sms.message}}},
        {QStringLiteral("phone"), QJsonObject{{QStringLiteral("number"), p.phone.number}}},
        {QStringLiteral("location"),
         QJsonObject{{QStringLiteral("latitude"), p.location.latitude},
                     {QStringLiteral("longitude"), p.location.longitude},
                     {QStringLiteral("label"), p.location.label}}},
    };
}

std::optional<QRPayload> payloadFromJson(const QJsonValue &json, QString *whyNot)
{
    QString problem;
    auto failed = [&]() -> std::optional<QRPayload> {
        if (whyNot)
            *whyNot = problem;
        return std::nullopt;
    };

    if (!json.isObject()) {
        problem = tr("payload is not an object");
        return failed();
    }
    const QJsonObject object = json.toObject();
    QRPayload p;

    const auto kindIt = object.constFind(QStringLiteral("kind"));
    if (kindIt == object.constEnd()) {
        problem = tr("payload is missing \"kind\"");
        return failed();
    }
    if (!kindIt->isString()) {
        problem = tr("payload \"kind\" is not a string");
        return failed();
    }
    if (const auto kind = fromStoredValue<PayloadKind>(kindIt->toString())) {
        p.kind = *kind;
    } else {
        problem = tr("payload \"kind\" is not a known kind: \"%1\"").arg(kindIt->toString());
        return failed();
    }

    {
        RecordReader r(object, QStringLiteral("link"), problem);
        r.string("url", p.link.url);
    }
    {
        RecordReader r(object, QStringLiteral("text"), problem);
        r.string("body", p.text.body);
    }
    {
        RecordReader r(object, QStringLiteral("wifi"), problem);
        r.string("ssid", p.wifi.ssid);
        r.string("password", p.wifi.password);
        r.security("security", p.wifi.security);
        r.boolean("isHidden", p.wifi.isHidden);
    }
    {
        RecordReader r(object, QStringLiteral("contact"), problem);
        r.string("firstName", p.contact.firstName);
        r.string("lastName", p.contact.lastName);
        r.string("organization", p.contact.organization);
        r.string("jobTitle", p.contact.jobTitle);
        r.string("phone", p.contact.phone);
        r.string("email", p.contact.email);
        r.string("website", p.contact.website);
        r.string("address", p.contact.address);
        r.string("note", p.contact.note);
    }
    {
        RecordReader r(object, QStringLiteral("email"), problem);
        r.string("address", p.email.address);
        r.string("subject", p.email.subject);
        r.string("body", p.email.body);
    }
    {
        RecordReader r(object, QStringLiteral("sms"), problem);
        r.string("number", p.sms.number);
        r.string("message", p.sms.message);
    }
    {
        RecordReader r(object, QStringLiteral("phone"), problem);
        r.string("number", p.phone.number);
    }
    {
        RecordReader r(object, QStringLiteral("location"), problem);
        r.string("latitude", p.location.latitude);
        r.string("longitude", p.location.longitude);
        r.string("label", p.location.label);
    }

    if (!problem.isEmpty())
        return failed();
    return p;
}

} // namespace velmora
