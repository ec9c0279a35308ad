// Record folders as a sync tool, another program or an unlucky user may leave
// them: links to pipes and devices, huge and sparse files, broken text, dead
// writers' leftovers. Nothing there may block, fill memory, crash or go
// unmentioned, and saving keeps files whole and plain.

#include "LibraryTestSupport.h"

#include "library/CodeStore.h"
#include "library/ItemFiles.h"
#include "library/RecordFormat.h"
#include "library/UbiquityMonitor.h"

#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {
namespace {

using testing::entries;
using testing::linkCode;
using testing::utc;
using testing::waitFor;
using testing::writeBytes;

bool makeSparse(const QString &path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && ::ftruncate(file.handle(), size) == 0;
}

bool makeLink(const QString &target, const QString &link)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

/// A records folder with one good record, a link to it, and one of each kind
/// of entry that is named like a record but is none. The named pipe sits
/// outside the folder, reached through a link; a watchdog frees whoever
/// blocks on it.
class HostileFolder {
public:
    HostileFolder()
        : m_pipe(m_root.filePath(QStringLiteral("pipe")))
    {
        EXPECT_TRUE(QDir().mkpath(folder()));
        EXPECT_TRUE(m_pipe.made());
        EXPECT_FALSE(writeItem(good, folder()));
        const QString goodPath = QDir(folder()).filePath(itemFileName(good.id, SavedCode::fileExtension));
        EXPECT_TRUE(makeLink(goodPath, path("linked")));
        EXPECT_TRUE(makeLink(m_root.filePath(QStringLiteral("pipe")), path("pipe-link")));
        EXPECT_TRUE(makeLink(QStringLiteral("/dev/zero"), path("zero-link")));
        EXPECT_TRUE(makeLink(m_root.filePath(QStringLiteral("gone")), path("dangling")));
        EXPECT_TRUE(makeSparse(path("sparse-100g"), 100LL * 1024 * 1024 * 1024));
        EXPECT_TRUE(makeSparse(path("just-over"), maxRecordFileBytes + 1));
        QByteArray latin1 = *encodeItem(linkCode(QStringLiteral("Caf?"), {}, utc("2024-01-01T00:00:00Z")));
        latin1.replace("Caf?", "Caf\xE9"); // ISO 8859-1, not UTF-8
        EXPECT_TRUE(writeBytes(path("latin1"), latin1));
        // A record whose file name is not UTF-8 (copied from an old system):
        // its name decodes to one it cannot be opened by.
        const QByteArray undecodable = QFile::encodeName(folder()) + "/caf\xE9.velmoracode";
        const int fd = ::open(undecodable.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::write(fd, "{}", 2), 2);
        ::close(fd);
        // Folders named like records, and links to them, are not records at
        // all: they are passed over without a word.
        EXPECT_TRUE(QDir().mkpath(path("folder")));
        EXPECT_TRUE(makeLink(m_root.path(), path("folder-link")));
    }

    QString folder() const { return m_root.filePath(QStringLiteral("Codes")); }
    QString path(const char *stem) const
    {
        return QDir(folder()).filePath(QLatin1String(stem) + QStringLiteral(".velmoracode"));
    }
    bool somebodyBlocked() const { return m_pipe.blockedSomebody(); }

    /// Why each unreadable entry is skipped, by file stem, in the words of
    /// the reason or a part of it; empty means "any reason".
    static QMap<QString, QString> expectedReasons()
    {
        return {
            {QStringLiteral("pipe-link"), QStringLiteral("is not a regular file")},
            {QStringLiteral("zero-link"), QStringLiteral("is not a regular file")},
            {QStringLiteral("dangling"), QStringLiteral("No such file or directory")},
            {QStringLiteral("sparse-100g"), QStringLiteral("is larger than 32 MiB")},
            {QStringLiteral("just-over"), QStringLiteral("is larger than 32 MiB")},
            {QStringLiteral("latin1"), QString()},
            {QStringLiteral("caf\uFFFD"), QStringLiteral("not valid UTF-8")},
        };
    }

    const SavedCode good = linkCode(QStringLiteral("Good"), QStringLiteral("good.example"), utc("2024-01-01T00:00:00Z"));

private:
    QTemporaryDir m_root;
    testing::PipeWatchdog m_pipe;
};

QMap<QString, QString> reasonsByStem(const QList<UnreadableFile> &files)
{
    QMap<QString, QString> reasons;
    for (const UnreadableFile &file : files)
        reasons.insert(QFileInfo(file.path).completeBaseName(), file.reason);
    return reasons;
}

void expectReasons(const QMap<QString, QString> &actual)
{
    const QMap<QString, QString> expected = HostileFolder::expectedReasons();
    EXPECT_EQ(actual.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_FALSE(actual.value(it.key()).isEmpty());
        EXPECT_TRUE(actual.value(it.key()).contains(it.value())) << actual.value(it.key()).toStdString();
    }
}

TEST(HostileFiles, LoadingReadsOnlyRegularFilesWithinTheLimitAndNamesTheRest)
{
    HostileFolder hostile;
    const LoadedItems<SavedCode> loaded = loadItemsReporting<SavedCode>(hostile.folder());
    EXPECT_FALSE(hostile.somebodyBlocked());
    ASSERT_EQ(loaded.items.size(), 2) << "the record and the link to it";
    EXPECT_EQ(loaded.items.at(0), hostile.good);
    EXPECT_EQ(loaded.items.at(1), hostile.good);
    expectReasons(reasonsByStem(loaded.unreadable));

    // The store says the same, and the folder starts like any other.
    CodeStore store(hostile.folder());
    EXPECT_FALSE(hostile.somebodyBlocked());
    EXPECT_EQ(store.codes().size(), 2);
    expectReasons(reasonsByStem(store.unreadableFiles()));
}

TEST(HostileFiles, AFileAtTheLimitIsStillRead)
{
    // The limit turns away what is larger, not a record that is merely big:
    // a long text body padded to exactly the limit reads back.
    QTemporaryDir folder;
    SavedCode code = linkCode(QStringLiteral("Big"), {}, utc("2024-01-01T00:00:00Z"));
    code.payload.kind = PayloadKind::text;
    const qsizetype overhead = encodeItem(code)->size();
    code.payload.text.body = QString(maxRecordFileBytes - overhead, u'x');
    const QByteArray bytes = *encodeItem(code);
    ASSERT_EQ(bytes.size(), maxRecordFileBytes);
    const QString path = folder.filePath(QStringLiteral("big.velmoracode"));
    ASSERT_TRUE(writeBytes(path, bytes));
    QString why;
    const auto read = readRecordFile(path, &why);
    ASSERT_TRUE(read) << why.toStdString();
    EXPECT_EQ(read->size(), maxRecordFileBytes);
}

TEST(HostileFiles, TheMonitorNeverBlocksOrReadsWhatLoadingWouldNot)
{
    HostileFolder hostile;
    int triggers = 0;
    UbiquityMonitor monitor(hostile.folder(), QStringLiteral("velmoracode"));
    QObject::connect(&monitor, &UbiquityMonitor::changed, [&] { ++triggers; });
    monitor.start();
    ASSERT_TRUE(waitFor([&] { return triggers == 1; }));
    EXPECT_FALSE(hostile.somebodyBlocked());

    // A real change among them still arrives, once.
    triggers = 0;
    SavedCode later = linkCode(QStringLiteral("Later"), QStringLiteral("later.example"), utc("2024-02-01T00:00:00Z"));
    ASSERT_TRUE(writeBytes(hostile.path("later"), *encodeItem(later)));
    EXPECT_TRUE(waitFor([&] { return triggers == 1; }));
    EXPECT_FALSE(hostile.somebodyBlocked());
}

TEST(HostileFiles, LoadingRemovesTheTemporariesOfDeadWritersOnly)
{
    QTemporaryDir folder;
    const SavedCode code = linkCode(QStringLiteral("Kept"), QStringLiteral("k.example"), utc("2024-01-01T00:00:00Z"));
    ASSERT_FALSE(writeItem(code, folder.path()));
    const QString name = itemFileName(code.id, SavedCode::fileExtension);
    const QStringList leftovers{u'.' + name + QStringLiteral(".1x3kq9.tmp"), u'.' + name + QStringLiteral(".z.tmp")};
    const QStringList others{QStringLiteral(".notes.tmp"), u'.' + name + QStringLiteral(".backup"),
                             name + QStringLiteral(".1x3kq9.tmp"), QStringLiteral(".a.velmorastyle.1x3kq9.tmp")};
    for (const QString &file : leftovers + others)
        ASSERT_TRUE(writeBytes(folder.filePath(file), "{ half a sa"));

    // A read told to stop (the window closing) ends at once, listing included.
    const std::atomic_bool stopped{true};
    const LoadedItems<SavedCode> none = loadItemsReporting<SavedCode>(folder.path(), &stopped);
    EXPECT_TRUE(none.items.isEmpty());
    EXPECT_TRUE(none.unreadable.isEmpty());
    EXPECT_EQ(entries(folder.path()).size(), leftovers.size() + others.size() + 1);

    EXPECT_EQ(loadItems<SavedCode>(folder.path()).size(), 1);
    QStringList expected = others;
    expected.append(name);
    expected.sort();
    EXPECT_EQ(entries(folder.path()), expected);
}

TEST(HostileFiles, SavingManyRecordsLeavesNoLockFiles)
{
    // The writers lock the folder itself: nothing piles up in the runtime
    // folder or beside the records.
    QTemporaryDir runtime;
    QTemporaryDir folder;
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    for (int i = 0; i < 20; ++i)
        ASSERT_FALSE(writeItem(linkCode(QString::number(i), {}, utc("2024-01-01T00:00:00Z")), folder.path()));
    savedRuntime.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", savedRuntime);
    EXPECT_TRUE(entries(runtime.path()).isEmpty());
    EXPECT_EQ(entries(folder.path()).size(), 20);
}

TEST(HostileFiles, SavedRecordsArePlainFilesWhateverTheyReplace)
{
    QTemporaryDir folder;
    // Records are the user's alone whatever the umask.
    const mode_t plain = 0600;
    const auto modeOf = [](const QString &path) {
        struct stat info {};
        ::lstat(QFile::encodeName(path).constData(), &info);
        return info.st_mode;
    };

    SavedCode code = linkCode(QStringLiteral("Fresh"), {}, utc("2024-01-01T00:00:00Z"));
    const QString path = QDir(folder.path()).filePath(itemFileName(code.id, SavedCode::fileExtension));
    ASSERT_FALSE(writeItem(code, folder.path()));
    EXPECT_EQ(modeOf(path) & 07777, plain) << "a new record";

    // A record that is a link to a set-user-id program becomes a plain file;
    // the program is left alone.
    const QString program = folder.filePath(QStringLiteral("program"));
    ASSERT_TRUE(writeBytes(program, "#!/bin/sh\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(program).constData(), 04755), 0);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(makeLink(program, path));
    ASSERT_FALSE(writeItem(code, folder.path()));
    EXPECT_TRUE(S_ISREG(modeOf(path)));
    EXPECT_EQ(modeOf(path) & 07777, plain);
    EXPECT_EQ(modeOf(program) & 07777, 04755u);

    // A record the user gave special bits keeps its permissions without them.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 06600), 0);
    ASSERT_FALSE(writeItem(code, folder.path()));
    EXPECT_EQ(modeOf(path) & 07777, 0600u);
}

TEST(HostileFiles, RecordsAndTheirFolderBecomePrivateOnTheNextWrite)
{
    // A library written before records were private: a 0755 folder of 0644
    // files that every local user could read, Wi-Fi passwords included. A
    // record keeps its mode only when that is more private.
    struct Case {
        const char *name;
        mode_t before;
        mode_t after;
    };
    const Case cases[] = {
        {"readable by all", 0644, 0600},
        {"readable by the group", 0640, 0600},
        {"open to all", 0666, 0600},
        {"already private", 0600, 0600},
        {"read-only for the user", 0400, 0400},
    };
    const mode_t mask = ::umask(0); // the most open umask: a record is still private
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        QTemporaryDir folder;
        ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
        SavedCode code = linkCode(QStringLiteral("Wi-Fi"), {}, utc("2024-01-01T00:00:00Z"));
        const QString path = QDir(folder.path()).filePath(itemFileName(code.id, SavedCode::fileExtension));
        ASSERT_TRUE(writeBytes(path, "{}"));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), row.before), 0);
        EXPECT_FALSE(writeItem(code, folder.path()));
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, row.after);
        ASSERT_EQ(::stat(QFile::encodeName(folder.path()).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u) << "the folder is closed to others";
        // A new record in it is private from the start.
        const SavedCode fresh = linkCode(QStringLiteral("New"), {}, utc("2024-01-01T00:00:00Z"));
        ASSERT_FALSE(writeItem(fresh, folder.path()));
        ASSERT_EQ(::stat(QFile::encodeName(QDir(folder.path()).filePath(itemFileName(fresh.id, SavedCode::fileExtension))).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u);
    }
    ::umask(mask);
}

} // namespace
} // namespace velmora
