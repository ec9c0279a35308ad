// A store that reads its folder on a worker thread: what the user does before
// the read is in must survive it.
//
// Nothing here runs the event loop between opening the store and the edits,
// so the read's result, which is applied on the main thread, always comes
// after them. Where it matters, the reader thread is first let finish its
// read (or is held once it has read), so the result is sure to hold the
// files as they were before the edits.

#include "LibraryTestSupport.h"

#include "library/BackgroundRead.h"
#include "library/CodeStore.h"
#include "library/ItemFiles.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using testing::linkCode;
using testing::utc;
using testing::waitFor;

QStringList namesOf(const QList<SavedCode> &codes)
{
    QStringList names;
    for (const SavedCode &code : codes)
        names.append(code.name);
    return names;
}

/// Holds every background read open once it has read its folder, until
/// released: what the folder holds then is not in that read.
class ReadHold {
public:
    ReadHold()
    {
        setBackgroundReadHold([this] {
            m_held.release();
            m_go.acquire();
        });
    }
    ~ReadHold()
    {
        setBackgroundReadHold({});
        m_go.release(1000);
        libraryReaderPool()->waitForDone();
    }
    ReadHold(const ReadHold &) = delete;
    ReadHold &operator=(const ReadHold &) = delete;

    /// True once a read is held, within 5 s.
    bool waitUntilHeld() { return m_held.tryAcquire(1, 5000); }
    /// Lets the held read, and every later one, go on.
    void releaseAll()
    {
        setBackgroundReadHold({});
        m_go.release(1000);
    }

private:
    QSemaphore m_held;
    QSemaphore m_go;
};

class BackgroundLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // File-name order is id order: A, B, C.
        for (int i = 1; i <= 3; ++i) {
            SavedCode code = linkCode(QString(QChar(u'A' + i - 1)), QStringLiteral("x.example"), utc("2024-01-01T00:00:00Z"));
            code.id = QUuid(QStringLiteral("00000000-0000-4000-8000-00000000000%1").arg(i));
            ASSERT_FALSE(writeItem(code, folder()));
            m_seeded.append(code);
        }
    }
    QString folder() const { return m_folder.path(); }
    static bool loaded(const CodeStore &store)
    {
        return waitFor([&] { return store.isLoaded(); });
    }

    QTemporaryDir m_folder;
    QList<SavedCode> m_seeded;
};

TEST_F(BackgroundLoadTest, FillsInTheSameListAsALoadOnTheSpot)
{
    CodeStore store(folder(), nullptr, Loading::inBackground);
    QSignalSpy loadedSignal(&store, &CodeStore::loaded);
    EXPECT_FALSE(store.isLoaded());
    EXPECT_TRUE(store.codes().isEmpty());
    ASSERT_TRUE(loaded(store));
    EXPECT_EQ(loadedSignal.count(), 1);
    EXPECT_EQ(store.codes(), CodeStore(folder()).codes());
    EXPECT_EQ(namesOf(store.filtered(QStringLiteral("b"))), QStringList{QStringLiteral("B")});
}

TEST_F(BackgroundLoadTest, ALargeLibraryLoadsWhole)
{
    for (qsizetype i = m_seeded.size(); i <= parallelLoadThreshold; ++i)
        ASSERT_FALSE(writeItem(linkCode(QString::number(i), QStringLiteral("x.example"), utc("2024-01-01T00:00:00Z")), folder()));
    CodeStore store(folder(), nullptr, Loading::inBackground);
    ASSERT_TRUE(loaded(store));
    EXPECT_EQ(store.codes().size(), parallelLoadThreshold + 1);
}

TEST_F(BackgroundLoadTest, SavesAndDeletesBeforeTheListIsInAreKept)
{
    CodeStore store(folder(), nullptr, Loading::inBackground);
    libraryReaderPool()->waitForDone(); // read, not yet applied
    SavedCode edited = m_seeded[1];
    edited.name = QStringLiteral("B edited");
    ASSERT_TRUE(store.save(edited));
    ASSERT_TRUE(store.save(linkCode(QStringLiteral("New"), QStringLiteral("n.example"), utc("2024-02-01T00:00:00Z"))));
    store.deleteCode(m_seeded[2].id);
    // Deleted and put back, as undo does: it stays.
    store.deleteCode(m_seeded[0].id);
    ASSERT_TRUE(store.restore(m_seeded[0]));
    ASSERT_TRUE(loaded(store));

    // As if the read had come first: the saved B in place, New in front,
    // C gone, and A, put back last, in front of all.
    const QStringList expected{QStringLiteral("A"), QStringLiteral("New"), QStringLiteral("B edited")};
    EXPECT_EQ(namesOf(store.codes()), expected);
    for (const SavedCode &code : store.codes())
        EXPECT_TRUE(store.isStored(code.id));
    // The folder says the same: nothing lost, nothing back from the dead.
    QStringList onDisk = namesOf(loadItems<SavedCode>(folder()));
    onDisk.sort();
    QStringList sorted = expected;
    sorted.sort();
    EXPECT_EQ(onDisk, sorted);
}

TEST_F(BackgroundLoadTest, AChangeReportedDuringTheReadIsReadAgain)
{
    ReadHold hold;
    CodeStore store(folder(), nullptr, Loading::inBackground);
    qsizetype firstRead = -1;
    QObject::connect(&store, &CodeStore::loaded, &store, [&] { firstRead = store.codes().size(); });
    ASSERT_TRUE(hold.waitUntilHeld()); // the first read has read A, B and C
    // Another machine adds a record and the folder monitor reports it while
    // the first read is under way.
    ASSERT_FALSE(writeItem(linkCode(QStringLiteral("From elsewhere"), QStringLiteral("e.example"), utc("2024-02-01T00:00:00Z")), folder()));
    store.reload();
    hold.releaseAll();
    ASSERT_TRUE(loaded(store));
    EXPECT_EQ(firstRead, 3) << "the first read began before the new file";
    EXPECT_TRUE(waitFor([&] { return store.isLoaded() && store.codes().size() == 4; }));
    EXPECT_TRUE(namesOf(store.codes()).contains(QStringLiteral("From elsewhere")));
}

} // namespace
} // namespace velmora
