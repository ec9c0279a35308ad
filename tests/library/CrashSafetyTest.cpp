/*
 * Checks that saves of one record by separate writer processes reach disk whole. A helper program
 * writes the record again and again, and the tests read the file while it writes, kill it
 * mid-save, or run two writers at once. They then decode the file and check that its name and body
 * match a single save. startWriter launches each helper, and expectWholeSave decodes and checks
 * one file.
 */
#include "LibraryTestSupport.h"

#include "library/ItemFiles.h"
#include "library/RecordFormat.h"
#include "library/SavedCode.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using testing::entries;
using testing::readBytes;

// Starts the helper with the folder, the record id, the tag, a save count and a body size in KiB
// as its arguments. The caller owns the returned process and must delete it.
QProcess *startWriter(const QString &folder, const QUuid &id, const QString &tag, int count, int bodyKiB)
{
    auto *process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QStringLiteral(VELMORA_WRITER_HELPER_PATH),
                   {folder, uuidText(id), tag, QString::number(count), QString::number(bodyKiB)});
    EXPECT_TRUE(process->waitForStarted());
    return process;
}

/// The file's record, checking it is one whole save of the writer `tag`.
void expectWholeSave(const QString &path, const QString &tag)
{
    const auto code = decodeItem<SavedCode>(readBytes(path));
    ASSERT_TRUE(code) << "torn or truncated file";
    ASSERT_TRUE(code->name.startsWith(tag + u' '));
    // The digits after "tag " pick the body letter: "killed 27" gives 27, and 27 % 26 is 1, so
    // every character must be 'b'.
    const int i = code->name.mid(tag.size() + 1).toInt();
    EXPECT_EQ(code->payload.text.body, QString(code->payload.text.body.size(), QChar(u'a' + char(i % 26))));
}

TEST(CrashSafety, AWriterKilledMidStreamLeavesAWholeFile)
{
    QTemporaryDir folder;
    const QUuid id = QUuid::createUuid();
    const QString path = QDir(folder.path()).filePath(itemFileName(id, SavedCode::fileExtension));
    const QString tag = QStringLiteral("killed");
    // The fixed seed makes the read windows of 20 to 99 ms the same on every run.
    QRandomGenerator random(42);

    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        std::unique_ptr<QProcess> writer(startWriter(folder.path(), id, tag, 0, 256));
        // Waits for the first save before reading, since an absent file would fail the check.
        ASSERT_TRUE(testing::waitFor([&] { return QFileInfo::exists(path); }));
        // Read along while it writes: every read sees one whole save.
        QElapsedTimer timer;
        timer.start();
        const int runFor = 20 + int(random.bounded(80));
        while (timer.elapsed() < runFor)
            expectWholeSave(path, tag);
        writer->kill(); // SIGKILL, at an arbitrary point of a save
        ASSERT_TRUE(writer->waitForFinished());
        EXPECT_EQ(writer->exitStatus(), QProcess::CrashExit);
        expectWholeSave(path, tag);
        EXPECT_EQ(loadItems<SavedCode>(folder.path()).size(), 1); // leftovers never load
    }
}

TEST(CrashSafety, TwoProcessesSavingOneRecordLeaveOneValidFile)
{
    QTemporaryDir folder;
    const QUuid id = QUuid::createUuid();
    std::unique_ptr<QProcess> first(startWriter(folder.path(), id, QStringLiteral("first"), 500, 4));
    std::unique_ptr<QProcess> second(startWriter(folder.path(), id, QStringLiteral("second"), 500, 4));
    for (QProcess *writer : {first.get(), second.get()}) {
        // Allows two minutes per writer for its 500 saves.
        ASSERT_TRUE(writer->waitForFinished(120000));
        EXPECT_EQ(writer->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(writer->exitCode(), 0);
    }
    const QString name = itemFileName(id, SavedCode::fileExtension);
    // Only the record is left, with no temporary file from either writer.
    EXPECT_EQ(entries(folder.path()), QStringList{name});
    const auto code = decodeItem<SavedCode>(readBytes(folder.filePath(name)));
    ASSERT_TRUE(code);
    // Whichever writer saved last, the file holds its final save, numbered 499.
    EXPECT_TRUE(code->name == QStringLiteral("first 499") || code->name == QStringLiteral("second 499"))
        << code->name.toStdString();
}

} // namespace
} // namespace velmora
