/*
 * Reads and writes the pieces of a record file that both record types share: identifier text,
 * whole-second UTC instants, and typed JSON members that fail with a translated reason. The
 * readers build on one another: member finds the key, stringMember and objectMember check its
 * type, and uuidMember and instantMember then parse the text. recordBasicsFromJson chains them in
 * a fixed order and stops at the first failure, so whyNot names only that one problem.
 * recordBasicsToJson checks the style's numbers and both dates before it builds any JSON.
 */
#include "library/RecordFormat.h"

#include "style/StyleJson.h"

#include <QCoreApplication>
#include <QJsonValue>

#include <cmath>

namespace velmora {

namespace {

bool isHex(QChar c)
{
    // Both cases are accepted, so text written by uuidText in upper case and lower-case text from
    // elsewhere both pass uuidFromText.
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

/// Value of the `count` decimal digits at `from`, or -1.
int digitsAt(const QString &text, qsizetype from, int count)
{
    // Callers check the text's length before calling, so every text.at below stays in range.
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = text.at(from + i);
        if (!isDigit(c))
            return -1;
        // For "2024" the value goes 2, 20, 202, 2024; with at most four digits it cannot overflow.
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

void setReason(QString *whyNot, const QString &reason)
{
    // A null whyNot means the caller wants no reason, so the reason is dropped.
    if (whyNot)
        *whyNot = reason;
}

// Reports only a missing key; each typed member function below adds its own type check and reason.
std::optional<QJsonValue> member(const QJsonObject &object, const QString &key, QString *whyNot)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd()) {
        setReason(whyNot, QCoreApplication::translate("RecordFormat", "record is missing \"%1\"").arg(key));
        return std::nullopt;
    }
    return it.value();
}

} // namespace

QString uuidText(const QUuid &id)
{
    // Upper case keeps file stems and JSON ids in one spelling.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> uuidFromText(const QString &text)
{
    // The length is checked first so the loop's indexes 0 to 35 are always valid.
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < 36; ++i) {
        // Positions 8, 13, 18 and 23 are the dashes of the 8-4-4-4-12 form; every other position
        // must be a hex digit.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text.at(i) != u'-' : !isHex(text.at(i)))
            return std::nullopt;
    }
    const QUuid id = QUuid::fromString(text);
    // The all-zero identifier is also what QUuid gives for unparsable text;
    // the checks above already proved the text well formed.
    return id;
}

QString isoInstantText(const QDateTime &instant)
{
    // An empty result is how recordBasicsToJson learns that the date cannot be written.
    if (!instant.isValid())
        return {};
    const QDateTime utc = instant.toUTC();
    const QDate date = utc.date();
    const QTime time = utc.time();
    // A year outside this range would print with a sign or more than four digits, giving text that
    // isoInstantFromText rejects by its length.
    if (date.year() < 0 || date.year() > 9999)
        return {};
    // Milliseconds are not printed, so an instant read back can be up to a second earlier than the
    // one written.
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02dZ", date.year(), date.month(), date.day(),
                             time.hour(), time.minute(), time.second());
}

std::optional<QDateTime> isoInstantFromText(const QString &text)
{
    // 2024-05-01T12:30:00Z or 2024-05-01T14:30:00+02:00
    if (text.size() != 20 && text.size() != 25)
        return std::nullopt;
    // Fixed positions of the separators in both accepted forms; the digits between them are
    // checked by digitsAt.
    if (text.at(4) != u'-' || text.at(7) != u'-' || text.at(10) != u'T' || text.at(13) != u':'
        || text.at(16) != u':')
        return std::nullopt;
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    const int hour = digitsAt(text, 11, 2);
    const int minute = digitsAt(text, 14, 2);
    const int second = digitsAt(text, 17, 2);
    // digitsAt gives -1 for any non-digit, so this one test rejects letters or signs in every
    // field.
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    const QDate date(year, month, day);
    // QDate rejects days such as 2023-02-30; the time limits reject 24:00:00 and leap seconds.
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;

    int offsetSeconds = 0;
    if (text.size() == 20) {
        if (text.at(19) != u'Z')
            return std::nullopt;
    } else {
        const QChar sign = text.at(19);
        // A long form must carry a sign at 19 and a colon at 22, as in "+02:00".
        if ((sign != u'+' && sign != u'-') || text.at(22) != u':')
            return std::nullopt;
        const int offsetHours = digitsAt(text, 20, 2);
        const int offsetMinutes = digitsAt(text, 23, 2);
        if (offsetHours < 0 || offsetMinutes < 0 || offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        // "+02:00" gives 7200 seconds and "-05:30" gives -19800.
        offsetSeconds = (offsetHours * 3600 + offsetMinutes * 60) * (sign == u'-' ? -1 : 1);
    }
    // The clock time is built as UTC and the offset subtracted: 14:30:00+02:00 becomes 12:30:00Z.
    return QDateTime(date, QTime(hour, minute, second), Qt::UTC).addSecs(-offsetSeconds);
}

std::optional<QString> stringMember(const QJsonObject &object, const QString &key, QString *whyNot)
{
    const auto value = member(object, key, whyNot);
    if (!value)
        return std::nullopt;
    // A present key with the wrong type gets its own reason, distinct from a missing key.
    if (!value->isString()) {
        setReason(whyNot, QCoreApplication::translate("RecordFormat", "\"%1\" is not a string").arg(key));
        return std::nullopt;
    }
    return value->toString();
}

std::optional<QJsonObject> objectMember(const QJsonObject &object, const QString &key, QString *whyNot)
{
    const auto value = member(object, key, whyNot);
    if (!value)
        return std::nullopt;
    if (!value->isObject()) {
        setReason(whyNot, QCoreApplication::translate("RecordFormat", "\"%1\" is not an object").arg(key));
        return std::nullopt;
    }
    return value->toObject();
}

std::optional<QUuid> uuidMember(const QJsonObject &object, const QString &key, QString *whyNot)
{
    const auto text = stringMember(object, key, whyNot);
    if (!text)
        return std::nullopt;
    const auto id = uuidFromText(*text);
    // On a missing or non-string key, whyNot already holds stringMember's reason and is left as it
    // is.
    if (!id)
        setReason(whyNot, QCoreApplication::translate("RecordFormat", "\"%1\" is not a UUID").arg(key));
    return id;
}

std::optional<QDateTime> instantMember(const QJsonObject &object, const QString &key, QString *whyNot)
{
    const auto text = stringMember(object, key, whyNot);
    if (!text)
        return std::nullopt;
    const auto instant = isoInstantFromText(*text);
    // Fractional seconds or a missing zone fail here with the same reason as any other malformed
    // text.
    if (!instant)
        setReason(whyNot, QCoreApplication::translate("RecordFormat", "\"%1\" is not a date-time with whole seconds").arg(key));
    return instant;
}

std::optional<QString> nonFiniteStyleMember(const QRStyle &style)
{
    // Checks the channels in red, green, blue, alpha order and names the first one that is not
    // finite.
    const auto colorMember = [](const RGBAColor &c, const char *key) -> std::optional<QString> {
        const double parts[] = {c.red, c.green, c.blue, c.alpha};
        const char *names[] = {"red", "green", "blue", "alpha"};
        for (int i = 0; i < 4; ++i) {
            if (!std::isfinite(parts[i]))
                return QStringLiteral("style.%1.%2").arg(QLatin1String(key), QLatin1String(names[i]));
        }
        return std::nullopt;
    };
    // The colours come first, then the plain numbers; the reported path is the first bad value in
    // this order.
    if (auto bad = colorMember(style.foreground, "foreground"))
        return bad;
    if (auto bad = colorMember(style.background, "background"))
        return bad;
    if (auto bad = colorMember(style.foregroundEnd, "foregroundEnd"))
        return bad;
    const std::pair<double, const char *> numbers[] = {{style.gradientAngle, "gradientAngle"},
                                                       {style.logoScale, "logoScale"},
                                                       {style.logoPadding, "logoPadding"},
                                                       {style.logoCornerRadius, "logoCornerRadius"}};
    for (const auto &[value, key] : numbers) {
        if (!std::isfinite(value))
            return QStringLiteral("style.%1").arg(QLatin1String(key));
    }
    return std::nullopt;
}

std::optional<QJsonObject> recordBasicsToJson(const RecordBasics &basics, QString *whyNot)
{
    // Checked on the record itself: the JSON layer must never see a NaN it
    // could silently turn into null.
    if (const auto bad = nonFiniteStyleMember(basics.style)) {
        // The check runs before any date or JSON work, so a record with a bad number is never
        // partly written.
        if (whyNot)
            *whyNot = QCoreApplication::translate("RecordFormat", "\"%1\" is not a finite number").arg(*bad);
        return std::nullopt;
    }
    const QString created = isoInstantText(basics.createdAt);
    const QString updated = isoInstantText(basics.updatedAt);
    // Either date failing rejects the whole record; whyNot does not say which date.
    if (created.isEmpty() || updated.isEmpty()) {
        if (whyNot)
            *whyNot = QCoreApplication::translate("RecordFormat", "the record's dates cannot be written");
        return std::nullopt;
    }
    QJsonObject json;
    json.insert(QStringLiteral("createdAt"), created);
    json.insert(QStringLiteral("id"), uuidText(basics.id));
    json.insert(QStringLiteral("name"), basics.name);
    json.insert(QStringLiteral("style"), styleToJson(basics.style));
    json.insert(QStringLiteral("updatedAt"), updated);
    return json;
}

std::optional<RecordBasics> recordBasicsFromJson(const QJsonValue &json, const char *what,
                                                 QJsonObject *object, QString *whyNot)
{
    // `what` is passed through translate, so the kind of record appears in the user's language.
    if (!json.isObject()) {
        if (whyNot)
            *whyNot = QCoreApplication::translate("RecordFormat", "%1 is not a JSON object")
                          .arg(QCoreApplication::translate("RecordFormat", what));
        return std::nullopt;
    }
    const QJsonObject record = json.toObject();
    // Members are read in this order and the first failure wins, so a record missing both "id" and
    // "name" is reported for "id".
    const auto createdAt = instantMember(record, QStringLiteral("createdAt"), whyNot);
    if (!createdAt)
        return std::nullopt;
    const auto id = uuidMember(record, QStringLiteral("id"), whyNot);
    if (!id)
        return std::nullopt;
    const auto name = stringMember(record, QStringLiteral("name"), whyNot);
    if (!name)
        return std::nullopt;
    const auto styleJson = objectMember(record, QStringLiteral("style"), whyNot);
    if (!styleJson)
        return std::nullopt;
    auto style = styleFromJson(*styleJson, whyNot);
    if (!style)
        return std::nullopt;
    const auto updatedAt = instantMember(record, QStringLiteral("updatedAt"), whyNot);
    if (!updatedAt)
        return std::nullopt;
    // object is written only once every shared member has been read, so on failure the caller's
    // object is left untouched.
    if (object)
        *object = record;
    return RecordBasics{*id, *name, std::move(*style), *createdAt, *updatedAt};
}

} // namespace velmora
