/*
 * Checks the on-disk record format. Encoding a golden saved code and a starter style must
 * reproduce fixture files byte for byte, and every record must read back through writeItem and
 * readItem. It also covers the layers underneath: number text, key order and escaping, lone
 * surrogates, refusal of non-finite numbers, instant and identifier text, and strict reading.
 * goldenCode serves two roles: the expected content of the fixture, and the expected result of
 * decoding relaxed variants of it. Most tests are tables whose SCOPED_TRACE names the failing row.
 */
#include "LibraryTestSupport.h"

#include "library/ItemFiles.h"
#include "library/RecordFormat.h"
#include "library/RecordJsonWriter.h"
#include "library/SavedCode.h"
#include "library/SavedStyle.h"
#include "library/StarterStyles.h"
#include "library/SampleLibrary.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace velmora {
namespace {

using testing::fixturePath;
using testing::readBytes;
using testing::utc;

// Fills fields of several payload kinds, not just the link fields that kind selects, so decoding
// the fixture can equal this record only if fields of inactive kinds are written and read back as
// well.
SavedCode goldenCode()
{
    QRPayload payload;
    payload.kind = PayloadKind::link;
    payload.link.url = QStringLiteral("https://example.com/menu?table=12");
    payload.text.body = QStringLiteral("Line 1\nLine 2\t!");
    payload.wifi.ssid = QStringLiteral("Home");
    payload.wifi.security = WiFiFields::Security::wep;
    payload.wifi.isHidden = true;
    payload.contact.firstName = QStringLiteral("Zoë");

    // Every style member here differs from its default, so each must really be stored for the
    // round trip to compare equal.
    QRStyle style;
    style.foreground = {0.1, 0.2, 0.3, 1};
    style.gradientEnabled = true;
    style.gradientAngle = 12.5;
    style.moduleShape = ModuleShape::dot;
    style.eyeShape = EyeShape::leaf;
    style.correction = Correction::high;
    style.quietZone = 2;
    style.logoData = QByteArray("\xFB\xFF\xBF", 3); // Base64 "+/+/": slashes to escape
    style.logoScale = 0.25;

    // Both instants are whole seconds, because stored instants lose their sub-seconds; with a
    // fraction here, the decoded fixture could never equal this record.
    return SavedCode(*uuidFromText(QStringLiteral("0f8e2b4c-5a6d-4e7f-8091-a2b3c4d5e6f7")),
                     QStringLiteral("Café \"Menu\" / Tab"), payload, style, utc("2024-03-01T09:15:00Z"),
                     utc("2024-03-02T10:20:30Z"));
}

// Compares the bytes as QString so that a mismatch prints as readable text rather than raw bytes.
TEST(RecordFormat, FilesAreWrittenByteForByte)
{
    const QString codeFixture = fixturePath(QStringLiteral("saved_code.velmoracode"));
    const auto codeBytes = encodeItem(goldenCode());
    ASSERT_TRUE(codeBytes);
    EXPECT_EQ(QString::fromUtf8(*codeBytes), QString::fromUtf8(readBytes(codeFixture)));
    EXPECT_EQ(decodeItem<SavedCode>(readBytes(codeFixture)), goldenCode());

    // The starter's file, named by its fixed id, as the seeding writes it.
    const SavedStyle midnight = makeStarterStyles(utc("2024-01-01T12:00:00Z")).at(1);
    QTemporaryDir folder;
    // writeItem returns an optional error, so ASSERT_FALSE means the write succeeded.
    ASSERT_FALSE(writeItem(midnight, folder.path()));
    const QString name = QStringLiteral("5747E102-0000-4000-8000-000000000002.velmorastyle");
    // Exactly one entry must remain, so the write may leave no temporary or hidden file beside the
    // record.
    EXPECT_EQ(testing::entries(folder.path()), QStringList{name});
    EXPECT_EQ(QString::fromUtf8(readBytes(folder.filePath(name))), QString::fromUtf8(readBytes(fixturePath(name))));
}

// Writes all samples plus the golden code into one folder and reads each back by id; the result
// must equal the record with milliseconds dropped.
TEST(RecordFormat, EveryRecordReadsBackEqualButForSubSeconds)
{
    QTemporaryDir folder;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<SavedCode> codes = makeSamples(now);
    codes.append(goldenCode());
    for (const SavedCode &code : codes) {
        SCOPED_TRACE(code.name.toStdString());
        ASSERT_FALSE(writeItem(code, folder.path()));
        const auto back = readItem<SavedCode>(code.id, folder.path());
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, testing::asStored(code));
        // The original and the stored form differ only when the current time has a non-zero
        // millisecond part and this record carries that time. At msec 0 they would be equal, and
        // the check would prove nothing.
        if (now.time().msec() != 0 && code.updatedAt == now) {
            EXPECT_NE(*back, code); // the sub-second part is really gone
        }
    }
    // The starters are built at a whole-second instant, so they must read back exactly equal
    // without asStored.
    for (const SavedStyle &style : makeStarterStyles(utc("2030-06-15T08:00:00Z"))) {
        ASSERT_FALSE(writeItem(style, folder.path()));
        EXPECT_EQ(readItem<SavedStyle>(style.id, folder.path()), style);
    }
}

// Each row pairs a double with its exact expected text. Exponent forms carry a sign and at least
// two digits: 1e-7 gives "1e-07" and 1e21 gives "1e+21".
TEST(RecordFormat, NumbersAreShortestRoundTripText)
{
    struct Row {
        double value;
        const char *text;
    };
    // clang-format off
    const Row rows[] = {
        {45.0, "45"},         {0.1, "0.1"},     {-0.5, "-0.5"},       {1.0 / 3, "0.3333333333333333"},
        {1e21, "1e+21"},      {1e-7, "1e-07"},  {123456789.25, "123456789.25"},
        {5e-324, "5e-324"},   {0.353, "0.353"}, {1.7976931348623157e308, "1.7976931348623157e+308"},
    };
    // clang-format on
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(jsonNumberText(row.value), QByteArray(row.text));
    }
    // NaN and infinities have no JSON spelling, so the text is expected to be empty.
    EXPECT_TRUE(jsonNumberText(std::nan("")).isEmpty());
    EXPECT_TRUE(jsonNumberText(-std::numeric_limits<double>::infinity()).isEmpty());

    // Any finite double: the text reads back as the same value.
    QRandomGenerator random(7);
    for (int i = 0; i < 20000; ++i) {
        const quint64 bits = random.generate64();
        double value;
        // memcpy reinterprets the 64 random bits as a double without undefined behaviour.
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value))
            continue;
        const QByteArray text = jsonNumberText(value);
        // strtod of the text must give back the identical double, not merely a close one.
        ASSERT_EQ(std::strtod(text.constData(), nullptr), value) << text.constData();
    }
}

// Keys are ordered by UTF-16 code units: "B" (0x42) comes before "b" (0x62). The emoji's leading
// surrogate 0xD83D comes before U+FFFD, although its code point is larger.
TEST(RecordFormat, WriterSortsKeysByUtf16AndEscapes)
{
    QJsonObject inner;
    inner.insert(QStringLiteral("\uFFFD"), 1);         // sorts after a surrogate pair in UTF-16 order
    inner.insert(QString::fromUcs4(U"\U0001F600"), 2); // would sort last by code point
    inner.insert(QStringLiteral("b"), 3);
    inner.insert(QStringLiteral("B"), 4);
    QJsonObject top;
    top.insert(QStringLiteral("z"), inner);
    // The slash in "x/y" is expected to be written escaped as \/.
    top.insert(QStringLiteral("a"), QJsonArray{QStringLiteral("x/y"), true, QJsonValue()});
    top.insert(QStringLiteral("s"), QStringLiteral("q\"b\\\b\f\n\r\t\x01\x1f é"));
    top.insert(QStringLiteral("e"), QJsonObject());

    const auto bytes = recordJsonBytes(top);
    ASSERT_TRUE(bytes);
    // Expected layout: two-space indent per level, " : " between key and value, an empty object as
    // {}, and no trailing newline.
    const QByteArray expected = "{\n"
                                "  \"a\" : [\n"
                                "    \"x\\/y\",\n"
                                "    true,\n"
                                "    null\n"
                                "  ],\n"
                                "  \"e\" : {},\n"
                                "  \"s\" : \"q\\\"b\\\\\\b\\f\\n\\r\\t\\u0001\\u001f \xC3\xA9\",\n"
                                "  \"z\" : {\n"
                                "    \"B\" : 4,\n"
                                "    \"b\" : 3,\n"
                                "    \"\xF0\x9F\x98\x80\" : 2,\n"
                                "    \"\xEF\xBF\xBD\" : 1\n"
                                "  }\n"
                                "}";
    EXPECT_EQ(*bytes, expected);
    // Parsing the output with Qt's reader and comparing members shows the escapes decode to the
    // original values.
    const QJsonObject back = QJsonDocument::fromJson(*bytes).object();
    for (const char *key : {"a", "e", "s"})
        EXPECT_EQ(back.value(QLatin1String(key)), top.value(QLatin1String(key))) << key;
}

TEST(RecordFormat, EveryStringReadsBackAsItWasWhateverItsCodeUnits)
{
    // Lone surrogates are no text, but a file may carry them as escapes;
    // saving such a record again must not change a single code unit.
    struct Row {
        const char *name;
        QString text;
        QByteArray written; ///< the string as it appears in the file
    };
    const Row rows[] = {
        {"lone high surrogate", QString(QChar(0xD800)), "\\ud800"},
        {"lone low surrogate before text", QString(QChar(0xDC01)) + u'a', "\\udc01a"},
        {"reversed pair", QString(QChar(0xDE00)) + QChar(0xD83D), "\\ude00\\ud83d"},
        {"a pair stays UTF-8", QString::fromUcs4(U"\U0001F600"), "\xF0\x9F\x98\x80"},
        {"two- and three-byte forms", QStringLiteral("\u00e9\u20ac\uffff"), "\xC3\xA9\xE2\x82\xAC\xEF\xBF\xBF"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The string is used as the name of a link code, so it passes through the full record
        // encoder rather than the bare JSON writer.
        SavedCode code = testing::linkCode(row.text, QStringLiteral("a.example"), testing::utc("2024-01-01T00:00:00Z"));
        const auto bytes = encodeItem(code);
        ASSERT_TRUE(bytes);
        // The escaped or raw form must appear literally after the "name" key in the file.
        EXPECT_TRUE(bytes->contains("\"name\" : \"" + row.written + '"')) << bytes->constData();
        const auto back = decodeItem<SavedCode>(*bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->name, row.text);
        // Encoding the decoded record again must reproduce identical bytes, which proves the read
        // kept every code unit.
        EXPECT_EQ(encodeItem(*back), bytes);
    }
}

TEST(RecordFormat, NonFiniteNumbersAreRefusedBeforeTheDisk)
{
    // QJsonValue keeps NaN as a double; the writer itself must refuse it.
    QJsonObject raw;
    raw.insert(QStringLiteral("angle"), std::nan(""));
    QString why;
    // Refusal is an empty result, and the reason text must name the offending key.
    EXPECT_FALSE(recordJsonBytes(raw, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("angle")));

    QTemporaryDir folder;
    SavedStyle preset;
    preset.name = QStringLiteral("Kept");
    ASSERT_FALSE(writeItem(preset, folder.path()));
    // The preset's file bytes are kept so the end of the test can show that refused writes left it
    // untouched.
    const QString path = folder.filePath(itemFileName(preset.id, SavedStyle::fileExtension));
    const QByteArray before = readBytes(path);

    const double bad[] = {std::nan(""), std::numeric_limits<double>::infinity()};
    for (const double value : bad) {
        SavedStyle broken = preset;
        // A non-finite top-level style field must fail, with a message naming that field.
        broken.style.gradientAngle = value;
        const auto error = writeItem(broken, folder.path());
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->message.contains(QStringLiteral("gradientAngle"))) << error->message.toStdString();
        broken = preset;
        // A non-finite value nested inside a colour must be refused too; here only the presence of
        // an error is checked.
        broken.style.foregroundEnd.alpha = value;
        EXPECT_TRUE(writeItem(broken, folder.path()));
    }
    // The file is unchanged and still the only entry, so a refused write leaves neither a changed
    // file nor a stray one.
    EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(testing::entries(folder.path()).size(), 1);
}

// Rows with a null utcText must be rejected. Offsets are converted to UTC: 00:15 at -09:30 becomes
// 09:45Z. Any fraction is refused, even .000, as are a missing zone, a space separator, February
// 30, hour 24, a one-digit month and empty text.
TEST(RecordFormat, InstantsHaveWholeSecondsInUtc)
{
    struct Row {
        const char *text;
        const char *utcText; ///< nullptr: rejected
    };
    const Row rows[] = {
        {"2024-03-01T09:15:00Z", "2024-03-01T09:15:00Z"},
        {"2024-03-01T11:15:00+02:00", "2024-03-01T09:15:00Z"},
        {"2024-03-01T00:15:00-09:30", "2024-03-01T09:45:00Z"},
        {"2024-03-01T09:15:00.5Z", nullptr},
        {"2024-03-01T09:15:00.000Z", nullptr},
        {"2024-03-01T09:15:00", nullptr},
        {"2024-03-01 09:15:00Z", nullptr},
        {"2024-02-30T09:15:00Z", nullptr},
        {"2024-03-01T24:00:00Z", nullptr},
        {"2024-3-01T09:15:00Z", nullptr},
        {"", nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        const auto instant = isoInstantFromText(QString::fromLatin1(row.text));
        if (!row.utcText) {
            EXPECT_FALSE(instant);
            continue;
        }
        ASSERT_TRUE(instant);
        EXPECT_EQ(isoInstantText(*instant), QString::fromLatin1(row.utcText));
    }
    // Writing drops the milliseconds rather than rounding: 09:15:00.999 prints as 09:15:00Z.
    const QDateTime withMs(QDate(2024, 3, 1), QTime(9, 15, 0, 999), Qt::UTC);
    EXPECT_EQ(isoInstantText(withMs), QStringLiteral("2024-03-01T09:15:00Z"));
    // The same instant viewed at a +1 hour offset still prints in UTC with a Z.
    EXPECT_EQ(isoInstantText(withMs.toOffsetFromUtc(3600)), QStringLiteral("2024-03-01T09:15:00Z"));
    // An invalid QDateTime gives empty text.
    EXPECT_TRUE(isoInstantText(QDateTime()).isEmpty());
}

// Lower-case hex is accepted on reading, but both the text form and the file name are written in
// upper case.
TEST(RecordFormat, IdentifiersAreUpperCaseAndReadInEitherCase)
{
    const QUuid id = *uuidFromText(QStringLiteral("5747e101-0000-4000-8000-00000000000a"));
    EXPECT_EQ(uuidText(id), QStringLiteral("5747E101-0000-4000-8000-00000000000A"));
    EXPECT_EQ(itemFileName(id, SavedStyle::fileExtension),
              QStringLiteral("5747E101-0000-4000-8000-00000000000A.velmorastyle"));
    // Rejected in turn: braces, missing hyphens, the non-hex digit G, and one digit too few.
    const char *rejected[] = {"{5747E101-0000-4000-8000-00000000000A}", "5747E1010000400080000000000000000A",
                              "5747E101-0000-4000-8000-00000000000G", "5747E101-0000-4000-8000-00000000000"};
    for (const char *text : rejected) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(uuidFromText(QString::fromLatin1(text)));
    }
}

TEST(RecordFormat, ReadingIsStrict)
{
    // The fixture is parsed once, and each lambda below copies it and changes one member, so every
    // row differs from a valid record in a single way.
    const QJsonObject golden = QJsonDocument::fromJson(readBytes(fixturePath(QStringLiteral("saved_code.velmoracode")))).object();
    ASSERT_FALSE(golden.isEmpty());
    const auto withStyle = [&](const char *key, const QJsonValue &value) {
        QJsonObject copy = golden;
        // QJsonObject::value returns a copy, so a nested object is taken out, changed and inserted
        // back.
        QJsonObject style = copy.value(QStringLiteral("style")).toObject();
        style.insert(QString::fromLatin1(key), value);
        copy.insert(QStringLiteral("style"), style);
        return copy;
    };
    const auto withPayload = [&](const char *key, const QJsonValue &value) {
        QJsonObject copy = golden;
        QJsonObject payload = copy.value(QStringLiteral("payload")).toObject();
        payload.insert(QString::fromLatin1(key), value);
        copy.insert(QStringLiteral("payload"), payload);
        return copy;
    };
    const auto with = [&](const char *key, const QJsonValue &value) {
        QJsonObject copy = golden;
        copy.insert(QString::fromLatin1(key), value);
        return copy;
    };
    const auto without = [&](const char *key) {
        QJsonObject copy = golden;
        copy.remove(QString::fromLatin1(key));
        return copy;
    };
    struct Row {
        const char *name;
        QJsonObject json;
    };
    const Row rows[] = {
        {"missing name", without("name")},
        {"missing payload", without("payload")},
        {"missing updatedAt", without("updatedAt")},
        {"fractional seconds", with("updatedAt", QStringLiteral("2024-03-02T10:20:30.250Z"))},
        {"name is a number", with("name", 3)},
        {"id is not a UUID", with("id", QStringLiteral("menu"))},
        {"payload is a string", with("payload", QStringLiteral("{}"))},
        {"unknown kind", withPayload("kind", QStringLiteral("fax"))},
        {"bad Base64 logo", withStyle("logoData", QStringLiteral("@@@@"))},
        {"unknown correction", withStyle("correction", QStringLiteral("X"))},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QString why;
        // Each variant must fail to decode and must give a non-empty reason.
        EXPECT_FALSE(SavedCode::fromJson(row.json, &why));
        EXPECT_FALSE(why.isEmpty());
    }

    // Unknown members, a different member order and a lower-case id are fine.
    QJsonObject relaxed = with("comment", QStringLiteral("from a newer version"));
    // Lower-casing the id, together with compact output and an unknown member, must still decode
    // to the golden record.
    relaxed.insert(QStringLiteral("id"), relaxed.value(QStringLiteral("id")).toString().toLower());
    EXPECT_EQ(decodeItem<SavedCode>(QJsonDocument(relaxed).toJson(QJsonDocument::Compact)), goldenCode());
    // A top-level array is refused, and so is the valid fixture followed by one extra byte.
    EXPECT_FALSE(decodeItem<SavedCode>("[]"));
    EXPECT_FALSE(decodeItem<SavedCode>(readBytes(fixturePath(QStringLiteral("saved_code.velmoracode"))) + "x"));
}

} // namespace
} // namespace velmora
