/*
 * Pins the JSON form of a QR style. styleToJson writes each style member under a fixed key, and
 * styleFromJson reads it back. When a member is missing, has the wrong type or holds an unknown
 * value, styleFromJson returns nothing and writes a reason text. defaultStyleText is the exact
 * object a default QRStyle writes, so most tests start from it and change one member.
 * colorFromJson is tested on its own, and its messages reappear inside the style's with the member
 * name put in front.
 */
#include "style/StyleJson.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Text that is not valid JSON gives an empty object rather than an error, so a broken fixture
// shows up as missing-member failures.
QJsonObject parse(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// QJsonObject equality compares keys and values, not member order or spacing, so only the values
// here must match what styleToJson writes for a default style.
const char *const defaultStyleText = R"({
  "foreground": {"red": 0.07, "green": 0.07, "blue": 0.09, "alpha": 1},
  "background": {"red": 1, "green": 1, "blue": 1, "alpha": 1},
  "transparentBackground": false,
  "gradientEnabled": false,
  "foregroundEnd": {"red": 0.353, "green": 0.361, "blue": 0.902, "alpha": 1},
  "gradientAngle": 45,
  "moduleShape": "square",
  "eyeShape": "square",
  "correction": "M",
  "quietZone": 4,
  "logoScale": 0.22,
  "logoPadding": 0.02,
  "logoCornerRadius": 0.22
})";

TEST(StyleJson, DefaultStyleWritesEveryMemberButTheLogo)
{
    const QJsonObject json = styleToJson(QRStyle());
    EXPECT_EQ(json, parse(defaultStyleText));
    // With no logo the member is left out, not written as null or an empty string; the reading
    // side keeps those cases apart.
    EXPECT_FALSE(json.contains(QStringLiteral("logoData")));
    EXPECT_EQ(styleFromJson(parse(defaultStyleText)), QRStyle());
}

TEST(StyleJson, EveryFieldSurvivesTheTextForm)
{
    QRStyle style;
    style.foreground = {0.1, 0.2, 0.3, 0.4};
    // Components outside 0..1 and a long decimal check that colours are kept as given, neither
    // clamped nor rounded to 8-bit steps.
    style.background = {1.5, -0.25, 0.333333333333, 0};
    style.transparentBackground = true;
    style.gradientEnabled = true;
    style.foregroundEnd = {0.353, 0.361, 0.902, 0.75};
    style.gradientAngle = -137.5;
    style.moduleShape = ModuleShape::diamond;
    style.eyeShape = EyeShape::leaf;
    style.correction = Correction::quartile;
    style.quietZone = -2; // the model keeps what it is given; renderers treat it as 0
    // The explicit length of 10 keeps the embedded NUL; bytes like this can only travel as Base64
    // text.
    style.logoData = QByteArray("\x89PNG\r\n\x1a\n\0\xff", 10);
    style.logoScale = 0.3;
    style.logoPadding = 0.015;
    style.logoCornerRadius = 0.5;

    const QJsonObject json = styleToJson(style);
    // Standard Base64 with padding: 10 bytes leave 10 mod 3 = 1 byte in the last group, hence the
    // "==".
    EXPECT_EQ(json.value(QStringLiteral("logoData")).toString(), QStringLiteral("iVBORw0KGgoA/w=="));
    // Writing compact text and parsing it again puts every double through a decimal round trip,
    // and the equality below holds only if that gives back the same values.
    const QByteArray text = QJsonDocument(json).toJson(QJsonDocument::Compact);
    QString why;
    // The reason is an optional out-parameter; it is printed only when the styles differ, to show
    // which member was rejected.
    EXPECT_EQ(styleFromJson(QJsonDocument::fromJson(text).object(), &why), style) << why.toStdString();
}

TEST(StyleJson, LogoMemberAbsentNullOrEmpty)
{
    struct Row {
        const char *name;
        QJsonValue logo; // undefined: member left out
        std::optional<QByteArray> expected;
    };
    // Absent and null both read as no logo; an empty string is a present, empty logo; Base64
    // without its "=" padding is still accepted.
    const Row rows[] = {
        {"absent", QJsonValue(QJsonValue::Undefined), std::nullopt},
        {"null", QJsonValue(QJsonValue::Null), std::nullopt},
        {"empty text is an empty logo", QStringLiteral(""), QByteArray()},
        {"unpadded Base64 still reads", QStringLiteral("QUI"), QByteArray("AB")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QJsonObject json = parse(defaultStyleText);
        // The default text has no logoData, so skipping the insert leaves the member out.
        if (!row.logo.isUndefined())
            json.insert(QStringLiteral("logoData"), row.logo);
        const auto style = styleFromJson(json);
        ASSERT_TRUE(style);
        EXPECT_EQ(style->logoData, row.expected);
    }
}

TEST(StyleJson, AcceptsWholeNumbersWrittenAsDecimalsAndIgnoresExtraMembers)
{
    QJsonObject json = parse(defaultStyleText);
    // JSON has one number type, so a whole-valued double passes as an integer; 4.5 fails in the
    // type test.
    json.insert(QStringLiteral("quietZone"), 2.0);
    // Unknown members are ignored, so extra keys from another writer do not stop reading.
    json.insert(QStringLiteral("comment"), QStringLiteral("from a newer version"));
    const auto style = styleFromJson(json);
    ASSERT_TRUE(style);
    EXPECT_EQ(style->quietZone, 2);
}

TEST(StyleJson, MissingMembersFailAndNameTheMember)
{
    const QJsonObject full = parse(defaultStyleText);
    // All 13 keys of the default text are required, since logoData is the only optional member;
    // each is dropped in turn, and the message must name it.
    for (const QString &key : full.keys()) {
        SCOPED_TRACE(key.toStdString());
        QJsonObject json = full;
        json.remove(key);
        QString why;
        EXPECT_FALSE(styleFromJson(json, &why));
        EXPECT_EQ(why, QStringLiteral("style is missing \"%1\"").arg(key));
    }
}

TEST(StyleJson, WrongTypesAndUnknownValuesFail)
{
    struct Row {
        const char *key;
        QJsonValue value;
        const char *why;
    };
    // 0 is not a boolean, null and "45" are not numbers, and enum names match case-sensitively
    // ("m" and "Square" fail). 1e10 is whole yet rejected, so being whole is not enough for
    // quietZone. A trailing newline or a "!" makes Base64 invalid.
    const Row rows[] = {
        {"transparentBackground", 0, R"(style "transparentBackground" is not a boolean)"},
        {"gradientAngle", QStringLiteral("45"), R"(style "gradientAngle" is not a number)"},
        {"logoScale", QJsonValue::Null, R"(style "logoScale" is not a number)"},
        {"quietZone", 4.5, R"(style "quietZone" is not an integer)"},
        {"quietZone", 1e10, R"(style "quietZone" is not an integer)"},
        {"quietZone", QStringLiteral("4"), R"(style "quietZone" is not an integer)"},
        {"correction", QStringLiteral("X"), R"(style "correction" is not a known value: "X")"},
        {"correction", QStringLiteral("m"), R"(style "correction" is not a known value: "m")"},
        {"moduleShape", QStringLiteral("Square"), R"(style "moduleShape" is not a known value: "Square")"},
        {"eyeShape", QStringLiteral("dot"), R"(style "eyeShape" is not a known value: "dot")"},
        {"eyeShape", 1, R"(style "eyeShape" is not a string)"},
        {"logoData", QStringLiteral("iVBOR!w0K"), R"(style "logoData" is not valid Base64)"},
        {"logoData", QStringLiteral("QUI=\n"), R"(style "logoData" is not valid Base64)"},
        {"logoData", 12, R"(style "logoData" is not a string)"},
        {"foreground", QStringLiteral("#000000"), R"(style "foreground" is not an object)"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        QJsonObject json = parse(defaultStyleText);
        json.insert(QLatin1String(row.key), row.value);
        QString why;
        EXPECT_FALSE(styleFromJson(json, &why));
        EXPECT_EQ(why, QString::fromUtf8(row.why));
    }
    QString why;
    // A top-level value that is not an object fails with its own message, with no member name in
    // it.
    EXPECT_FALSE(styleFromJson(QJsonValue(QStringLiteral("style")), &why));
    EXPECT_EQ(why, QStringLiteral("style is not an object"));
}

TEST(StyleJson, ColoursNeedAllFourNumbers)
{
    struct Row {
        const char *name;
        const char *text;
        const char *why; // empty: reads
    };
    const Row rows[] = {
        {"complete", R"({"red": 1, "green": 0.5, "blue": 0, "alpha": 0.25})", ""},
        {"no alpha", R"({"red": 1, "green": 0.5, "blue": 0})", R"(color is missing "alpha")"},
        {"text component", R"({"red": "1", "green": 0.5, "blue": 0, "alpha": 1})",
         R"(color: "red" is not a number)"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QString why;
        const auto color = colorFromJson(parse(row.text), &why);
        // An empty expected reason marks a row that must read, and this also checks that a
        // successful read leaves the reason empty.
        EXPECT_EQ(color.has_value(), *row.why == '\0');
        EXPECT_EQ(why, QString::fromUtf8(row.why));
        if (color) {
            // Only the complete row gets here, and its text spells out exactly this colour.
            EXPECT_EQ(*color, (RGBAColor{1, 0.5, 0, 0.25}));
        }
    }

    QJsonObject style = parse(defaultStyleText);
    // Inside a style, a colour error is reported as the colour's own message with "color" replaced
    // by "style \"background\"".
    style.insert(QStringLiteral("background"), parse(R"({"red": 1, "green": 1, "blue": 1})"));
    QString why;
    EXPECT_FALSE(styleFromJson(style, &why));
    EXPECT_EQ(why, QStringLiteral("style \"background\" is missing \"alpha\""));
}

} // namespace
} // namespace velmora
