/*
 * Exercises StyleStore over a temporary Styles folder. It covers one-time seeding of the six
 * starters guarded by a settings flag, name suggestion, saving by name as update-or-create,
 * renaming, stamps that never go back in time, and error reporting on failed writes. The fixture
 * clears the seeded flag before each test so seeding state cannot pass from one test to the next.
 * preset writes a file directly, so a store built afterwards finds it when it loads. Where stamps
 * must be exact, a ManualClock is injected with setClock.
 */
#include "FailingWrites.h"
#include "LibraryTestSupport.h"

#include "library/ItemFiles.h"
#include "library/RecordFormat.h"
#include "library/StyleStore.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace velmora {
namespace {

using testing::entries;
using testing::utc;

class StyleStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(folder()));
        // The flag lives in the application's settings rather than the temporary folder, so it
        // must be removed before every test.
        settings().remove(QString::fromLatin1(StyleStore::seededKey));
    }
    QString folder() const { return m_root.filePath(QStringLiteral("Styles")); }
    static QSettings settings() { return QSettings(QStringLiteral("Velmora"), QStringLiteral("Velmora")); }

    SavedStyle preset(const QString &name)
    {
        SavedStyle style;
        style.name = name;
        // EXPECT rather than ASSERT, since gtest's ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_FALSE(writeItem(style, folder()));
        return style;
    }

    QTemporaryDir m_root;
};

TEST_F(StyleStoreTest, StartersAreSeededOncePerInstallation)
{
    StyleStore store(folder());
    store.seedStartersIfNeeded();
    ASSERT_EQ(store.styles().size(), 6);
    EXPECT_TRUE(settings().value(QStringLiteral("styles.didSeedStarters")).toBool());

    QList<SavedStyle> newestFirst = store.styles();
    // A stable newest-first sort must yield the starters in the listed order, each with its fixed
    // id. For k = 0 the expected id is 5747E101-0000-4000-8000-000000000001.
    std::stable_sort(newestFirst.begin(), newestFirst.end(),
                     [](const SavedStyle &a, const SavedStyle &b) { return a.updatedAt > b.updatedAt; });
    const char *names[] = {"Classic", "Midnight", "Aqua", "Neon", "Sunset", "Ink"};
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(names[k]);
        EXPECT_EQ(newestFirst.at(k).name, QString::fromLatin1(names[k]));
        EXPECT_EQ(uuidText(newestFirst.at(k).id), QString::asprintf("5747E1%02X-0000-4000-8000-%012X", k + 1, k + 1));
        // Each starter's file must match the in-memory record once sub-seconds are dropped.
        EXPECT_EQ(readItem<SavedStyle>(newestFirst.at(k).id, folder()), testing::asStored(newestFirst.at(k)));
    }
    EXPECT_EQ(newestFirst.first().style, QRStyle());              // Classic is the default style
    EXPECT_EQ(newestFirst.last().style.eyeShape, EyeShape::leaf); // Ink comes last

    // Deleting them all and starting again brings none back.
    for (const SavedStyle &style : newestFirst)
        store.deleteStyle(style.id);
    StyleStore again(folder());
    again.seedStartersIfNeeded();
    EXPECT_TRUE(again.styles().isEmpty());
    EXPECT_TRUE(entries(folder()).isEmpty());
}

TEST_F(StyleStoreTest, ExistingPresetsGetNoStartersButSetTheFlag)
{
    // A folder that already holds one preset gets no starters, yet the flag is still set, so
    // starters never appear later either.
    preset(QStringLiteral("Brand"));
    StyleStore store(folder());
    store.seedStartersIfNeeded();
    EXPECT_EQ(store.styles().size(), 1);
    EXPECT_TRUE(settings().value(QStringLiteral("styles.didSeedStarters")).toBool());
}

TEST_F(StyleStoreTest, SuggestedNameSkipsNamesInUse)
{
    struct Row {
        const char *name;
        QStringList presets;
        const char *expected;
    };
    // Numbering starts at one more than the preset count and moves up past names in use. {Style 1,
    // Style 4, Dots} starts at 4, finds it taken and gives Style 5. Trimmed names count, and case
    // must match.
    const Row rows[] = {
        {"empty", {}, "Style 1"},
        {"two taken", {QStringLiteral("Style 1"), QStringLiteral("Style 2")}, "Style 3"},
        {"count starts past a gap", {QStringLiteral("Style 1"), QStringLiteral("Style 4"), QStringLiteral("Dots")}, "Style 5"},
        {"exact case only", {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("style 4")}, "Style 4"},
        {"effective names count", {QStringLiteral(" Style 2 ")}, "Style 3"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir rowFolder;
        for (const QString &name : row.presets) {
            SavedStyle style;
            style.name = name;
            ASSERT_FALSE(writeItem(style, rowFolder.path()));
        }
        EXPECT_EQ(StyleStore(rowFolder.path()).suggestedName(), QString::fromLatin1(row.expected));
    }
}

TEST_F(StyleStoreTest, SavingUnderAnExistingNameUpdatesThatPreset)
{
    preset(QStringLiteral("Other"));
    StyleStore store(folder());
    testing::ManualClock clock;
    store.setClock(clock.reader());
    QSignalSpy changed(&store, &StyleStore::stylesChanged);

    QRStyle first;
    first.moduleShape = ModuleShape::dot;
    // Surrounding whitespace is trimmed, so the new preset is named "Brand" and goes first in the
    // list.
    store.saveStyle(QStringLiteral("  Brand \n"), first);
    ASSERT_EQ(store.styles().size(), 2);
    const SavedStyle created = store.styles().first();
    EXPECT_EQ(created.name, QStringLiteral("Brand"));
    EXPECT_EQ(created.createdAt, clock.now);
    EXPECT_EQ(created.updatedAt, clock.now);

    // The clock advances by one millisecond so the updated stamp is distinguishable from the
    // first.
    clock.advance(1);
    QRStyle second;
    second.eyeShape = EyeShape::leaf;
    // "brand" matches "Brand" regardless of case, so the existing preset is updated: its id, name
    // and createdAt stay, while its style and updatedAt change.
    store.saveStyle(QStringLiteral("brand"), second);
    ASSERT_EQ(store.styles().size(), 2);
    const SavedStyle updated = store.styles().first();
    EXPECT_EQ(updated.id, created.id);
    EXPECT_EQ(updated.name, QStringLiteral("Brand"));
    EXPECT_EQ(updated.style, second);
    EXPECT_EQ(updated.createdAt, created.createdAt);
    EXPECT_EQ(updated.updatedAt, clock.now);
    EXPECT_EQ(readItem<SavedStyle>(updated.id, folder())->style, second);
    // Exactly one stylesChanged per save.
    EXPECT_EQ(changed.count(), 2);

    // Empty names never match: each save makes a new "Untitled style".
    store.saveStyle(QString(), first);
    store.saveStyle(QStringLiteral("  "), first);
    ASSERT_EQ(store.styles().size(), 4);
    EXPECT_EQ(store.styles().at(0).effectiveName(), QStringLiteral("Untitled style"));
    EXPECT_EQ(store.styles().at(1).effectiveName(), QStringLiteral("Untitled style"));
    EXPECT_NE(store.styles().at(0).id, store.styles().at(1).id);

    // ... but the fallback name, in any case, finds the first unnamed one.
    store.saveStyle(QStringLiteral("untitled STYLE"), second);
    EXPECT_EQ(store.styles().size(), 4);
    EXPECT_EQ(store.styles().at(0).style, second);
    EXPECT_EQ(store.styles().at(0).name, QString());
    EXPECT_EQ(entries(folder()).size(), 4);
}

TEST_F(StyleStoreTest, RenameSetsTheNameAsGivenAndIgnoresUnknownIds)
{
    const SavedStyle existing = preset(QStringLiteral("Dots"));
    StyleStore store(folder());
    testing::ManualClock clock;
    clock.now = existing.updatedAt.addSecs(60);
    store.setClock(clock.reader());
    QSignalSpy changed(&store, &StyleStore::stylesChanged);

    // An unknown id neither signals nor touches the existing file.
    store.rename(QUuid::createUuid(), QStringLiteral("Nobody"));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(readItem<SavedStyle>(existing.id, folder()), testing::asStored(existing));

    store.rename(existing.id, QStringLiteral("Round dots"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(store.styles().first().name, QStringLiteral("Round dots"));
    EXPECT_EQ(store.styles().first().updatedAt, clock.now);
    // The rename is written through, so the file matches the in-memory record minus sub-seconds.
    EXPECT_EQ(readItem<SavedStyle>(existing.id, folder()), testing::asStored(store.styles().first()));
}

TEST_F(StyleStoreTest, AnEditIsNeverStampedEarlierThanWhatItReplaces)
{
    // A clock set back (by hand, or by a time sync) after the last edit.
    const SavedStyle existing = testing::asStored(preset(QStringLiteral("Brand")));
    StyleStore store(folder());
    testing::ManualClock clock;
    // A clock one hour behind the last edit: both the save and the rename keep the previous
    // updatedAt instead of going back.
    clock.now = existing.updatedAt.addSecs(-3600);
    store.setClock(clock.reader());

    store.saveStyle(QStringLiteral("Brand"), QRStyle());
    EXPECT_EQ(store.styles().first().updatedAt, existing.updatedAt);
    store.rename(existing.id, QStringLiteral("Brand 2"));
    EXPECT_EQ(store.styles().first().updatedAt, existing.updatedAt);

    // Once the clock is ahead again (5 s past), its time is used.
    clock.now = existing.updatedAt.addSecs(5);
    store.rename(existing.id, QStringLiteral("Brand 3"));
    EXPECT_EQ(store.styles().first().updatedAt, clock.now);
}

TEST_F(StyleStoreTest, FailedWritesNameThePresetInTheMessage)
{
    StyleStore store(folder());
    QSignalSpy errors(&store, &StyleStore::lastErrorChanged);
    {
        // Writes into the folder fail only while this object lives, so the save inside the braces
        // fails.
        testing::FailingWrites failing(folder());
        store.saveStyle(QString(), QRStyle());
    }
    EXPECT_EQ(errors.count(), 1);
    // One lastErrorChanged, with a message that names the preset by its fallback name.
    EXPECT_TRUE(store.lastError().startsWith(QStringLiteral("Couldn't save “Untitled style”: ")))
        << store.lastError().toStdString();
    EXPECT_EQ(store.styles().size(), 1); // the edit stays in memory
}

} // namespace
} // namespace velmora
