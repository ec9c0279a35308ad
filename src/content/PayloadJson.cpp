/*
 * Turns a QRPayload into a JSON object and back. The object holds a "kind" string plus one object
 * per kind, keyed by that kind's stored name, with every field the field table lists for it.
 * Writing emits the records of all kinds, not just the active one. Reading checks "kind" first,
 * then walks kinds and fields in table order through RecordReader, which shares one problem string
 * with the caller. Once that string is set, later reads do nothing, so exactly the first problem
 * is reported and the result is empty.
 */
#include "content/PayloadJson.h"

#include "content/PayloadFields.h"

#include <QCoreApplication>
#include <QJsonObject>

namespace velmora {

namespace {

// This file's messages, in the "PayloadJson" translation context.
struct PayloadJsonText {
    // Provides a static tr() in the "PayloadJson" context for the messages below.
    Q_DECLARE_TR_FUNCTIONS(PayloadJson)
};

/// Reads the members of one record object in turn, remembering the first
/// problem so that the caller reports exactly one reason.
class RecordReader {
public:
    RecordReader(const QJsonObject &payload, const QString &recordKey, QString &problem)
        : m_recordKey(recordKey)
        , m_problem(problem)
    {
        // After an earlier record failed, m_object stays empty and nothing new is reported;
        // member() returns early for the same reason.
        if (!m_problem.isEmpty())
            return;
        const auto it = payload.constFind(recordKey);
        if (it == payload.constEnd())
            fail(PayloadJsonText::tr("payload is missing \"%1\"").arg(recordKey));
        else if (!it->isObject())
            fail(PayloadJsonText::tr("payload \"%1\" is not an object").arg(recordKey));
        else
            m_object = it->toObject();
    }

    void read(const char *key, QString &into)
    {
        // Undefined means member() has already reported the problem. A JSON null is not undefined,
        // so it fails as "not a string".
        if (const QJsonValue v = member(key); v.isString())
            into = v.toString();
        else if (!v.isUndefined())
            fail(PayloadJsonText::tr("payload \"%1\": \"%2\" is not a string").arg(m_recordKey, QLatin1String(key)));
    }

    void read(const char *key, bool &into)
    {
        if (const QJsonValue v = member(key); v.isBool())
            into = v.toBool();
        else if (!v.isUndefined())
            fail(PayloadJsonText::tr("payload \"%1\": \"%2\" is not a boolean").arg(m_recordKey, QLatin1String(key)));
    }

    void read(const char *key, WiFiFields::Security &into)
    {
        QString text;
        // Read as a string first; a missing or non-string member has already set the problem, so
        // stop before a second message.
        read(key, text);
        if (!m_problem.isEmpty())
            return;
        // An unknown text fails with the text quoted, e.g. "payload "wifi": "security" is not a
        // known security type: "WPA3"".
        if (const auto value = fromStoredValue<WiFiFields::Security>(text))
            into = *value;
        else
            fail(PayloadJsonText::tr("payload \"%1\": \"%2\" is not a known security type: \"%3\"")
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
            fail(PayloadJsonText::tr("payload \"%1\" is missing \"%2\"").arg(m_recordKey, name));
            return QJsonValue(QJsonValue::Undefined);
        }
        return it.value();
    }

    void fail(const QString &why)
    {
        // The first reason wins; later calls are ignored.
        if (m_problem.isEmpty())
            m_problem = why;
    }

    QString m_recordKey;
    QJsonObject m_object;
    // A reference to the caller's string, so every reader of one parse writes into the same place.
    QString &m_problem;
};

QJsonValue jsonValue(const PayloadFieldValue &value)
{
    return std::visit(
        [](const auto &v) {
            // The security enum becomes its stored text, while QString and bool map straight to
            // JSON string and boolean.
            if constexpr (StoredEnum<std::decay_t<decltype(v)>>)
                return QJsonValue(storedValue(v));
            else
                return QJsonValue(v);
        },
        value);
}

} // namespace

QJsonObject payloadToJson(const QRPayload &p)
{
    // "kind" holds the active kind's stored name; the records of all other kinds are written too,
    // so their contents survive a round trip.
    QJsonObject json{{QStringLiteral("kind"), storedValue(p.kind)}};
    for (PayloadKind kind : allPayloadKinds) {
        QJsonObject record;
        for (const PayloadField &field : payloadFields())
            if (field.kind == kind)
                record.insert(QLatin1String(field.key), jsonValue(payloadFieldValue(p, field)));
        json.insert(storedValue(kind), record);
    }
    return json;
}

std::optional<QRPayload> payloadFromJson(const QJsonValue &json, QString *whyNot)
{
    QString problem;
    // Copies the single reason out only when the caller asked for it.
    auto failed = [&]() -> std::optional<QRPayload> {
        if (whyNot)
            *whyNot = problem;
        return std::nullopt;
    };

    if (!json.isObject()) {
        problem = PayloadJsonText::tr("payload is not an object");
        return failed();
    }
    const QJsonObject object = json.toObject();
    QRPayload p;

    const auto kindIt = object.constFind(QStringLiteral("kind"));
    if (kindIt == object.constEnd()) {
        problem = PayloadJsonText::tr("payload is missing \"kind\"");
        return failed();
    }
    if (!kindIt->isString()) {
        problem = PayloadJsonText::tr("payload \"kind\" is not a string");
        return failed();
    }
    // An unknown name is rejected here, before any record is read.
    if (const auto kind = fromStoredValue<PayloadKind>(kindIt->toString())) {
        p.kind = *kind;
    } else {
        problem = PayloadJsonText::tr("payload \"kind\" is not a known kind: \"%1\"").arg(kindIt->toString());
        return failed();
    }

    // Records and fields in table order, so the first problem is always the same one.
    for (PayloadKind kind : allPayloadKinds) {
        // A fresh reader for each kind, all sharing `problem`, so a failure in one record silences
        // the rest.
        RecordReader reader(object, storedValue(kind), problem);
        for (const PayloadField &field : payloadFields())
            if (field.kind == kind)
                std::visit([&](auto access) { reader.read(field.key, access(p)); }, field.access);
    }

    // Fields may already have been written into `p` before the problem, but the partial payload is
    // discarded.
    if (!problem.isEmpty())
        return failed();
    return p;
}

} // namespace velmora
