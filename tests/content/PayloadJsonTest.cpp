/*
 * Tests the conversion between QRPayload and a JSON object. payloadToJson writes every record
 * whatever the kind. payloadFromJson reads it back strictly: on a bad document it returns an empty
 * optional and, when given a QString pointer, a message naming the first problem found.
 * filledPayload is the base for the tests, validObject is its JSON form, and edited changes one
 * member of that JSON, so each failing case differs from a valid document by a single change.
 * Round trips go through serialized bytes, so the text form is checked as well as the in-memory
 * object.
 */
#include "content/PayloadJson.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

using namespace velmora;

namespace {

// Fills every record, not only the one for its kind, because the JSON carries all records. The
// values include CR/LF, embedded quotes, a character outside the basic plane, a semicolon and
// surrounding spaces, so any escaping or trimming on the way through would break equality.
QRPayload filledPayload()
{
    QRPayload p;
    p.kind = PayloadKind::location;
    p.link.url = u"https://example.com/a/b?c=d"_qs;
    p.text.body = u"line one\r\nline \"two\" \U0001F600"_qs;
    p.wifi = {u"Café;Bar"_qs, u" pass "_qs, WiFiFields::Security::none, true};
    p.contact = {u"Ann"_qs, u"Lee"_qs, u"Acme"_qs, u"CEO"_qs, u"555"_qs,
                 u"a@b.test"_qs, u"acme.test"_qs, u"1 Main St"_qs, u"note\n"_qs};
    p.email = {u"x@y.test"_qs, u"Hi"_qs, u"Body"_qs};
    p.sms = {u"555"_qs, u"msg"_qs};
    p.phone = {u"+1 555"_qs};
    p.location = {u"38.8977"_qs, u"-77.0365"_qs, u"The Studio"_qs};
    return p;
}

QJsonObject validObject()
{
    return payloadToJson(filledPayload());
}

/// Replaces or removes (undefined value) one member, at the top level or
/// inside one record.
QJsonObject edited(const QString &record, const QString &key, const QJsonValue &value)
{
    // Each call starts from a fresh valid object, so each row in the strict-reading test differs
    // from a good document by exactly one edit.
    QJsonObject object = validObject();
    if (record.isEmpty()) {
        if (value.isUndefined())
            object.remove(key);
        else
            object[key] = value;
        return object;
    }
    // A missing or non-object record reads as an empty object here, so an edit would create a
    // record holding just that key; the tests edit only records that exist.
    QJsonObject inner = object[record].toObject();
    if (value.isUndefined())
        inner.remove(key);
    else
        inner[key] = value;
    // toObject returns a copy, so the edited record has to be stored back or the change is lost.
    object[record] = inner;
    return object;
}

} // namespace

TEST(PayloadJson, RoundTripsEveryFieldAndEveryKind)
{
    QRPayload p = filledPayload();
    // Covers every kind against all three security types. isHidden flips on each pass, so both
    // boolean values are written and read under several kinds.
    for (PayloadKind kind : allPayloadKinds) {
        p.kind = kind;
        for (WiFiFields::Security security :
             {WiFiFields::Security::wpa, WiFiFields::Security::wep, WiFiFields::Security::none}) {
            p.wifi.security = security;
            p.wifi.isHidden = !p.wifi.isHidden;
            // Through bytes, as a file would carry it.
            const QByteArray bytes = QJsonDocument(payloadToJson(p)).toJson();
            QString why;
            // why is filled only on failure, and the assertion prints it, so a failing round trip
            // shows which field the reader rejected.
            const auto back = payloadFromJson(QJsonDocument::fromJson(bytes).object(), &why);
            ASSERT_TRUE(back.has_value()) << why.toStdString();
            EXPECT_EQ(*back, p);
        }
    }
    // A default-constructed payload, with empty strings throughout, must also survive, read
    // without asking for a reason.
    EXPECT_EQ(payloadFromJson(payloadToJson(QRPayload{})), QRPayload{});
}

TEST(PayloadJson, WritesEveryKeyWithItsStoredValues)
{
    QRPayload p;
    p.kind = PayloadKind::wifi;
    p.wifi.security = WiFiFields::Security::none;
    const QJsonObject json = payloadToJson(p);
    // QJsonObject keeps its keys sorted, so this is an alphabetical list. All nine keys appear
    // even though only the Wi-Fi record is in use.
    EXPECT_EQ(json.keys(), (QStringList{u"contact"_qs, u"email"_qs, u"kind"_qs, u"link"_qs,
                                        u"location"_qs, u"phone"_qs, u"sms"_qs, u"text"_qs,
                                        u"wifi"_qs}));
    EXPECT_EQ(json[u"kind"_qs], QJsonValue(u"wifi"_qs));
    const QJsonObject wifi = json[u"wifi"_qs].toObject();
    // Security::none is stored as "nopass", the same stored value PayloadKindTest checks.
    EXPECT_EQ(wifi[u"security"_qs], QJsonValue(u"nopass"_qs));
    EXPECT_EQ(wifi[u"isHidden"_qs], QJsonValue(false));
    // All nine contact fields are written even when empty, as are the empty coordinates below:
    // empty text becomes an empty string, never a missing key or null.
    EXPECT_EQ(json[u"contact"_qs].toObject().size(), 9);
    EXPECT_EQ(json[u"location"_qs].toObject()[u"latitude"_qs], QJsonValue(u""_qs));
}

TEST(PayloadJson, StrictReadingNamesTheProblem)
{
    const QJsonValue undefined(QJsonValue::Undefined);
    struct Row {
        const char *name;
        QJsonValue json;
        QString reason;
    };
    // Record-level problems read as payload "x" is ..., while field-level type problems read as
    // payload "x": "key" is .... Kind and security values are matched case-sensitively, so "Link"
    // and "wpa" are rejected.
    const Row rows[] = {
        {"not an object", QJsonArray{1, 2}, u"payload is not an object"_qs},
        {"missing record", edited({}, u"sms"_qs, undefined), u"payload is missing \"sms\""_qs},
        {"missing kind", edited({}, u"kind"_qs, undefined), u"payload is missing \"kind\""_qs},
        {"unknown kind", edited({}, u"kind"_qs, u"foo"_qs), u"payload \"kind\" is not a known kind: \"foo\""_qs},
        {"kind in wrong case", edited({}, u"kind"_qs, u"Link"_qs),
         u"payload \"kind\" is not a known kind: \"Link\""_qs},
        {"kind not a string", edited({}, u"kind"_qs, 3), u"payload \"kind\" is not a string"_qs},
        {"record not an object", edited({}, u"phone"_qs, u"555"_qs), u"payload \"phone\" is not an object"_qs},
        {"missing field", edited(u"wifi"_qs, u"ssid"_qs, undefined), u"payload \"wifi\" is missing \"ssid\""_qs},
        {"missing last field", edited(u"location"_qs, u"label"_qs, undefined),
         u"payload \"location\" is missing \"label\""_qs},
        {"null string", edited(u"contact"_qs, u"note"_qs, QJsonValue::Null),
         u"payload \"contact\": \"note\" is not a string"_qs},
        {"number for coordinate", edited(u"location"_qs, u"latitude"_qs, 38.9),
         u"payload \"location\": \"latitude\" is not a string"_qs},
        {"string for boolean", edited(u"wifi"_qs, u"isHidden"_qs, u"true"_qs),
         u"payload \"wifi\": \"isHidden\" is not a boolean"_qs},
        {"unknown security", edited(u"wifi"_qs, u"security"_qs, u"wpa"_qs),
         u"payload \"wifi\": \"security\" is not a known security type: \"wpa\""_qs},
        {"security not a string", edited(u"wifi"_qs, u"security"_qs, false),
         u"payload \"wifi\": \"security\" is not a string"_qs},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QString why;
        EXPECT_FALSE(payloadFromJson(row.json, &why).has_value());
        EXPECT_EQ(why, row.reason);
        // Leaving out the reason pointer must not change the outcome.
        EXPECT_FALSE(payloadFromJson(row.json).has_value()); // no reason asked for
    }
}

// Unknown keys, at the top level and inside a record, are ignored rather than rejected, and the
// known fields still read back equal to filledPayload.
TEST(PayloadJson, ExtraKeysAreIgnored)
{
    QJsonObject object = edited({}, u"future"_qs, u"x"_qs);
    QJsonObject sms = object[u"sms"_qs].toObject();
    sms[u"sentAt"_qs] = 12;
    object[u"sms"_qs] = sms;
    const auto back = payloadFromJson(object);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, filledPayload());
}
