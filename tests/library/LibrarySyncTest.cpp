/*
 * Tests how the code and style stores move from a local folder into a synchronised one, and what
 * keeps this working across machines and processes. The SyncTest fixture points VELMORA_SYNC_DIR
 * at a fresh temporary root and clears the starter-seeding setting. Each test then builds a store
 * on a local folder, calls startSync and waits for its future. Saves from other processes go
 * through a helper program, and the stores must notice them through UbiquityMonitor.
 * ReadOnlyFolder stands for a synchronised folder that refuses entries. The last test runs the
 * helper alongside repeated loads, to check that both take the same lock despite different runtime
 * and temporary folders.
 */
#include "LibraryTestSupport.h"

#include "library/CodeStore.h"
#include "library/ItemFiles.h"
#include "library/LibraryFolders.h"
#include "library/RecordFormat.h"
#include "library/StyleStore.h"
#include "library/UbiquityMonitor.h"

#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {
namespace {

using testing::entries;
using testing::linkCode;
using testing::readBytes;
using testing::utc;
using testing::waitFor;
using testing::writeBytes;

/// Points the synchronised folder at a fresh directory for one test.
class SyncTest : public ::testing::Test {
protected:
    // Creates the local and synchronised roots, points the stores at the latter through the
    // environment, and clears the seeding flag so starters are judged afresh in each test.
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(local()));
        ASSERT_TRUE(QDir().mkpath(syncRoot()));
        qputenv("VELMORA_SYNC_DIR", QFile::encodeName(syncRoot()));
        QSettings(QStringLiteral("Velmora"), QStringLiteral("Velmora")).remove(QStringLiteral("styles.didSeedStarters"));
    }
    // Unset so that a later test does not inherit this test's synchronised folder.
    void TearDown() override { qunsetenv("VELMORA_SYNC_DIR"); }

    // The store's own folder before syncing; syncCodes, the Codes child of syncRoot, is where it
    // must end up.
    QString local() const { return m_root.filePath(QStringLiteral("local/Codes")); }
    QString syncRoot() const { return m_root.filePath(QStringLiteral("sync")); }
    QString syncCodes() const { return m_root.filePath(QStringLiteral("sync/Codes")); }

    // startSync runs in the background; its future is polled through waitFor, and a failed ASSERT
    // here returns from this helper only, not from the calling test.
    template <typename Store>
    static void syncAndWait(Store &store)
    {
        QFuture<void> done = store.startSync();
        ASSERT_TRUE(waitFor([&] { return done.isFinished(); }));
    }

    // Removed with everything under it when the fixture is destroyed.
    QTemporaryDir m_root;
};

/// Saves one code into `folder` from another process.
void writeFromAnotherProcess(const QString &folder, const QUuid &id, const QString &tag)
{
    // The helper's standard error is forwarded so its failures show in the test log; the last
    // argument asks for one save.
    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start(QStringLiteral(VELMORA_WRITER_HELPER_PATH), {folder, uuidText(id), tag, QStringLiteral("1")});
    ASSERT_TRUE(writer.waitForFinished());
    ASSERT_EQ(writer.exitCode(), 0);
}

TEST_F(SyncTest, StartSyncMovesLocalRecordsAndTheNewerCopyWins)
{
    const QDateTime older = utc("2024-01-01T00:00:00Z");
    const QDateTime newer = utc("2024-06-01T00:00:00Z");
    // Local holds three records plus a file that does not decode; the synchronised folder gets an
    // older copy of editedHere and a newer copy of editedThere under the same ids.
    const SavedCode onlyLocal = linkCode(QStringLiteral("only local"), QStringLiteral("a.example"), older);
    SavedCode editedHere = linkCode(QStringLiteral("edited here"), QStringLiteral("b.example"), newer);
    SavedCode editedThere = linkCode(QStringLiteral("stale here"), QStringLiteral("c.example"), older);
    ASSERT_FALSE(writeItem(onlyLocal, local()));
    ASSERT_FALSE(writeItem(editedHere, local()));
    ASSERT_FALSE(writeItem(editedThere, local()));
    ASSERT_TRUE(writeBytes(QDir(local()).filePath(QStringLiteral("broken.velmoracode")), "{"));
    ASSERT_TRUE(QDir().mkpath(syncCodes()));
    // Same id as editedHere but older, so the local copy must win.
    SavedCode staleThere = editedHere;
    staleThere.name = QStringLiteral("stale there");
    staleThere.updatedAt = older;
    ASSERT_FALSE(writeItem(staleThere, syncCodes()));
    SavedCode newThere = editedThere;
    newThere.name = QStringLiteral("edited there");
    newThere.updatedAt = newer;
    ASSERT_FALSE(writeItem(newThere, syncCodes()));

    CodeStore store(local());
    // The spy checks that moving into the synchronised folder announces the new directory exactly
    // once.
    QSignalSpy directoryChanged(&store, &CodeStore::directoryChanged);
    syncAndWait(store);

    EXPECT_TRUE(store.isSynced());
    EXPECT_EQ(store.directory(), syncCodes());
    EXPECT_EQ(directoryChanged.count(), 1);
    QStringList names;
    for (const SavedCode &code : store.codes())
        names.append(code.name);
    names.sort();
    // Each id keeps its newer copy: edited here beats stale there, and edited there beats stale
    // here.
    EXPECT_EQ(names, (QStringList{QStringLiteral("edited here"), QStringLiteral("edited there"), QStringLiteral("only local")}));
    // Only the undecodable file is left in the local folder; every migrated record has left it.
    EXPECT_EQ(entries(local()), QStringList{QStringLiteral("broken.velmoracode")});

    // Saves now land in the synchronised folder; a second start does nothing.
    store.save(linkCode(QStringLiteral("after"), QStringLiteral("d.example"), newer));
    // Three migrated records plus the new save.
    EXPECT_EQ(entries(syncCodes()).size(), 4);
    syncAndWait(store);
    // Still one: syncing again while already synchronised moves nothing and announces nothing.
    EXPECT_EQ(directoryChanged.count(), 1);
}

TEST_F(SyncTest, WithoutASynchronisedFolderTheStoreStaysLocal)
{
    // A root that does not exist: syncing must neither switch to it nor create it.
    qputenv("VELMORA_SYNC_DIR", QFile::encodeName(m_root.filePath(QStringLiteral("absent"))));
    CodeStore store(local());
    syncAndWait(store);
    EXPECT_FALSE(store.isSynced());
    EXPECT_EQ(store.directory(), local());
    EXPECT_FALSE(QFileInfo::exists(m_root.filePath(QStringLiteral("absent"))));
}

TEST_F(SyncTest, TheFolderSettingMayStartAtTheHomeFolder)
{
    // With the variable unset, the folder comes from the sync/folder setting instead.
    qunsetenv("VELMORA_SYNC_DIR");
    const QByteArray home = qgetenv("HOME");
    // HOME at the temporary root makes ~/sync resolve to syncRoot.
    qputenv("HOME", QFile::encodeName(m_root.path()));
    QSettings settings(QStringLiteral("Velmora"), QStringLiteral("Velmora"));
    // With or without a trailing slash, ~/sync yields the same Codes folder.
    for (const char *setting : {"~/sync", "~/sync/"}) {
        SCOPED_TRACE(setting);
        settings.setValue(QStringLiteral("sync/folder"), QString::fromUtf8(setting));
        settings.sync();
        EXPECT_EQ(syncFolder(QStringLiteral("Codes")), syncCodes());
    }
    // A tilde followed by a name is not the home shorthand here, so no folder results.
    settings.setValue(QStringLiteral("sync/folder"), QStringLiteral("~missing/sync"));
    settings.sync();
    EXPECT_FALSE(syncFolder(QStringLiteral("Codes")));
    // The setting and HOME are put back so that they do not leak into later tests.
    settings.remove(QStringLiteral("sync/folder"));
    qputenv("HOME", home);
}

TEST_F(SyncTest, ARecordWrittenElsewhereAppearsWithoutARestart)
{
    CodeStore store(local());
    syncAndWait(store);
    ASSERT_TRUE(store.isSynced());

    const QUuid id = QUuid::createUuid();
    // The store is not told about this save; it has to learn of it by watching the folder.
    writeFromAnotherProcess(syncCodes(), id, QStringLiteral("from afar"));
    const auto present = [&] {
        return std::any_of(store.codes().cbegin(), store.codes().cend(), [&](const SavedCode &c) { return c.id == id; });
    };
    EXPECT_TRUE(waitFor(present));

    // Deleting the file from outside must likewise drop the record from the store.
    QFile::remove(QDir(syncCodes()).filePath(itemFileName(id, SavedCode::fileExtension)));
    EXPECT_TRUE(waitFor([&] { return !present(); }));
}

TEST_F(SyncTest, StartersGoToTheSynchronisedFolderUnlessPresetsAreThere)
{
    StyleStore first(m_root.filePath(QStringLiteral("local/Styles")));
    syncAndWait(first);
    // The first store seeds six starter styles straight into the synchronised folder.
    first.seedStartersIfNeeded();
    EXPECT_EQ(entries(m_root.filePath(QStringLiteral("sync/Styles"))).size(), 6);

    // Another machine: fresh settings, but the synchronised folder has presets.
    QSettings(QStringLiteral("Velmora"), QStringLiteral("Velmora")).remove(QStringLiteral("styles.didSeedStarters"));
    // A different local folder and a cleared flag stand for a second machine sharing the
    // synchronised folder.
    StyleStore second(m_root.filePath(QStringLiteral("other/Styles")));
    syncAndWait(second);
    second.seedStartersIfNeeded();
    // It finds the six presets already there and adds none, so the shared folder still holds six.
    EXPECT_EQ(second.styles().size(), 6);
    EXPECT_EQ(entries(m_root.filePath(QStringLiteral("sync/Styles"))).size(), 6);
}

/// Makes `folder` refuse new entries while the object lives: no write
/// permission, and for root, who ignores permissions, the immutable flag.
class ReadOnlyFolder {
public:
    // 0555 takes write permission from everyone; setting the immutable flag succeeds only with the
    // needed capability, and m_immutable records whether it did.
    explicit ReadOnlyFolder(const QString &folder)
        : m_folder(QFile::encodeName(folder))
    {
        ::chmod(m_folder.constData(), 0555);
        const int fd = ::open(m_folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            m_immutable = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0)
            ::close(fd);
    }
    // Clears the immutable flag only if this object set it, then gives back 0755 so QTemporaryDir
    // can remove the folder.
    ~ReadOnlyFolder()
    {
        if (m_immutable) {
            const int fd = ::open(m_folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            int flags = 0;
            if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            if (fd >= 0)
                ::close(fd);
        }
        ::chmod(m_folder.constData(), 0755);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    /// False when this process can still create entries in it.
    bool works() const
    {
        // Tries to make a directory inside; success means the folder is still writable, and the
        // probe is removed at once.
        const QByteArray probe = m_folder + "/probe";
        if (::mkdir(probe.constData(), 0700) == 0) {
            ::rmdir(probe.constData());
            return false;
        }
        return true;
    }

private:
    QByteArray m_folder;
    // True only when the constructor managed to set the immutable flag.
    bool m_immutable = false;
};

TEST_F(SyncTest, AReadOnlySynchronisedFolderLeavesTheLibraryLocalAndSaysSoOnce)
{
    const SavedCode mine = linkCode(QStringLiteral("mine"), QStringLiteral("m.example"), utc("2024-01-01T00:00:00Z"));
    ASSERT_FALSE(writeItem(mine, local()));
    const QString localStyles = m_root.filePath(QStringLiteral("local/Styles"));
    ASSERT_TRUE(QDir().mkpath(localStyles));
    struct Row {
        const char *name;
        bool codesFolderExists; ///< else the root itself is read-only
    };
    // Two cases: the whole root refuses entries, so neither store can create its folder, or only
    // Codes does while a writable Styles exists.
    for (const Row row : {Row{"read-only root", false}, Row{"read-only codes folder", true}}) {
        SCOPED_TRACE(row.name);
        // A fresh root per row, so that the message is new to this process.
        QTemporaryDir rowRoot;
        const QString root = rowRoot.filePath(QStringLiteral("sync"));
        ASSERT_TRUE(QDir().mkpath(row.codesFolderExists ? root + QStringLiteral("/Codes") : root));
        if (row.codesFolderExists) {
            ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/Styles")));
        }
        qputenv("VELMORA_SYNC_DIR", QFile::encodeName(root));
        QSettings(QStringLiteral("Velmora"), QStringLiteral("Velmora")).remove(QStringLiteral("styles.didSeedStarters"));

        const ReadOnlyFolder readOnly(row.codesFolderExists ? root + QStringLiteral("/Codes") : root);
        // GTEST_SKIP returns from the test, so a setup that cannot block writes skips the
        // remaining rows too.
        if (!readOnly.works())
            GTEST_SKIP() << "cannot make a folder read-only here";
        CodeStore codes(local());
        StyleStore styles(localStyles);
        syncAndWait(codes);
        syncAndWait(styles);
        styles.seedStartersIfNeeded();

        EXPECT_FALSE(codes.isSynced());
        EXPECT_EQ(codes.directory(), local());
        ASSERT_EQ(codes.codes().size(), 1);
        EXPECT_EQ(codes.codes().first(), mine);
        // The store keeps its records locally and explains the failure in lastError.
        EXPECT_TRUE(codes.lastError().contains(QStringLiteral("synchronised folder"))) << codes.lastError().toStdString();
        // The reason is the system's for this folder, never a stale one.
        EXPECT_FALSE(codes.lastError().contains(QString::fromLocal8Bit(std::strerror(ENOENT))))
            << codes.lastError().toStdString();
        if (row.codesFolderExists) {
            // Styles could move; only the codes stay behind.
            EXPECT_TRUE(styles.isSynced());
        } else {
            EXPECT_FALSE(styles.isSynced());
            // The style store reports nothing when the same root refused both stores, so the
            // failure is shown once.
            EXPECT_TRUE(styles.lastError().isEmpty()) << "said once: " << styles.lastError().toStdString();
            // Starters are seeded into the local Styles folder because the synchronised one was
            // unavailable.
            EXPECT_EQ(entries(localStyles).size(), 6) << "the starters come, locally";
        }
        EXPECT_EQ(styles.styles().size(), 6);
        ASSERT_FALSE(writeItem(mine, local())) << "saves keep working";
    }
}

/// Runs the event loop until `monitor` has looked at its folder again and
/// gathers no further batch.
bool waitForLook(const UbiquityMonitor &monitor, const QSignalSpy &looks)
{
    // Counts looks before waiting so only a later look counts, and isSettling must also be false,
    // within a limit of 20000.
    const qsizetype before = looks.count();
    return waitFor([&] { return looks.count() > before && !monitor.isSettling(); }, 20000);
}

TEST(UbiquityMonitor, TriggersOncePerBatchOfRealChanges)
{
    QTemporaryDir folder;
    const SavedCode existing = linkCode(QStringLiteral("existing"), QStringLiteral("e.example"), utc("2024-01-01T00:00:00Z"));
    ASSERT_FALSE(writeItem(existing, folder.path()));
    const QString existingPath = folder.filePath(itemFileName(existing.id, SavedCode::fileExtension));

    int triggers = 0;
    // The monitor watches one folder for one extension; changed marks a batch and looked each
    // inspection of the folder.
    auto monitor = std::make_unique<UbiquityMonitor>(folder.path(), QStringLiteral("velmoracode"));
    QObject::connect(monitor.get(), &UbiquityMonitor::changed, [&] { ++triggers; });
    QSignalSpy looks(monitor.get(), &UbiquityMonitor::looked);
    const auto settle = [&] { ASSERT_TRUE(waitForLook(*monitor, looks)); };
    monitor->start();
    settle();
    EXPECT_EQ(triggers, 1) << "one trigger when watching starts";

    struct Step {
        const char *name;
        std::function<void()> change;
        int expected;
    };
    // Each step makes one change and gives the number of changed signals it must cause once the
    // folder settles.
    const Step steps[] = {
        {"our own save",
         [&] {
             const SavedCode mine = linkCode(QStringLiteral("mine"), {}, utc("2024-01-02T00:00:00Z"));
             ASSERT_FALSE(writeItem(mine, folder.path()));
             // noteOwnChange marks this file as the process's own save, so it raises no trigger.
             monitor->noteOwnChange(itemFileName(mine.id, SavedCode::fileExtension));
         },
         0},
        {"a file of another kind", [&] { writeBytes(folder.filePath(QStringLiteral("x.velmorastyle")), "{}"); }, 0},
        {"same bytes rewritten", [&] { writeBytes(existingPath, readBytes(existingPath)); }, 0},
        {"another process saves", [&] { writeFromAnotherProcess(folder.path(), QUuid::createUuid(), QStringLiteral("p")); }, 1},
        {"edited in place", [&] { writeBytes(existingPath, readBytes(existingPath).replace("existing", "edited!!")); }, 1},
        {"a burst of three files",
         [&] {
             // Three files written in quick succession fall into one batch and one trigger.
             for (int i = 0; i < 3; ++i)
                 writeBytes(folder.filePath(QStringLiteral("burst%1.velmoracode").arg(i)), "{}");
         },
         1},
        {"removed", [&] { QFile::remove(existingPath); }, 1},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        triggers = 0;
        step.change();
        settle();
        EXPECT_EQ(triggers, step.expected);
    }

    // A named pipe with the record extension is no record: looking at the
    // folder never waits on it.
    {
        triggers = 0;
        testing::PipeWatchdog pipe(folder.filePath(QStringLiteral("pipe.velmoracode")));
        ASSERT_TRUE(pipe.made());
        settle();
        EXPECT_FALSE(pipe.blockedSomebody());
        EXPECT_EQ(triggers, 0);
    }
    settle(); // the pipe went away

    // Once released, nothing arrives any more.
    monitor.reset();
    triggers = 0;
    writeFromAnotherProcess(folder.path(), QUuid::createUuid(), QStringLiteral("late"));
    // One pass of the event loop delivers anything already queued; with the monitor destroyed, no
    // trigger may come.
    QCoreApplication::processEvents();
    EXPECT_EQ(triggers, 0);
}

TEST(UbiquityMonitor, KeepsWatchingAFolderRemovedAndCreatedAgain)
{
    // A sync tool may replace the whole folder; records written into the new
    // one must still reach the store without a restart.
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("Codes"));
    ASSERT_TRUE(QDir().mkpath(folder));
    int triggers = 0;
    UbiquityMonitor monitor(folder, QStringLiteral("velmoracode"));
    QObject::connect(&monitor, &UbiquityMonitor::changed, [&] { ++triggers; });
    QSignalSpy looks(&monitor, &UbiquityMonitor::looked);
    const auto settle = [&] { ASSERT_TRUE(waitForLook(monitor, looks)); };
    monitor.start();
    settle();
    writeFromAnotherProcess(folder, QUuid::createUuid(), QStringLiteral("first"));
    settle();

    triggers = 0;
    ASSERT_TRUE(QDir(folder).removeRecursively());
    settle();
    EXPECT_EQ(triggers, 1) << "its records are gone";

    // Recreated at the same path; the wait accepts any count from two on, since the new directory
    // must be picked up before the new record is seen.
    ASSERT_TRUE(QDir().mkpath(folder));
    writeFromAnotherProcess(folder, QUuid::createUuid(), QStringLiteral("restored"));
    EXPECT_TRUE(waitFor([&] { return triggers >= 2 && !monitor.isSettling(); }, 20000)) << "a record in the new folder";

    triggers = 0;
    writeFromAnotherProcess(folder, QUuid::createUuid(), QStringLiteral("later"));
    // A further save gives exactly one trigger, so the recreated folder is being watched.
    settle();
    EXPECT_EQ(triggers, 1) << "the new folder is watched";
}

TEST(WriterLock, IsTheSameForProcessesWithOtherRuntimeAndTemporaryFolders)
{
    // A writer started from the desktop (a runtime folder) and loads from a
    // cron job or an ssh session (none, another temporary folder): every
    // load tidies the folder while the writer saves, and must never take a
    // save's temporary from under it. 150 saves of 64 KiB, each long enough
    // to meet a load.
    QTemporaryDir folder, runtime, writerTemp, ownTemp;
    // The writer gets its own runtime and temporary folders, while the test process below runs
    // with no runtime folder and a different temporary one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("TMPDIR"), writerTemp.path());
    QProcess writer;
    writer.setProcessEnvironment(environment);
    // 150 saves of 64 KiB each into folder, under one fresh id.
    writer.start(QStringLiteral(VELMORA_WRITER_HELPER_PATH),
                 {folder.path(), uuidText(QUuid::createUuid()), QStringLiteral("w"), QStringLiteral("150"), QStringLiteral("64")});
    ASSERT_TRUE(writer.waitForStarted());

    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedTemp = qgetenv("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(ownTemp.path()));
    int loads = 0;
    // waitForFinished(0) only polls, so loads repeat as fast as they can while the writer runs.
    while (!writer.waitForFinished(0)) {
        loadItemsReporting<SavedCode>(folder.path());
        ++loads;
    }
    // isNull tells an unset variable from an empty one, so each is restored as it was.
    savedRuntime.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", savedRuntime);
    savedTemp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", savedTemp);

    EXPECT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    EXPECT_GT(loads, 0);
    // Exactly one entry, the record itself: no save's temporary file is left behind or taken away
    // by a load.
    EXPECT_EQ(entries(folder.path()).size(), 1) << entries(folder.path()).join(u' ').toStdString();
    EXPECT_TRUE(entries(runtime.path()).isEmpty()) << "no lock files outside the library";
    EXPECT_TRUE(entries(ownTemp.path()).isEmpty());
}

} // namespace
} // namespace velmora
