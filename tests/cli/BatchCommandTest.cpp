// velmora-cli batch run as a process over a table with every quoting case, a
// row per kind and the rows that fail: the files hold what export writes for
// the same fields, the report names each row's outcome, and nothing depends
// on the number of jobs.

#include "CliRun.h"
#include "support/FileBytes.h"

#include "content/SampleLibrary.h"
#include "library/ItemFiles.h"
#include "library/SavedStyle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::runCli;

const QString fixture = QStringLiteral(VELMORA_FIXTURES_DIR "/batch/tables.csv");

using test::readBytes;
using test::writeBytes;

/// Every file of a folder with its bytes, by name.
std::map<QString, QByteArray> folderContents(const QString &path)
{
    std::map<QString, QByteArray> contents;
    const QDir dir(path);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
        contents[name] = readBytes(dir.filePath(name));
    return contents;
}

// The rows of the fixture that make a file: the name they get and the same
// content as export's --kind and --field options.
struct WrittenRow {
    const char *file;
    QStringList exportInput;
};

const QString kindOpt = QStringLiteral("--kind");
const QString fieldOpt = QStringLiteral("--field");

// clang-format off
const WrittenRow writtenRows[] = {
    {"Table 1", {kindOpt, "link", fieldOpt, "url=https://velmora.example/menu?table=1"}},
    {"Table 1-2", {kindOpt, "text", fieldOpt, "body=Soup, bread and \"tea\"\r\nsecond line"}},
    {"Wi-Fi", {kindOpt, "wifi", fieldOpt, QStringLiteral("ssid=Café \"Zum Eck\""), fieldOpt, "password=pa,ss",
               fieldOpt, "security=WPA", fieldOpt, "isHidden=true"}},
    {"Ada", {kindOpt, "contact", fieldOpt, "firstName=Ada", fieldOpt, "lastName=Lovelace", fieldOpt,
             "phone=+44 20 7946 0000", fieldOpt, "email=ada@example.org", fieldOpt, "address=12 Analytical Row\nLondon"}},
    {"mail", {kindOpt, "email", fieldOpt, "address=orders@example.com", fieldOpt, "subject=Order, table 5", fieldOpt,
              "body=Hello"}},
    {"sms", {kindOpt, "sms", fieldOpt, "number=+15550100", fieldOpt, "message=Table 7 needs water"}},
    {"call", {kindOpt, "phone", fieldOpt, "number=+15550199"}},
    {"here", {kindOpt, "location", fieldOpt, "latitude=52.5200", fieldOpt, "longitude=13.4050", fieldOpt, "label=Gate"}},
};
// clang-format on

class BatchCommandTest : public ::testing::Test {
protected:
    QString out(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(BatchCommandTest, WritesWhatExportWritesAndReportsEveryRow)
{
    const QStringList size{QStringLiteral("--size"), QStringLiteral("256")};
    const auto run = runCli(QStringList{"batch", fixture, "--out", out("png"), "--name", "name", "--jobs", "4"} + size);
    EXPECT_EQ(run.exitCode, 5) << run.err.constData();
    EXPECT_EQ(run.err, "velmora-cli: 4 of 12 rows failed; see " + out("png/report.csv").toUtf8() + "\n");

    for (const WrittenRow &row : writtenRows) {
        SCOPED_TRACE(row.file);
        const auto exported = runCli(QStringList{"export"} + row.exportInput
                                     + QStringList{"--format", "png", "--output", "-"} + size);
        ASSERT_EQ(exported.exitCode, 0) << exported.err.constData();
        EXPECT_EQ(readBytes(out("png/") + row.file + ".png"), exported.out);
    }

    const QList<QByteArray> report = readBytes(out("png/report.csv")).split('\n');
    ASSERT_EQ(report.size(), 14); // header, 12 rows, nothing after the last CRLF
    EXPECT_EQ(report[0], "row,file,length,version,correction,scan,status,message\r");
    EXPECT_EQ(report[1], "1,Table 1.png,36,3,M,not checked,ok,\r");
    EXPECT_TRUE(report[2].startsWith("2,Table 1-2.png,")) << report[2].constData();
    const struct {
        int line;
        QByteArray start;
        QByteArray contains;
    } failed[] = {
        {9, "9,,,,,,empty,", "empty"},
        {10, "10,,3700,,M,,too long,", "more content than one QR code can hold"},
        {11, "11,,,,,,bad row,", "\"\"fax\"\" is not a kind"},
        {12, "12,,,,,,bad row,", "security takes WPA, WEP or nopass"},
    };
    for (const auto &row : failed) {
        EXPECT_TRUE(report[row.line].startsWith(row.start)) << report[row.line].constData();
        EXPECT_TRUE(report[row.line].contains(row.contains)) << report[row.line].constData();
    }
    // Only the rows that made a symbol made a file, and nothing else was left.
    EXPECT_EQ(QDir(out("png")).entryList(QDir::Files).size(), 9);

    const auto oneJob = runCli(QStringList{"batch", fixture, "--out", out("one"), "--name", "name", "--jobs", "1"} + size);
    EXPECT_EQ(oneJob.exitCode, 5);
    EXPECT_EQ(folderContents(out("one")), folderContents(out("png")));
}

TEST_F(BatchCommandTest, NamesFilesByRowNumberAndTakesTheKindFromTheOptions)
{
    ASSERT_TRUE(writeBytes(out("guests.csv"), "url\nhttps://a.example\n\nhttps://b.example\n"));
    const auto run = runCli({"batch", out("guests.csv"), "--out", out("svg"), "--kind", "link", "--format", "svg",
                             "--size", "30mm"});
    EXPECT_EQ(run.exitCode, 5) << run.err.constData();
    EXPECT_EQ(QDir(out("svg")).entryList(QDir::Files),
              QStringList({"guests-1.svg", "guests-3.svg", "report.csv"}));
    const auto exported = runCli({"export", "--kind", "link", "--field", "url=https://b.example", "--format", "svg",
                                  "--size", "30mm", "--output", "-"});
    EXPECT_EQ(readBytes(out("svg/guests-3.svg")), exported.out);
}

TEST_F(BatchCommandTest, RefusesBeforeWritingAnything)
{
    ASSERT_TRUE(writeBytes(out("extra.csv"), "kind,url,colour,size\nlink,https://a.example,red,2\n"));
    ASSERT_TRUE(writeBytes(out("links.csv"), "kind,url\nlink,https://a.example\n"));
    const struct {
        const char *name;
        QStringList arguments;
        int exitCode;
        const char *message;
    } cases[] = {
        {"unknown columns", {"batch", out("extra.csv"), "--out", out("o")}, 2, "\"colour\", \"size\""},
        {"missing table", {"batch", out("none.csv"), "--out", out("o")}, 2, "none.csv"},
        {"no name column", {"batch", out("links.csv"), "--out", out("o"), "--name", "title"}, 1, "title"},
        {"no kind", {"batch", out("extra.csv"), "--out", out("o"), "--kind", "fax"}, 1, "fax"},
        {"no out", {"batch", out("links.csv")}, 1, "--out"},
        {"bad jobs", {"batch", out("links.csv"), "--out", out("o"), "--jobs", "0"}, 1, "--jobs"},
        {"bad size", {"batch", out("links.csv"), "--out", out("o"), "--size", "30cm"}, 1, "30cm"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = runCli(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.constData();
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.constData();
        EXPECT_FALSE(QFileInfo::exists(out("o")));
    }
}

TEST_F(BatchCommandTest, ReplacesFilesOnlyWhenForced)
{
    ASSERT_TRUE(writeBytes(out("links.csv"), "kind,url\nlink,https://a.example\n"));
    ASSERT_TRUE(QDir().mkpath(out("o")));
    ASSERT_TRUE(writeBytes(out("o/links-1.pdf"), "keep me"));

    const auto refused = runCli({"batch", out("links.csv"), "--out", out("o"), "--format", "pdf"});
    EXPECT_EQ(refused.exitCode, 4);
    EXPECT_TRUE(refused.err.contains("links-1.pdf")) << refused.err.constData();
    EXPECT_EQ(readBytes(out("o/links-1.pdf")), "keep me");
    EXPECT_FALSE(QFileInfo::exists(out("o/report.csv")));

    const auto forced = runCli({"batch", out("links.csv"), "--out", out("o"), "--format", "pdf", "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err.constData();
    EXPECT_EQ(forced.err, "");
    EXPECT_TRUE(readBytes(out("o/links-1.pdf")).startsWith("%PDF"));
}

TEST_F(BatchCommandTest, VerifiedRowsAreWrittenOnlyWhenTheyScan)
{
    ASSERT_TRUE(writeBytes(out("links.csv"), "kind,url\nlink,https://velmora.example/\n"));
    // A logo of 0.34 at quartile correction covers more than ZBar can correct
    // on this link; 0.26 leaves enough.
    const auto styleFile = [&](double logoScale) {
        QRStyle style;
        style.correction = Correction::quartile;
        style.logoData = sampleLogoData();
        style.logoScale = logoScale;
        const QDateTime stamp(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC);
        const QString path = out(QStringLiteral("logo-%1.velmorastyle").arg(logoScale));
        EXPECT_TRUE(writeBytes(path, *encodeItem(SavedStyle(QUuid::createUuid(), QStringLiteral("Logo"), style, stamp, stamp))));
        return path;
    };
    const struct {
        double logoScale;
        int exitCode;
        QByteArray reportLine;
        bool written;
    } cases[] = {
        {0.34, 5, "1,,24,3,Q,does not read,does not scan,", false},
        {0.26, 0, "1,links-1.png,24,3,Q,reads,ok,\r\n", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.logoScale);
        const QString folder = out(QStringLiteral("v%1").arg(c.logoScale));
        const auto run = runCli({"batch", out("links.csv"), "--out", folder, "--style", styleFile(c.logoScale),
                                 "--size", "512", "--verify"});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.constData();
        const QByteArray report = readBytes(folder + "/report.csv");
        EXPECT_TRUE(report.contains("\r\n" + c.reportLine)) << report.constData();
        EXPECT_EQ(report.contains("ZBar: does not read"), !c.written) << report.constData();
        EXPECT_EQ(QFileInfo::exists(folder + "/links-1.png"), c.written);
    }
}

} // namespace
} // namespace velmora
