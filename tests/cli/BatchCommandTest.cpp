// velmora-cli batch run as a process over a table with every quoting case, a
// row per kind and the rows that fail: the files hold what export writes for
// the same fields, the report names each row's outcome, and nothing depends
// on the number of jobs.

#include "CliRun.h"
#include "support/FileBytes.h"

#include "library/SampleLibrary.h"
#include "library/ItemFiles.h"
#include "library/SavedStyle.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace velmora {
namespace {

using test::runCli;

// Has 12 data rows: the 8 in writtenRows and 4 that fail.
const QString fixture = QStringLiteral(VELMORA_FIXTURES_DIR "/batch/tables.csv");

using test::readBytes;
using test::writeBytes;

/// Every file of a folder with its bytes, by name.
std::map<QString, QByteArray> folderContents(const QString &path)
{
    std::map<QString, QByteArray> contents;
    const QDir dir(path);
    // Hidden files are included, so a leftover temporary shows up in any comparison.
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
        contents[name] = readBytes(dir.filePath(name));
    return contents;
}

// The rows of the fixture that make a file: the name they get and the same
// content as export's --kind and --field options.
struct WrittenRow {
    // The name the row's image gets, without extension.
    const char *file;
    // Arguments that give export the same content; the symbol it prints to standard output must
    // match the batch file byte for byte.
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
    // A path inside the test's own temporary folder, removed with the fixture.
    QString out(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(BatchCommandTest, WritesWhatExportWritesAndReportsEveryRow)
{
    const QStringList size{QStringLiteral("--size"), QStringLiteral("256")};
    const auto run = runCli(QStringList{"batch", fixture, "--out", out("png"), "--name", "name", "--jobs", "4"} + size);
    // Exit 5 means the batch ran but some rows failed; stderr then names the count and the report.
    EXPECT_EQ(run.exitCode, 5) << run.err.constData();
    EXPECT_EQ(run.err, "velmora-cli: 4 of 12 rows failed; see " + out("png/report.csv").toUtf8() + "\n");

    for (const WrittenRow &row : writtenRows) {
        SCOPED_TRACE(row.file);
        // "--output -" sends export's bytes to standard output, which runCli captures.
        const auto exported = runCli(QStringList{"export"} + row.exportInput
                                     + QStringList{"--format", "png", "--output", "-"} + size);
        ASSERT_EQ(exported.exitCode, 0) << exported.err.constData();
        EXPECT_EQ(readBytes(out("png/") + row.file + ".png"), exported.out);
    }

    const QList<QByteArray> report = readBytes(out("png/report.csv")).split('\n');
    // Report lines end in CRLF: splitting on '\n' leaves '\r' at each end and one empty piece
    // after the last, so 1 + 12 + 1.
    ASSERT_EQ(report.size(), 14); // header, 12 rows, nothing after the last CRLF
    EXPECT_EQ(report[0], "row,file,length,version,correction,scan,status,message\r");
    // Columns in order: row 1, its file, content length 36, version 3, correction M, scan not
    // checked, status ok, no message.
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
    // A run with one job must leave exactly the same files and bytes as the four-job run.
    EXPECT_EQ(folderContents(out("one")), folderContents(out("png")));
}

TEST_F(BatchCommandTest, NamesFilesByRowNumberAndTakesTheKindFromTheOptions)
{
    // No kind column and no --name: the kind comes from --kind, and files are named after the
    // table plus the row number. Row 2 is blank and fails, hence exit 5 and no guests-2.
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
    // Exit 2 marks a table that cannot be read or used; exit 1 marks options that cannot be used,
    // including a --name the table lacks or a --kind that does not exist.
    ASSERT_TRUE(writeBytes(out("extra.csv"), "kind,url,colour,size\nlink,https://a.example,red,2\n"));
    ASSERT_TRUE(writeBytes(out("links.csv"), "kind,url\nlink,https://a.example\n"));
    // What many spreadsheets write for "CSV": Windows-1252, a cell ending in é.
    ASSERT_TRUE(writeBytes(out("wifi.csv"), "kind,ssid,password\r\nwifi,Caf\xE9,motdepass\xE9\r\n"));
    // One quote left open takes every later row with it, to the end or past
    // the row limit.
    QByteArray openQuote = "kind,body\ntext,row 1\ntext,\"Best pizza in town\n";
    for (int i = 3; i <= 200; ++i)
        openQuote += "text,row " + QByteArray::number(i) + '\n';
    ASSERT_TRUE(writeBytes(out("quote.csv"), openQuote));
    ASSERT_TRUE(writeBytes(out("quote-long.csv"), openQuote + QByteArray(1024 * 1024, 'r') + "\"\ntext,last\n"));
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
        {"not UTF-8", {"batch", out("wifi.csv"), "--out", out("o")}, 2, "row 1 (line 2), column \"ssid\" is not UTF-8 text"},
        {"quote swallows rows", {"batch", out("quote.csv"), "--out", out("o")}, 2, "row 2 (line 3): the quote opened on line 3 is never closed"},
        {"quote swallows rows past the limit", {"batch", out("quote-long.csv"), "--out", out("o")}, 2, "the quote opened on line 3 runs over line breaks past 1 MiB"},
        {"endless device", {"batch", "/dev/zero", "--out", out("o")}, 2, "/dev/zero: is a device, not a table; give - to read standard input"},
        {"encoding it cannot split", {"batch", out("wifi.csv"), "--out", out("o"), "--encoding", "utf-16"}, 1, "--encoding utf-16"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = runCli(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.constData();
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.constData();
        // Every refusal comes before the output folder is made.
        EXPECT_FALSE(QFileInfo::exists(out("o")));
    }
}

TEST_F(BatchCommandTest, ReadsTablesInANamedEncodingAndFromPipes)
{
    ASSERT_TRUE(writeBytes(out("wifi.csv"), "kind,ssid,password\r\nwifi,Caf\xE9,motdepass\xE9\r\n"));
    // With windows-1252 named, the bytes that were refused as not UTF-8 decode into the same text
    // as export's UTF-8 fields.
    const auto latin = runCli({"batch", out("wifi.csv"), "--out", out("latin"), "--encoding", "windows-1252"});
    EXPECT_EQ(latin.exitCode, 0) << latin.err.constData();
    const auto exported = runCli({"export", "--kind", "wifi", "--field", QStringLiteral("ssid=Café"), "--field",
                                  QStringLiteral("password=motdepassé"), "--format", "png", "--output", "-"});
    EXPECT_EQ(readBytes(out("latin/wifi-1.png")), exported.out);

    // Standard input, by name or as "-", is read once whole: both passes
    // see the same rows.
    const QByteArray table = "kind,body\ntext,a\n";
    for (const char *name : {"/dev/stdin", "-"}) {
        SCOPED_TRACE(name);
        // piped1 for "/dev/stdin", piped0 for "-", so the two runs never share a folder.
        const QString folder = out(QStringLiteral("piped") + QString::number(name[1] == 'd'));
        // The second argument is fed to the process's standard input.
        const auto piped = runCli({"batch", name, "--out", folder, "--size", "64"}, table);
        EXPECT_EQ(piped.exitCode, 0) << piped.err.constData();
        // Either way the files are named after stdin.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"report.csv", "stdin-1.png"}));
    }
}

TEST_F(BatchCommandTest, AnEndlessPipeStopsAtTheLimit)
{
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"),
                {"-c", "yes kind,body | \"$0\" batch - --out \"$1\"", VELMORA_CLI_PATH, out("o")});
    ASSERT_TRUE(shell.waitForFinished(60000));
    EXPECT_EQ(shell.exitCode(), 2);
    // Reading stops at 64 MiB and the run fails before making the folder.
    EXPECT_TRUE(shell.readAllStandardError().contains("at most 64 MiB"));
    EXPECT_FALSE(QFileInfo::exists(out("o")));
}

TEST_F(BatchCommandTest, LongNamesAreCutByBytesAndABadRowDoesNotStopTheOthers)
{
    // 100 characters of 3 bytes each, 300 bytes. The first row keeps 79 of them: 237 bytes plus
    // ".png" makes 241. The second, with the same name, keeps 78 so that "-2.png" fits: 234 + 6 =
    // 240.
    const QString cjk(100, QChar(0x5B57));
    const QString family = QString::fromUtf16(u"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466").repeated(12);
    QString table = QStringLiteral("kind,body,name\n");
    const QStringList names{cjk, cjk, cjk.left(85), family, u'a' + QString(300, QChar(0x301)), QStringLiteral(". .x"),
                            QStringLiteral("blocked")};
    for (qsizetype i = 0; i < names.size(); ++i)
        table += QStringLiteral("text,row %1,\"%2\"\n").arg(i + 1).arg(names[i]);
    ASSERT_TRUE(writeBytes(out("t.csv"), table.toUtf8()));
    // A folder where one row's file goes: that row cannot be written.
    ASSERT_TRUE(QDir().mkpath(out("blocked/blocked.png")));

    const struct {
        const char *folder;
        int exitCode;
    } cases[] = {{"free", 0}, {"blocked", 5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder);
        const QString folder = out(QString::fromLatin1(c.folder));
        const auto run = runCli({"batch", out("t.csv"), "--out", folder, "--name", "name", "--size", "64", "--force"});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.constData();
        const QList<QByteArray> report = readBytes(folder + "/report.csv").split('\n');
        ASSERT_EQ(report.size(), names.size() + 2);
        QStringList files;
        for (qsizetype row = 1; row <= names.size(); ++row) {
            const QList<QByteArray> cells = report[row].split(',');
            ASSERT_GE(cells.size(), 7);
            // Column 6 is the status; only rows marked ok have a file name in column 1.
            if (cells[6] != "ok")
                continue;
            files << QString::fromUtf8(cells[1]);
            EXPECT_LE(cells[1].size(), 255);
            EXPECT_TRUE(QFileInfo(folder + u'/' + files.last()).isFile()) << cells[1].constData();
        }
        // Seven files when free, six when row 7 is blocked.
        EXPECT_EQ(files.size(), names.size() - (c.exitCode == 5 ? 1 : 0));
        // 255 bytes less the writer's temporary's 13, with the extension.
        EXPECT_EQ(files[0], cjk.left(79) + QStringLiteral(".png"));
        EXPECT_EQ(files[1], cjk.left(78) + QStringLiteral("-2.png"));
        // ". .x" loses its leading dots and spaces together.
        EXPECT_EQ(files[5], QStringLiteral("x.png"));
        if (c.exitCode == 5) {
            // Row 7's body "row 7" is 5 characters long and fits version 1 at M, but the write
            // failed.
            EXPECT_TRUE(report[7].startsWith("7,,5,1,M,not checked,not written,could not write blocked.png: "))
                << report[7].constData();
        }
    }
}

TEST_F(BatchCommandTest, AFileSizeLimitFailsRowsAndLeavesNoTemporaries)
{
    ASSERT_TRUE(writeBytes(out("links.csv"), "kind,url\nlink,https://a.example\nlink,https://b.example\n"));
    // ulimit -f 2: a process past it is killed by SIGXFSZ unless it ignores
    // the signal, and then its writes fail.
    QProcess process;
    // Runs in the child before the CLI starts, so only that process gets the 2048-byte file size
    // limit.
    process.setChildProcessModifier([] {
        const rlimit limit{2048, 2048};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    // A 1024-pixel PNG is larger than the 2048-byte limit, so every image write fails, while the
    // report still fits.
    process.start(QStringLiteral(VELMORA_CLI_PATH), {"batch", out("links.csv"), "--out", out("o"), "--size", "1024"});
    ASSERT_TRUE(process.waitForFinished(60000));
    // A normal exit with code 5 shows SIGXFSZ was ignored and the failed writes became row
    // failures.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 5) << process.readAllStandardError().constData();
    const QByteArray report = readBytes(out("o/report.csv"));
    EXPECT_TRUE(report.contains(",not written,could not write links-1.png: File too large\r\n"))
        << report.constData();
    // Hidden files are listed too, so this also shows each failed row's temporary was removed.
    EXPECT_EQ(QDir(out("o")).entryList(QDir::Files | QDir::Hidden), QStringList({"report.csv"}));
}

TEST_F(BatchCommandTest, ReplacesFilesOnlyWhenForced)
{
    ASSERT_TRUE(writeBytes(out("links.csv"), "kind,url\nlink,https://a.example\n"));
    ASSERT_TRUE(QDir().mkpath(out("o")));
    ASSERT_TRUE(writeBytes(out("o/links-1.pdf"), "keep me"));

    const auto refused = runCli({"batch", out("links.csv"), "--out", out("o"), "--format", "pdf"});
    // Exit 4: an existing file would be replaced. Nothing is written, not even the report.
    EXPECT_EQ(refused.exitCode, 4);
    EXPECT_TRUE(refused.err.contains("links-1.pdf")) << refused.err.constData();
    EXPECT_EQ(readBytes(out("o/links-1.pdf")), "keep me");
    EXPECT_FALSE(QFileInfo::exists(out("o/report.csv")));

    const auto forced = runCli({"batch", out("links.csv"), "--out", out("o"), "--format", "pdf", "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err.constData();
    // With --force the file is replaced without a word on stderr.
    EXPECT_EQ(forced.err, "");
    EXPECT_TRUE(readBytes(out("o/links-1.pdf")).startsWith("%PDF"));
}

TEST_F(BatchCommandTest, VerifiedRowsAreWrittenOnlyWhenTheyScan)
{
    ASSERT_TRUE(writeBytes(out("links.csv"), "kind,url\nlink,https://velmora.example/\n"));
    // A logo of 0.34 at quartile correction covers more than ZBar can correct
    // on this link; 0.26 leaves enough.
    const auto styleFile = [&](double logoScale) {
        // Quartile correction with the sample logo; only the logo's scale differs between the two
        // cases.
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
        // --verify scans each image before writing it.
        const auto run = runCli({"batch", out("links.csv"), "--out", folder, "--style", styleFile(c.logoScale),
                                 "--size", "512", "--verify"});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.constData();
        const QByteArray report = readBytes(folder + "/report.csv");
        // A row that does not read is reported as "does not scan" with no file name and no file;
        // the row that reads keeps its name and is written. Length 24, version 3 and correction Q
        // are the same either way.
        EXPECT_TRUE(report.contains("\r\n" + c.reportLine)) << report.constData();
        EXPECT_EQ(report.contains("ZBar: does not read"), !c.written) << report.constData();
        EXPECT_EQ(QFileInfo::exists(folder + "/links-1.png"), c.written);
    }
}

} // namespace
} // namespace velmora
