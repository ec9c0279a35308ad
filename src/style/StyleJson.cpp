/*
 * Converts colours and styles to and from QJsonObject. Writing builds one member per field.
 * Reading goes through StyleReader, which looks up each member in turn and keeps only the first
 * problem. After that first problem, every later read returns a default without looking. This lets
 * styleFromJson read all fields unconditionally and check failed() once at the end. readColor
 * serves both colorFromJson and the style reader; only the context named in its messages differs.
 */
#include "style/StyleJson.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

namespace velmora {

namespace {

// This file's messages, in the "StyleJson" translation context.
struct StyleJsonText {
    // Only the static tr() this macro declares is used; the struct is never instantiated.
    Q_DECLARE_TR_FUNCTIONS(StyleJson)
};

// The order matches the components[] indices and the RGBAColor field order used to build the
// result.
const char *const colorKeys[] = {"red", "green", "blue", "alpha"};

// Reads one colour; the reason names where it sits ("color", or `style
// "foreground"` for the style member `member`) so that it points at what a
// user would look for in the file. The name is only built on failure: styles
// are read for every record of a library.
std::optional<RGBAColor> readColor(const QJsonValue &json, const char *member, QString *whyNot)
{
    // When member is null, as colorFromJson passes it, the context reads "color".
    const auto context = [member] {
        return member ? StyleJsonText::tr("style \"%1\"").arg(QLatin1String(member)) : StyleJsonText::tr("color");
    };
    if (!json.isObject()) {
        *whyNot = StyleJsonText::tr("%1 is not an object").arg(context());
        return std::nullopt;
    }
    const QJsonObject object = json.toObject();
    double components[4] = {};
    // Keys are checked in red, green, blue, alpha order, so an object missing both green and alpha
    // reports "green". Extra keys are ignored.
    for (int i = 0; i < 4; ++i) {
        const QString key = QLatin1String(colorKeys[i]);
        const auto it = object.constFind(key);
        if (it == object.constEnd()) {
            *whyNot = StyleJsonText::tr("%1 is missing \"%2\"").arg(context(), key);
            return std::nullopt;
        }
        // isDouble holds for every JSON number, so 1 reads as 1.0, while the string "1" is
        // refused. Components are not range-checked: 2.5 or -1 are kept.
        if (!it->isDouble()) {
            *whyNot = StyleJsonText::tr("%1: \"%2\" is not a number").arg(context(), key);
            return std::nullopt;
        }
        components[i] = it->toDouble();
    }
    return RGBAColor{components[0], components[1], components[2], components[3]};
}

// Member lookup for the style object; every reader records the first problem.
class StyleReader {
public:
    explicit StyleReader(const QJsonObject &object)
        : m_object(object)
    {
    }

    bool failed() const { return !m_problem.isEmpty(); }
    QString problem() const { return m_problem; }

    RGBAColor color(const char *key)
    {
        const QJsonValue value = member(key);
        // After an earlier problem, member() has returned an undefined value; returning here keeps
        // readColor from overwriting the first message.
        if (failed())
            return {};
        QString why;
        const auto color = readColor(value, key, &why);
        if (!color)
            m_problem = why;
        return color.value_or(RGBAColor{});
    }

    bool boolean(const char *key)
    {
        const QJsonValue value = member(key);
        if (!failed() && !value.isBool())
            fail(StyleJsonText::tr("style \"%1\" is not a boolean"), key);
        // After a failure, value is undefined and toBool gives false; styleFromJson discards the
        // whole style in that case anyway.
        return value.toBool();
    }

    double number(const char *key)
    {
        const QJsonValue value = member(key);
        if (!failed() && !value.isDouble())
            fail(StyleJsonText::tr("style \"%1\" is not a number"), key);
        return value.toDouble();
    }

    int integer(const char *key)
    {
        const QJsonValue value = member(key);
        if (failed())
            return 0;
        const double number = value.toDouble();
        // JSON has one number type; a whole value within int range is an integer.
        if (!value.isDouble() || number != std::trunc(number)
            || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
            fail(StyleJsonText::tr("style \"%1\" is not an integer"), key);
            return 0;
        }
        return static_cast<int>(number);
    }

    /// The string member, or an empty string after recording a problem.
    QString string(const char *key)
    {
        const QJsonValue value = member(key);
        if (!failed() && !value.isString())
            fail(StyleJsonText::tr("style \"%1\" is not a string"), key);
        return value.toString();
    }

    template <typename T>
    T known(const char *key, T fallback)
    {
        // The name goes through string(), so a non-string member is reported as "not a string"
        // before the table lookup.
        const QString text = string(key);
        if (failed())
            return fallback;
        const std::optional<T> value = fromStoredValue<T>(text);
        if (!value) {
            // This is assigned directly because the message has two arguments; the failed() check
            // above still limits recording to the first problem.
            m_problem = StyleJsonText::tr("style \"%1\" is not a known value: \"%2\"").arg(QLatin1String(key), text);
            return fallback;
        }
        return *value;
    }

    /// The logo, still in its Base64 text: decoding waits for a drawing.
    LogoBytes logoData()
    {
        if (failed())
            return {};
        // This uses value() rather than member() because logoData may be absent, and member()
        // would record it as missing.
        const QJsonValue value = m_object.value(QLatin1String("logoData"));
        // Absent and null both mean "no logo"; an empty string is an empty logo.
        if (value.isUndefined() || value.isNull())
            return {};
        if (!value.isString()) {
            fail(StyleJsonText::tr("style \"%1\" is not a string"), "logoData");
            return {};
        }
        // toLatin1 turns a non-Latin-1 character into '?', a character outside the Base64
        // alphabet, so strict decoding refuses it.
        std::optional<LogoBytes> logo = LogoBytes::fromBase64(value.toString().toLatin1());
        if (!logo) {
            fail(StyleJsonText::tr("style \"%1\" is not valid Base64"), "logoData");
            return {};
        }
        return std::move(*logo);
    }

private:
    QJsonValue member(const char *key)
    {
        // Once a problem is recorded, no lookup happens, so only the first missing member is
        // reported.
        if (failed())
            return {};
        const auto it = m_object.constFind(QLatin1String(key));
        if (it == m_object.constEnd()) {
            fail(StyleJsonText::tr("style is missing \"%1\""), key);
            return {};
        }
        return *it;
    }

    // format carries a single %1 that receives the key.
    void fail(const QString &format, const char *key)
    {
        if (!failed())
            m_problem = format.arg(QLatin1String(key));
    }

    QJsonObject m_object;
    QString m_problem;
};

} // namespace

QJsonObject colorToJson(const RGBAColor &color)
{
    // Components are written unclamped, so colorFromJson reads back the same values.
    return QJsonObject{{QStringLiteral("red"), color.red},
                       {QStringLiteral("green"), color.green},
                       {QStringLiteral("blue"), color.blue},
                       {QStringLiteral("alpha"), color.alpha}};
}

std::optional<RGBAColor> colorFromJson(const QJsonValue &json, QString *whyNot)
{
    QString why;
    // readColor writes the reason only on failure; the local lets a null whyNot be accepted.
    const auto color = readColor(json, nullptr, &why);
    if (!color && whyNot)
        *whyNot = why;
    return color;
}

QJsonObject styleToJson(const QRStyle &style)
{
    QJsonObject object{
        {QStringLiteral("foreground"), colorToJson(style.foreground)},
        {QStringLiteral("background"), colorToJson(style.background)},
        {QStringLiteral("transparentBackground"), style.transparentBackground},
        {QStringLiteral("gradientEnabled"), style.gradientEnabled},
        {QStringLiteral("foregroundEnd"), colorToJson(style.foregroundEnd)},
        {QStringLiteral("gradientAngle"), style.gradientAngle},
        {QStringLiteral("moduleShape"), storedValue(style.moduleShape)},
        {QStringLiteral("eyeShape"), storedValue(style.eyeShape)},
        {QStringLiteral("correction"), storedValue(style.correction)},
        {QStringLiteral("quietZone"), style.quietZone},
        {QStringLiteral("logoScale"), style.logoScale},
        {QStringLiteral("logoPadding"), style.logoPadding},
        {QStringLiteral("logoCornerRadius"), style.logoCornerRadius},
    };
    // An empty logo still writes the member, as an empty string, which logoData() reads back as an
    // empty logo rather than no logo.
    if (style.logoData)
        object.insert(QStringLiteral("logoData"), QString::fromLatin1(style.logoData.toBase64()));
    return object;
}

std::optional<QRStyle> styleFromJson(const QJsonValue &json, QString *whyNot)
{
    if (!json.isObject()) {
        if (whyNot)
            *whyNot = StyleJsonText::tr("style is not an object");
        return std::nullopt;
    }
    StyleReader read(json.toObject());
    // Fields start at the QRStyle defaults and are overwritten in turn; a failed read leaves a
    // default, which is why the style is dropped on failure rather than returned.
    QRStyle style;
    // Members are read in field order, so the first problem reported is the
    // first one a reader of the file meets.
    style.foreground = read.color("foreground");
    style.background = read.color("background");
    style.transparentBackground = read.boolean("transparentBackground");
    style.gradientEnabled = read.boolean("gradientEnabled");
    style.foregroundEnd = read.color("foregroundEnd");
    style.gradientAngle = read.number("gradientAngle");
    style.moduleShape = read.known("moduleShape", ModuleShape::square);
    style.eyeShape = read.known("eyeShape", EyeShape::square);
    style.correction = read.known("correction", Correction::medium);
    style.quietZone = read.integer("quietZone");
    style.logoData = read.logoData();
    style.logoScale = read.number("logoScale");
    style.logoPadding = read.number("logoPadding");
    style.logoCornerRadius = read.number("logoCornerRadius");
    if (read.failed()) {
        if (whyNot)
            *whyNot = read.problem();
        return std::nullopt;
    }
    return style;
}

} // namespace velmora
