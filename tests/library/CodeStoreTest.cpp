/*
 * Tests CodeStore, an in-memory list of SavedCode records kept as one file per code in a folder.
 * It covers saving, duplicating, filtering, deleting and restoring, how write failures reach
 * lastError, and the one-time import of a library.json array kept beside that folder. Each test
 * gets a fresh temporary root with an empty Codes folder, and seed writes files there before a
 * store opens them. FailingWrites makes writes in the folder fail and PipeWatchdog puts a pipe
 * where a file is looked for. Many tests open a second store on the same folder to check what the
 * files hold, not only the list.
 */
#include "FailingWrites.h"
#include "LibraryTestSupport.h"

#include "library/CodeStore.h"
#include "library/ItemFiles.h"
#include "library/RecordFormat.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace velmora {
namespace {

using testing::entries;
using testing::linkCode;
using testing::readBytes;
using testing::utc;
using testing::writeBytes;

class CodeStoreTest : public ::testing::Test {
protected:
    // The store is given only this folder, yet the import tests expect it to find library.json in
    // the folder above it.
    QString codesFolder() const { return m_root.filePath(QStringLiteral("Codes")); }
    QString legacyPath() const { return m_root.filePath(QStringLiteral("library.json")); }

    // QTemporaryDir gives an empty root, so every test begins with no codes and no legacy file.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(codesFolder())); }

    /// Writes `code` into the codes folder before a store opens it.
    void seed(const SavedCode &code) { ASSERT_FALSE(writeItem(code, codesFolder())); }

    QTemporaryDir m_root;
};

// Finds the listed copy by id. ADD_FAILURE marks the test failed without stopping it, and a
// default SavedCode is returned so the caller can go on.
SavedCode storedVersionOf(const CodeStore &store, const QUuid &id)
{
    for (const SavedCode &code : store.codes()) {
        if (code.id == id)
            return code;
    }
    ADD_FAILURE() << "no stored code with that id";
    return {};
}

QStringList namesOf(const QList<SavedCode> &codes)
{
    QStringList names;
    for (const SavedCode &code : codes)
        names.append(code.name);
    return names;
}

// A new code goes to the front and gets an updatedAt later than the one it came with. An edit
// keeps its index and createdAt, moves updatedAt forward, and writes a single file per code. Each
// save emits codesChanged exactly once.
TEST_F(CodeStoreTest, SaveInsertsFirstThenReplacesInPlace)
{
    seed(linkCode(QStringLiteral("One"), QStringLiteral("one.example"), utc("2024-01-01T00:00:00Z")));
    seed(linkCode(QStringLiteral("Two"), QStringLiteral("two.example"), utc("2024-01-02T00:00:00Z")));
    CodeStore store(codesFolder());
    ASSERT_EQ(store.codes().size(), 2);
    QSignalSpy changed(&store, &CodeStore::codesChanged);

    const SavedCode fresh = linkCode(QStringLiteral("New"), QStringLiteral("new.example"), utc("2024-01-03T00:00:00Z"));
    store.save(fresh);
    ASSERT_EQ(store.codes().size(), 3);
    EXPECT_EQ(store.codes().first().id, fresh.id);
    EXPECT_GT(store.codes().first().updatedAt, fresh.updatedAt);
    EXPECT_EQ(changed.count(), 1);

    SavedCode edited = store.codes().at(2);
    const QDateTime createdAt = edited.createdAt;
    const QDateTime updatedAt = edited.updatedAt;
    edited.name = QStringLiteral("Edited");
    store.save(edited);
    EXPECT_EQ(store.codes().size(), 3);
    EXPECT_EQ(store.codes().at(2).name, QStringLiteral("Edited"));
    EXPECT_EQ(store.codes().at(2).createdAt, createdAt);
    EXPECT_GT(store.codes().at(2).updatedAt, updatedAt);
    EXPECT_EQ(changed.count(), 2);

    // The file on disk, not just the list, carries the new name.
    EXPECT_EQ(readItem<SavedCode>(edited.id, codesFolder())->name, QStringLiteral("Edited"));
    EXPECT_EQ(entries(codesFolder()).size(), 3);
    EXPECT_TRUE(store.lastError().isEmpty());
}

// The copy's name is the effective name, with surrounding whitespace trimmed, plus " copy". A
// blank name falls back to the payload summary. No numbering is added, so copying "Menu copy"
// gives "Menu copy copy". The ManualClock fixes both time stamps.
TEST_F(CodeStoreTest, DuplicateNamesTheCopyAfterTheEffectiveName)
{
    CodeStore store(codesFolder());
    testing::ManualClock clock;
    store.setClock(clock.reader());
    struct Row {
        const char *name;
        const char *expected;
    };
    const Row rows[] = {
        {"Menu", "Menu copy"},
        {"  Menu \n", "Menu copy"},
        {"Menu copy", "Menu copy copy"},
        {" \t", "menu.example copy"}, // blank: the payload's summary
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const SavedCode original = linkCode(QString::fromUtf8(row.name), QStringLiteral("menu.example"),
                                            utc("2020-01-01T00:00:00Z"));
        const SavedCode copy = store.duplicate(original);
        EXPECT_EQ(copy.name, QString::fromUtf8(row.expected));
        EXPECT_NE(copy.id, original.id);
        EXPECT_EQ(copy.createdAt, clock.now);
        EXPECT_EQ(copy.updatedAt, clock.now);
        EXPECT_EQ(copy.payload, original.payload);
        EXPECT_EQ(copy.style, original.style);
        // The copy is put at the front of the list and written to its own file.
        EXPECT_EQ(store.codes().first(), copy);
        EXPECT_TRUE(readItem<SavedCode>(copy.id, codesFolder()));
    }
}

// Sorting is newest first by the date each code was made with. Codes with equal dates stay in
// file-name order, which is id order: Lunch (…001) and Desk (…002) both at 10:00, so Lunch comes
// first. Queries are trimmed and matched case-insensitively against the name, encoded text,
// summary and kind title.
TEST_F(CodeStoreTest, FilteredMatchesEveryTextAndSortsNewestFirst)
{
    // Ids fix the file-name order, which is the list order that breaks ties.
    const auto withId = [](SavedCode code, const char *id) {
        code.id = *uuidFromText(QString::fromLatin1(id));
        return code;
    };
    seed(withId(linkCode(QStringLiteral("Lunch"), QStringLiteral(" example.org/menu "), utc("2024-01-01T10:00:00Z")),
                "00000000-0000-4000-8000-000000000001"));
    seed(withId(linkCode(QStringLiteral("Files"), QStringLiteral("ftp://files.example"), utc("2024-01-01T11:00:00Z")),
                "00000000-0000-4000-8000-000000000005"));
    SavedCode wifi = linkCode(QString(), {}, utc("2024-01-01T09:00:00Z"));
    wifi.payload.kind = PayloadKind::wifi;
    wifi.payload.wifi.ssid = QStringLiteral("Cafe");
    seed(withId(wifi, "00000000-0000-4000-8000-000000000003"));
    SavedCode phone = linkCode(QStringLiteral("Desk"), {}, utc("2024-01-01T10:00:00Z"));
    phone.payload.kind = PayloadKind::phone;
    phone.payload.phone.number = QStringLiteral(" +1 555 0100 ");
    seed(withId(phone, "00000000-0000-4000-8000-000000000002"));
    SavedCode text = linkCode(QStringLiteral("Note"), {}, utc("2024-01-01T08:00:00Z"));
    text.payload.kind = PayloadKind::text;
    text.payload.text.body = QStringLiteral("Hello\nWorld");
    seed(withId(text, "00000000-0000-4000-8000-000000000004"));

    CodeStore store(codesFolder());
    QSignalSpy changed(&store, &CodeStore::codesChanged);
    struct Row {
        const char *query;
        QStringList names;
    };
    const QStringList all{QStringLiteral("Files"), QStringLiteral("Lunch"), QStringLiteral("Desk"), QString(),
                          QStringLiteral("Note")};
    const Row rows[] = {
        {"", all},
        {"   ", all},
        {"WIFI", {QString()}},                   // its encoded text, though the name is empty
        {"cafe", {QString()}},                   // the summary of an unnamed code
        {"https://", {QStringLiteral("Lunch")}}, // a link without scheme gains one
        {"ftp:", {QStringLiteral("Files")}},
        {"tel:+1 555", {QStringLiteral("Desk")}},
        {"world", {QStringLiteral("Note")}},
        {" LUNCH\n", {QStringLiteral("Lunch")}},
        {"link", {QStringLiteral("Files"), QStringLiteral("Lunch")}}, // the kind title
        {"message", {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.query);
        EXPECT_EQ(namesOf(store.filtered(QString::fromLatin1(row.query))), row.names);
    }
    // Filtering only reads: the list and its signal are untouched.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(store.codes().size(), 5);
}

// On save, updatedAt becomes the later of the clock and the stored updatedAt. The rows run in turn
// on one record. A clock set back to 2025-05-01 keeps 2025-06-01T12:00. The same instant keeps it.
// 2025-06-02T08:00 replaces it.
TEST_F(CodeStoreTest, AnUpdateIsNeverStampedEarlierThanWhatItReplaces)
{
    const SavedCode stored = linkCode(QStringLiteral("Menu"), QStringLiteral("m.example"), utc("2025-06-01T12:00:00Z"));
    seed(stored);
    CodeStore store(codesFolder());
    testing::ManualClock clock;
    store.setClock(clock.reader());
    struct Row {
        const char *name;
        QDateTime clockReads;
        QDateTime expected;
    };
    const Row rows[] = {
        {"clock set back", utc("2025-05-01T00:00:00Z"), utc("2025-06-01T12:00:00Z")},
        {"same instant", utc("2025-06-01T12:00:00Z"), utc("2025-06-01T12:00:00Z")},
        {"clock moved on", utc("2025-06-02T08:00:00Z"), utc("2025-06-02T08:00:00Z")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        clock.now = row.clockReads;
        SavedCode edited = storedVersionOf(store, stored.id);
        edited.name += QStringLiteral("!");
        store.save(edited);
        EXPECT_EQ(storedVersionOf(store, stored.id).updatedAt, row.expected);
        // The stamp written to the file matches the one in the list.
        EXPECT_EQ(readItem<SavedCode>(stored.id, codesFolder())->updatedAt, row.expected);
    }
}

// Restore writes the record as given, with no new stamp, so the file's bytes come back identical
// to those written before the delete.
TEST_F(CodeStoreTest, RestoreWritesADeletedCodeBackUnchanged)
{
    const SavedCode menu = linkCode(QStringLiteral("Menu"), QStringLiteral("m.example"), utc("2024-01-01T00:00:00Z"));
    seed(menu);
    const QString path = QDir(codesFolder()).filePath(itemFileName(menu.id, SavedCode::fileExtension));
    const QByteArray bytes = readBytes(path);
    CodeStore store(codesFolder());
    store.deleteCode(menu.id);
    ASSERT_FALSE(QFileInfo::exists(path));

    EXPECT_TRUE(store.restore(menu));
    EXPECT_EQ(store.codes(), QList<SavedCode>{menu});
    EXPECT_EQ(readBytes(path), bytes);
}

// Deleting removes the code from the list whatever happens to the file. Deleting an absent id
// still emits codesChanged and sets no error.
TEST_F(CodeStoreTest, DeleteRemovesFromTheListEvenWhenTheFileStays)
{
    const SavedCode kept = linkCode(QStringLiteral("Kept"), QStringLiteral("k.example"), utc("2024-01-01T00:00:00Z"));
    const SavedCode gone = linkCode(QStringLiteral("Gone"), QStringLiteral("g.example"), utc("2024-01-01T00:00:00Z"));
    seed(kept);
    seed(gone);
    CodeStore store(codesFolder());
    QSignalSpy changed(&store, &CodeStore::codesChanged);

    store.deleteCode(gone.id);
    EXPECT_EQ(namesOf(store.codes()), QStringList{QStringLiteral("Kept")});
    EXPECT_EQ(entries(codesFolder()), QStringList{itemFileName(kept.id, SavedCode::fileExtension)});
    store.deleteCode(gone.id); // already gone: still a notification, no error
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(store.lastError().isEmpty());

    // A path the system refuses to unlink.
    const QString blocked = QDir(codesFolder()).filePath(itemFileName(kept.id, SavedCode::fileExtension));
    // Swapping the file for a non-empty directory makes the unlink fail. The test expects the
    // system text for EISDIR after the "Couldn't delete" prefix with the code's name in curly
    // quotes.
    ASSERT_TRUE(QFile::remove(blocked));
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/inner")));
    store.deleteCode(kept.id);
    EXPECT_TRUE(store.codes().isEmpty());
    EXPECT_EQ(store.lastError(), QStringLiteral("Couldn't delete “Kept”: ") + QString::fromLocal8Bit(std::strerror(EISDIR)));
}

// Two identical failures give a single lastErrorChanged, since the message does not change. The
// name is blank, so the message uses the effective name "menu.example". The code stays listed but
// isStored is false.
TEST_F(CodeStoreTest, AFailedSaveKeepsTheEditAndReportsOnce)
{
    CodeStore store(codesFolder());
    QSignalSpy errors(&store, &CodeStore::lastErrorChanged);
    const SavedCode blank = linkCode(QStringLiteral("   "), QStringLiteral("menu.example"), utc("2024-01-01T00:00:00Z"));
    {
        testing::FailingWrites failing(codesFolder());
        EXPECT_FALSE(store.save(blank));
        EXPECT_FALSE(store.save(blank));
    }
    ASSERT_EQ(errors.count(), 1);
    const QString prefix = QStringLiteral("Couldn't save “menu.example”: ");
    EXPECT_TRUE(store.lastError().startsWith(prefix)) << store.lastError().toStdString();
    EXPECT_GT(store.lastError().size(), prefix.size());
    EXPECT_EQ(store.codes().size(), 1);
    EXPECT_TRUE(entries(codesFolder()).isEmpty());
    EXPECT_FALSE(store.isStored(blank.id)) << "kept in the list, but not on disk";

    // A later success leaves the message as it was.
    EXPECT_TRUE(store.save(blank));
    EXPECT_TRUE(store.isStored(blank.id));
    EXPECT_EQ(errors.count(), 1);
    EXPECT_TRUE(store.lastError().startsWith(prefix));
}

TEST_F(CodeStoreTest, TheLegacyLibraryIsImportedOnce)
{
    const SavedCode first = linkCode(QStringLiteral("First"), QStringLiteral("a.example"), utc("2023-01-01T00:00:00Z"));
    const SavedCode second = linkCode(QStringLiteral("Second"), QStringLiteral("b.example"), utc("2023-02-01T00:00:00Z"));
    // toJson returns an optional, dereferenced here. The legacy file is a JSON array of these
    // objects.
    const QByteArray legacy = QJsonDocument(QJsonArray{*first.toJson(), *second.toJson()}).toJson();
    ASSERT_TRUE(writeBytes(legacyPath(), legacy));

    {
        CodeStore store(codesFolder());
        EXPECT_EQ(store.codes().size(), 2);
    }
    QStringList expected{itemFileName(first.id, SavedCode::fileExtension),
                         itemFileName(second.id, SavedCode::fileExtension)};
    expected.sort();
    // Each legacy code gets its own file, and the legacy file is renamed with ".migrated" added,
    // its bytes unchanged.
    EXPECT_EQ(entries(codesFolder()), expected);
    EXPECT_EQ(readItem<SavedCode>(first.id, codesFolder()), first);
    EXPECT_FALSE(QFileInfo::exists(legacyPath()));
    EXPECT_EQ(readBytes(legacyPath() + QStringLiteral(".migrated")), legacy);

    // A second open finds no library.json and does not import again.
    CodeStore again(codesFolder());
    EXPECT_EQ(again.codes().size(), 2);
    EXPECT_EQ(entries(codesFolder()).size(), 2);
}

// An existing ".migrated" file does not block the import. It is replaced by the new legacy bytes,
// and the code deleted afterwards stays deleted on the next open.
TEST_F(CodeStoreTest, ALegacyFileBesideAnEarlierImportIsImportedOnceToo)
{
    // An earlier import left its copy; a legacy file appears again (restored
    // from a backup, say). Once imported it must not come back at every start
    // and bring deleted codes with it.
    ASSERT_TRUE(writeBytes(legacyPath() + QStringLiteral(".migrated"), "[]"));
    const SavedCode first = linkCode(QStringLiteral("First"), QStringLiteral("a.example"), utc("2023-01-01T00:00:00Z"));
    const QByteArray legacy = QJsonDocument(QJsonArray{*first.toJson()}).toJson();
    ASSERT_TRUE(writeBytes(legacyPath(), legacy));

    {
        CodeStore store(codesFolder());
        ASSERT_EQ(store.codes().size(), 1);
        store.deleteCode(store.codes().first().id);
    }
    EXPECT_FALSE(QFileInfo::exists(legacyPath()));
    EXPECT_EQ(readBytes(legacyPath() + QStringLiteral(".migrated")), legacy);

    CodeStore again(codesFolder());
    EXPECT_TRUE(again.codes().isEmpty());
}

TEST_F(CodeStoreTest, ALegacyFileThatStaysNeverUndoesLaterEdits)
{
    const SavedCode first = linkCode(QStringLiteral("First"), QStringLiteral("a.example"), utc("2023-01-01T00:00:00Z"));
    ASSERT_TRUE(writeBytes(legacyPath(), QJsonDocument(QJsonArray{*first.toJson()}).toJson()));
    // The rename cannot happen: the name it needs is taken by a folder.
    ASSERT_TRUE(QDir().mkpath(legacyPath() + QStringLiteral(".migrated/x")));

    {
        CodeStore store(codesFolder());
        ASSERT_EQ(store.codes().size(), 1);
        SavedCode edited = store.codes().first();
        edited.name = QStringLiteral("Edited later");
        store.save(edited);
    }
    ASSERT_TRUE(QFileInfo::exists(legacyPath()));

    CodeStore again(codesFolder());
    ASSERT_EQ(again.codes().size(), 1);
    EXPECT_EQ(again.codes().first().name, QStringLiteral("Edited later"));
}

// When the codes cannot be written, the list stays empty and library.json is neither renamed nor
// changed. The next open without failing writes completes the import.
TEST_F(CodeStoreTest, ALegacyFileWhoseCodesCouldNotBeWrittenStaysForTheNextStart)
{
    const SavedCode first = linkCode(QStringLiteral("First"), QStringLiteral("a.example"), utc("2023-01-01T00:00:00Z"));
    const SavedCode second = linkCode(QStringLiteral("Second"), QStringLiteral("b.example"), utc("2023-02-01T00:00:00Z"));
    const QByteArray legacy = QJsonDocument(QJsonArray{*first.toJson(), *second.toJson()}).toJson();
    ASSERT_TRUE(writeBytes(legacyPath(), legacy));

    {
        testing::FailingWrites failing(codesFolder());
        CodeStore store(codesFolder());
        EXPECT_TRUE(store.codes().isEmpty());
    }
    EXPECT_EQ(readBytes(legacyPath()), legacy);
    EXPECT_FALSE(QFileInfo::exists(legacyPath() + QStringLiteral(".migrated")));

    CodeStore again(codesFolder());
    EXPECT_EQ(again.codes().size(), 2);
    EXPECT_FALSE(QFileInfo::exists(legacyPath()));
    EXPECT_EQ(readBytes(legacyPath() + QStringLiteral(".migrated")), legacy);
}

// First is imported, but the unreadable file for Second is neither listed nor overwritten, and
// library.json stays. Once that file is whole, the next open lists both codes and removes the
// legacy file.
TEST_F(CodeStoreTest, ALegacyCodeWhoseFileCannotBeReadKeepsTheLegacyFile)
{
    // The code's file exists but holds nothing readable (half synced, say):
    // the legacy copy is the only whole one and must stay for a later start.
    const SavedCode first = linkCode(QStringLiteral("First"), QStringLiteral("a.example"), utc("2023-01-01T00:00:00Z"));
    const SavedCode second = linkCode(QStringLiteral("Second"), QStringLiteral("b.example"), utc("2023-02-01T00:00:00Z"));
    const QByteArray legacy = QJsonDocument(QJsonArray{*first.toJson(), *second.toJson()}).toJson();
    ASSERT_TRUE(writeBytes(legacyPath(), legacy));
    const QString secondFile = QDir(codesFolder()).filePath(itemFileName(second.id, SavedCode::fileExtension));
    ASSERT_TRUE(writeBytes(secondFile, "{ half"));

    {
        CodeStore store(codesFolder());
        EXPECT_EQ(namesOf(store.codes()), QStringList{QStringLiteral("First")});
    }
    EXPECT_EQ(readBytes(legacyPath()), legacy);
    EXPECT_EQ(readBytes(secondFile), QByteArray("{ half")) << "an unreadable file is never overwritten";

    // Once the file is whole again, the next start completes the import.
    ASSERT_FALSE(writeItem(second, codesFolder()));
    CodeStore again(codesFolder());
    EXPECT_EQ(again.codes().size(), 2);
    EXPECT_FALSE(QFileInfo::exists(legacyPath()));
}

// A FIFO at the legacy path must not stall the store's constructor, and the code's own file still
// loads. The second half puts a pipe at the target of migrateItems and checks it is not blocked
// on, with the source file still in place.
TEST_F(CodeStoreTest, APipeInPlaceOfTheLegacyFileNeverBlocksTheStart)
{
    const SavedCode mine = linkCode(QStringLiteral("Mine"), QStringLiteral("m.example"), utc("2024-01-01T00:00:00Z"));
    seed(mine);
    testing::PipeWatchdog pipe(legacyPath());
    ASSERT_TRUE(pipe.made());
    CodeStore store(codesFolder());
    EXPECT_FALSE(pipe.blockedSomebody());
    EXPECT_EQ(store.codes().size(), 1);

    // The same for a pipe where a synchronised copy of that code would be.
    const QString target = m_root.filePath(QStringLiteral("Synced"));
    ASSERT_TRUE(QDir().mkpath(target));
    testing::PipeWatchdog syncedPipe(QDir(target).filePath(itemFileName(mine.id, SavedCode::fileExtension)));
    ASSERT_TRUE(syncedPipe.made());
    migrateItems<SavedCode>(codesFolder(), target);
    EXPECT_FALSE(syncedPipe.blockedSomebody());
    EXPECT_TRUE(QFileInfo::exists(QDir(codesFolder()).filePath(itemFileName(mine.id, SavedCode::fileExtension))));
}

// One object without a name makes the whole array unreadable. Nothing is imported, not even the
// valid first code, and the legacy file is left as it was.
TEST_F(CodeStoreTest, AnUndecodableLegacyFileStaysAndImportsNothing)
{
    const SavedCode first = linkCode(QStringLiteral("First"), QStringLiteral("a.example"), utc("2023-01-01T00:00:00Z"));
    QJsonObject broken = *first.toJson();
    broken.remove(QStringLiteral("name"));
    const QByteArray legacy = QJsonDocument(QJsonArray{*first.toJson(), broken}).toJson();
    ASSERT_TRUE(writeBytes(legacyPath(), legacy));

    CodeStore store(codesFolder());
    EXPECT_TRUE(store.codes().isEmpty());
    EXPECT_TRUE(entries(codesFolder()).isEmpty());
    EXPECT_EQ(readBytes(legacyPath()), legacy);
}

// All nine saves fail, yet only one lastErrorChanged is emitted. The single message starts with
// "Couldn't save “" and names every sample's effective name in curly quotes. The samples stay
// listed but none is stored.
TEST_F(CodeStoreTest, WhenSeveralSavesFailEveryOneIsNamed)
{
    // A full disk (here: no file may grow) while the nine samples are
    // saved: the one message names all nine, not only the last.
    CodeStore store(codesFolder());
    QSignalSpy errors(&store, &CodeStore::lastErrorChanged);
    {
        testing::FailingWrites failing(codesFolder());
        store.addSamples();
    }
    ASSERT_EQ(errors.count(), 1);
    ASSERT_EQ(store.codes().size(), 9);
    for (const SavedCode &sample : store.codes()) {
        EXPECT_TRUE(store.lastError().contains(u'“' + sample.effectiveName() + u'”')) << sample.name.toStdString();
        EXPECT_FALSE(store.isStored(sample.id));
    }
    EXPECT_TRUE(store.lastError().startsWith(QStringLiteral("Couldn't save “"))) << store.lastError().toStdString();
    EXPECT_TRUE(entries(codesFolder()).isEmpty());
}

// Each addSamples call adds nine codes with fresh ids at the front: 1 seeded + 9 + 9 = 19. The
// newest set comes first, so indexes 0 and 9 hold the same first sample and the seeded code ends
// up last. A fresh store reads back all 19 files.
TEST_F(CodeStoreTest, AddingSamplesTwiceGivesTwoIndependentSets)
{
    seed(linkCode(QStringLiteral("Mine"), QStringLiteral("mine.example"), utc("2024-01-01T00:00:00Z")));
    CodeStore store(codesFolder());
    store.addSamples();
    store.addSamples();
    ASSERT_EQ(store.codes().size(), 19);
    EXPECT_EQ(store.codes().last().name, QStringLiteral("Mine"));
    QSet<QUuid> ids;
    for (const SavedCode &code : store.codes())
        ids.insert(code.id);
    EXPECT_EQ(ids.size(), 19);
    EXPECT_EQ(store.codes().at(0).name, QStringLiteral("My Quillo"));
    EXPECT_EQ(store.codes().at(9).name, QStringLiteral("My Quillo"));
    EXPECT_EQ(entries(codesFolder()).size(), 19);
    EXPECT_EQ(CodeStore(codesFolder()).codes().size(), 19);
}

} // namespace
} // namespace velmora
