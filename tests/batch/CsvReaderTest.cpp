// The table reader against every way a spreadsheet or a person writes CSV,
// and the file names a batch makes from cell text.

#include "batch/BatchRun.h"
#include "batch/CsvReader.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace velmora {
namespace {

std::vector<CsvRecord> readAll(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    CsvReader reader(&buffer);
    std::vector<CsvRecord> records;
    while (auto record = reader.next())
        records.push_back(*record);
    return records;
}

CsvRecord record(QStringList fields, qint64 line)
{
    return CsvRecord{std::move(fields), line, {}};
}

TEST(CsvReader, ReadsEveryQuotingCase)
{
    struct Case {
        const char *name;
        QByteArray input;
        std::vector<CsvRecord> want;
    };
    // clang-format off
    const Case cases[] = {
        {"plain LF", "a,b\n1,2\n", {record({"a", "b"}, 1), record({"1", "2"}, 2)}},
        {"CRLF and no final line break", "a,b\r\n1,2", {record({"a", "b"}, 1), record({"1", "2"}, 2)}},
        {"lone CR ends a line", "a\r1\r", {record({"a"}, 1), record({"1"}, 2)}},
        {"byte order mark skipped", "\xEF\xBB\xBFkind,url\n", {record({"kind", "url"}, 1)}},
        {"a mark later on is text", "a\n\xEF\xBB\xBF" "b\n", {record({"a"}, 1), record({"\xEF\xBB\xBF" "b"}, 2)}},
        {"quoted comma", "\"x,y\",z\n", {record({"x,y", "z"}, 1)}},
        {"doubled quotes", "\"say \"\"hi\"\"\",\"\"\"\"\n", {record({"say \"hi\"", "\""}, 1)}},
        {"line breaks inside quotes", "\"one\r\ntwo\nthree\",x\nnext\n",
         {record({"one\r\ntwo\nthree", "x"}, 1), record({"next"}, 4)}},
        {"empty fields and empty quoted", ",\"\",\n", {record({"", "", ""}, 1)}},
        {"blank line is one empty field", "a\n\nb\n", {record({"a"}, 1), record({""}, 2), record({"b"}, 3)}},
        {"stray quote kept in unquoted text", "ab\"c,d\n", {record({"ab\"c", "d"}, 1)}},
        {"text after a closing quote kept", "\"ab\"c,d\n", {record({"abc", "d"}, 1)}},
        {"spaces are kept", " a , b \n", {record({" a ", " b "}, 1)}},
        {"UTF-8 text", "caf\xC3\xA9,\xF0\x9F\x8D\xB5\n", {record({QStringLiteral("café"), QStringLiteral("🍵")}, 1)}},
        {"nothing at all", "", {}},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readAll(c.input), c.want);
    }
}

TEST(CsvReader, ReportsUnusableRowsAndGoesOn)
{
    const auto records = readAll("a\n\xC3\x28,b\nok\n\"never closed\nmore\n");
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0], record({"a"}, 1));
    EXPECT_TRUE(records[1].fields.isEmpty());
    EXPECT_NE(records[1].problem.indexOf(QStringLiteral("UTF-8")), -1) << records[1].problem.toStdString();
    EXPECT_EQ(records[2], record({"ok"}, 3));
    EXPECT_EQ(records[3].line, 4);
    EXPECT_NE(records[3].problem.indexOf(QStringLiteral("line 4")), -1) << records[3].problem.toStdString();
}

TEST(CsvReader, SkipsARowOverTheLimitAndReadsAcrossChunks)
{
    // Fields far longer than one read of the device, and one row past the
    // limit, which is skipped whole without ending the table.
    const QByteArray longField(200 * 1024, 'x');
    const QByteArray huge(CsvReader::maxRecordBytes + 10, 'y');
    const QByteArray input = "\"" + longField + "\"," + longField + "\n" + huge + "," + huge + "\nlast\n";
    const auto records = readAll(input);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].fields, QStringList({QString::fromLatin1(longField), QString::fromLatin1(longField)}));
    EXPECT_TRUE(records[1].fields.isEmpty());
    EXPECT_NE(records[1].problem.indexOf(QStringLiteral("MiB")), -1);
    EXPECT_EQ(records[2], record({"last"}, 3));
}

TEST(SafeFileName, KeepsNamesUsableEverywhere)
{
    const struct {
        QString text;
        QString want;
    } cases[] = {
        {QStringLiteral("Table 12"), QStringLiteral("Table 12")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("-..-etc-passwd")},
        {QStringLiteral("a/b\\c:d*e?f\"g<h>i|j"), QStringLiteral("a-b-c-d-e-f-g-h-i-j")},
        {QStringLiteral("line\nbreak\ttab"), QStringLiteral("line-break-tab")},
        {QStringLiteral("  .hidden  "), QStringLiteral("hidden")},
        {QStringLiteral("..."), QString()},
        {QStringLiteral("Café 🍵"), QStringLiteral("Café 🍵")},
        {QString(200, u'n'), QString(120, u'n')},
        {QString(119, u'n') + QStringLiteral("🍵"), QString(119, u'n')},
    };
    for (const auto &c : cases)
        EXPECT_EQ(safeFileName(c.text), c.want) << c.text.toStdString();
}

} // namespace
} // namespace velmora
