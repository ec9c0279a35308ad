// velmora-cli samples, starters and library run as a separate process, with
// the throw-away data home the test main sets up.

#include "CliRun.h"

#include "content/PayloadEncoding.h"
#include "content/PayloadKind.h"
#include "library/ItemFiles.h"
#include "library/RecordFormat.h"
#include "library/SavedCode.h"
#include "library/SavedStyle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::CliRun;
using test::runCli;

/// The records of `folder` keyed by name.
template <typename Record>
QMap<QString, Record> byName(const QString &folder)
{
    // A later record with the same name replaces an earlier one, so the map can be smaller than
    // the folder; the size check on nine samples catches duplicate names.
    QMap<QString, Record> records;
    for (const Record &record : loadItems<Record>(folder))
        records.insert(record.name, record);
    return records;
}

// samples must create a nested folder that does not exist yet, print nothing, and write nine
// .velmoracode files. Selected samples must then encode to the expected text.
TEST(LibraryCommands, SamplesWritesNineCodesWithTheWorkedEncodings)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("new/samples"));
    const CliRun run = runCli({QStringLiteral("samples"), folder});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_TRUE(run.out.isEmpty());
    const QStringList files = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 9);
    for (const QString &file : files)
        EXPECT_TRUE(file.endsWith(QStringLiteral(".velmoracode")));

    const auto samples = byName<SavedCode>(folder);
    ASSERT_EQ(samples.size(), 9);
    // Finds a sample's file from its id through itemFileName and runs encode on it. An unknown
    // name would look up a default record.
    const auto encode = [&](const char *name) {
        const QString path = QDir(folder).filePath(itemFileName(samples.value(QString::fromUtf8(name)).id,
                                                                SavedCode::fileExtension));
        const CliRun encoded = runCli({QStringLiteral("encode"), path});
        EXPECT_EQ(encoded.exitCode, 0) << encoded.err.constData();
        return QString::fromUtf8(encoded.out);
    };
    // The numbers are read from the records themselves, so only the tel: and SMSTO: formats are
    // fixed here.
    const QString phone = samples.value(QStringLiteral("Support line")).payload.phone.number;
    const QString sms = samples.value(QStringLiteral("Text the desk")).payload.sms.number;
    EXPECT_EQ(encode("The Studio"), QStringLiteral("geo:38.8977,-77.0365?q=38.8977,-77.0365(Northwind%20Studio)"));
    EXPECT_EQ(encode("Support line"), QStringLiteral("tel:") + phone);
    EXPECT_EQ(encode("Text the desk"), QStringLiteral("SMSTO:") + sms + QStringLiteral(":I'd like to book a slot."));
    EXPECT_TRUE(encode("Portfolio").startsWith(QStringLiteral("https://")));
    // Split on '\n' so the FN line can be found wherever it sits in the vCard.
    const QStringList card = encode("Zezora Zuzar").split(u'\n');
    EXPECT_TRUE(card.contains(QStringLiteral("FN:Zezora Zuzar")));
    EXPECT_EQ(encode("My Quillo"), samples.value(QStringLiteral("My Quillo")).payload.link.url);
}

// The starter styles must be written under six fixed ids, sorted by name, and all load back.
TEST(LibraryCommands, StartersWritesTheSixStylesUnderTheirFixedIds)
{
    QTemporaryDir folder;
    const CliRun run = runCli({QStringLiteral("starters"), folder.path()});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    QStringList expected;
    // "%02X" and "%012X" write k in two and twelve hex digits; k = 6 gives "06" in the first group
    // and 000000000006 as the last group.
    for (int k = 1; k <= 6; ++k)
        expected.append(QString::asprintf("5747E1%02X-0000-4000-8000-%012X.velmorastyle", k, k));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files, QDir::Name), expected);
    EXPECT_EQ(loadItems<SavedStyle>(folder.path()).size(), 6);
}

// Relies on the empty data home from the test main. list prints nothing at first and nine lines
// after add-samples, newest first. A second add-samples doubles the count to eighteen, so existing
// samples are added again, not skipped.
TEST(LibraryCommands, LibraryAddsSamplesAndListsNewestFirst)
{
    ASSERT_EQ(runCli({QStringLiteral("library"), QStringLiteral("list")}).out, QByteArray());
    ASSERT_EQ(runCli({QStringLiteral("library"), QStringLiteral("add-samples")}).exitCode, 0);
    const CliRun once = runCli({QStringLiteral("library"), QStringLiteral("list")});
    ASSERT_EQ(once.exitCode, 0) << once.err.constData();
    const QStringList lines = QString::fromUtf8(once.out).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 9);
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("\tlink\tMy Quillo")));
    EXPECT_TRUE(lines.at(2).endsWith(QStringLiteral("\twifi\tStudio Wi-Fi")));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("\tsms\tText the desk")));
    // The first tab-separated column is the record id, 36 characters of UUID text.
    EXPECT_EQ(lines.first().section(u'\t', 0, 0).size(), 36);

    ASSERT_EQ(runCli({QStringLiteral("library"), QStringLiteral("add-samples")}).exitCode, 0);
    const CliRun twice = runCli({QStringLiteral("library"), QStringLiteral("list")});
    EXPECT_EQ(QString::fromUtf8(twice.out).split(u'\n', Qt::SkipEmptyParts).size(), 18);
}

TEST(LibraryCommands, ListNamesEveryFileItCouldNotRead)
{
    // A synchronised folder as other machines and programs may leave it.
    QTemporaryDir sync;
    const QString codes = sync.filePath(QStringLiteral("Codes"));
    ASSERT_TRUE(QDir().mkpath(codes));
    SavedCode good;
    good.name = QStringLiteral("Good");
    // writeItem's result is empty on success, hence ASSERT_FALSE.
    ASSERT_FALSE(writeItem(good, codes));
    // Replaces the name with a Latin-1 byte, which is not valid UTF-8.
    QByteArray latin1 = *encodeItem(good);
    latin1.replace("\"Good\"", "\"G\xF6od\"");
    const QStringList unreadable{QDir(codes).filePath(QStringLiteral("latin1.velmoracode")),
                                 QDir(codes).filePath(QStringLiteral("sparse.velmoracode")),
                                 QDir(codes).filePath(QStringLiteral("zero.velmoracode"))};
    QFile file(unreadable[0]);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(latin1) == latin1.size());
    file.close();
    QFile sparse(unreadable[1]);
    // A sparse 100 GiB file takes almost no disk space but is far too large to read.
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly) && sparse.resize(100LL * 1024 * 1024 * 1024));
    sparse.close();
    // A link to /dev/zero, which never ends.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), unreadable[2]));

    // Points the CLI at this folder, then unsets the variable so later tests see the default
    // again.
    qputenv("VELMORA_SYNC_DIR", QFile::encodeName(sync.path()));
    const CliRun run = runCli({QStringLiteral("library"), QStringLiteral("list")});
    qunsetenv("VELMORA_SYNC_DIR");
    EXPECT_EQ(run.exitCode, 0);
    // Only the readable record is listed, as id, kind and name separated by tabs.
    EXPECT_EQ(run.out, (uuidText(good.id) + u'\t' + storedValue(good.payload.kind) + QStringLiteral("\tGood\n")).toUtf8());
    const QStringList lines = QString::fromUtf8(run.err).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), unreadable.size()) << run.err.toStdString();
    // One error line per unreadable file, expected in the order of `unreadable`, which is also the
    // files' name order.
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].startsWith(QStringLiteral("velmora-cli: could not read ") + unreadable[i] + u':'))
            << lines[i].toStdString();
}

// Usage errors must exit 1. A write target that is a regular file, or a path below one, must exit
// 4. Either way there is exactly one prefixed line on stderr.
TEST(LibraryCommands, UsageAndWriteErrorsHaveTheirExitCodes)
{
    QTemporaryDir root;
    const QString aFile = root.filePath(QStringLiteral("file"));
    QFile file(aFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    struct Row {
        QStringList arguments;
        int exitCode;
    };
    const Row rows[] = {
        {{QStringLiteral("samples")}, 1},
        {{QStringLiteral("samples"), QString()}, 1},
        {{QStringLiteral("starters"), root.path(), QStringLiteral("extra")}, 1},
        {{QStringLiteral("library")}, 1},
        {{QStringLiteral("library"), QStringLiteral("clear")}, 1},
        {{QStringLiteral("samples"), aFile}, 4},
        {{QStringLiteral("samples"), aFile + QStringLiteral("/below")}, 4},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.arguments.join(u' ').toStdString());
        const CliRun run = runCli(row.arguments);
        EXPECT_EQ(run.exitCode, row.exitCode);
        EXPECT_TRUE(run.err.startsWith("velmora-cli: ")) << run.err.constData();
        EXPECT_EQ(run.err.count('\n'), 1);
    }
}

} // namespace
} // namespace velmora
