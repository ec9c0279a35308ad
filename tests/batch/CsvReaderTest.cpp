// The table reader against every way a spreadsheet or a person writes CSV,
// and the file names a batch makes from cell text.

#include "batch/BatchRun.h"
#include "batch/CsvReader.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace velmora {
namespace {

std::vector<CsvRecord> readAll(const QByteArray &bytes, const QByteArray &encoding = {})
{
    // QBuffer needs a non-const QByteArray, so the test input is copied.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    CsvReader reader(&buffer, encoding);
    std::vector<CsvRecord> records;
    // next() returns an empty optional at the end of input, which ends the loop; problem records
    // are collected like any other.
    while (auto record = reader.next())
        records.push_back(*record);
    return records;
}

CsvRecord record(QStringList fields, qint64 line)
{
    // An expected record for the given line; the member after the line number is left empty.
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
        {"a mark later on is text", "a\n\xEF\xBB\xBF" "b,\xEF\xBB\xBF\n", {record({"a"}, 1), record({u"\uFEFFb"_qs, u"\uFEFF"_qs}, 2)}},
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
    EXPECT_TRUE(records[3].swallowsRows);
}

TEST(CsvReader, NamesTheCellThatIsNotTextInTheTablesEncoding)
{
    const struct {
        const char *name;
        QByteArray input;
        QByteArray encoding;
        qsizetype badField;
        QStringList fields;
    } cases[] = {
        // A cut-off sequence at a cell's end used to vanish without a word.
        {"Windows-1252 letter ending a cell", "wifi,motdepass\xE9\r\n", {}, 1, {}},
        {"Windows-1252 letter inside a cell", "x,y,mot\xE9"
                                              "depasse\n",
         {},
         2,
         {}},
        {"UTF-8 sequence cut off", "ab\xC3\n", {}, 0, {}},
        {"named encoding", "wifi,motdepass\xE9 \x80\n", "windows-1252", -1, {"wifi", u"motdepassé €"_qs}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto records = readAll(c.input, c.encoding);
        ASSERT_EQ(records.size(), 1u);
        // badField is the index of the cell holding undecodable bytes, or -1 when the row decoded;
        // problem is empty exactly when it is -1, and fields stay empty on failure.
        EXPECT_EQ(records[0].badField, c.badField) << records[0].problem.toStdString();
        EXPECT_EQ(records[0].problem.isEmpty(), c.badField < 0);
        EXPECT_EQ(records[0].fields, c.fields);
    }
    // canRead accepts named single-byte and multi-byte encodings, but not utf-16 nor names it does
    // not know.
    EXPECT_TRUE(CsvReader::canRead("windows-1252"));
    EXPECT_TRUE(CsvReader::canRead("shift_jis"));
    EXPECT_FALSE(CsvReader::canRead("utf-16"));
    EXPECT_FALSE(CsvReader::canRead("no-such-encoding"));
}

TEST(CsvReader, TellsAQuoteThatSwallowsLaterRowsFromOneBrokenRow)
{
    // One byte over maxRecordBytes.
    const QByteArray pastLimit(CsvReader::maxRecordBytes + 1, 'z');
    const struct {
        const char *name;
        QByteArray input;
        bool swallowsRows;
        const char *problem;
    } cases[] = {
        {"open to the end over lines", "a\n\"open\nb\nc\n", true, "line 2"},
        {"open past the limit over lines", "a\n\"open\n" + pastLimit + "\"\nlast\n", true, "line 2"},
        {"open on the last line only", "a\nx,\"open\n", false, "line 2"},
        {"one long line", "a\n" + pastLimit + "\nlast\n", false, "MiB"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto records = readAll(c.input);
        ASSERT_GE(records.size(), 2u);
        EXPECT_EQ(records[1].line, 2);
        // A quote open across later lines swallows rows whether it reaches the end or the limit;
        // one opened on the last line swallows nothing; an over-long line with no quote is
        // reported by its size in MiB.
        EXPECT_EQ(records[1].swallowsRows, c.swallowsRows);
        EXPECT_TRUE(records[1].problem.contains(QLatin1String(c.problem))) << records[1].problem.toStdString();
    }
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
    // Ten repeats come to 250 bytes; the cut keeps 9 whole sequences, 225 bytes, rather than
    // stopping partway into the tenth.
    const QString family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"_qs; // 25 bytes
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
        // Dots and spaces go together, so nothing is left hidden.
        {u". .x"_qs, u"x"_qs},
        {u". ..\\?"_qs, u"--"_qs},
        {u"a\xD800"
         u"b"_qs,
         u"a-b"_qs},
        // Cut by bytes: 255 less the writer's temporary, at whole characters.
        {QString(100, QChar(0x5B57)), QString(80, QChar(0x5B57))},
        {family.repeated(10), family.repeated(9)},
        {u"a"_qs + QString(300, QChar(0x301)), u"a"_qs + QString(119, QChar(0x301))},
    };
    for (const auto &c : cases) {
        // Worked cuts: 200 'n's stop at 120 UTF-16 units; 119 'n's plus a two-unit emoji make 121,
        // so the emoji is dropped, not split; 100 three-byte characters stop at 80, 240 bytes.
        EXPECT_EQ(safeFileName(c.text), c.want) << c.text.toStdString();
        EXPECT_LE(safeFileName(c.text).toUtf8().size(), maxFileNameBytes);
    }
    // The second argument is a byte budget: 10 bytes hold three 3-byte characters (9 bytes), not
    // four (12).
    EXPECT_EQ(safeFileName(QString(100, QChar(0x5B57)), 10), QString(3, QChar(0x5B57)));
}

} // namespace
} // namespace velmora
