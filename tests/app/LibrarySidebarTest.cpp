// The library sidebar over a real code store in a temporary folder: what the
// search shows, the notices over the list, row titles, thumbnails as painted,
// and what the row menu and the Delete key ask of the window.

#include "app/CodeListModel.h"
#include "app/CodeRow.h"
#include "app/LibrarySidebar.h"
#include "widgets/ThumbnailCache.h"
#include "content/PayloadEncoding.h"
#include "content/PayloadSummary.h"
#include "library/CodeStore.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace velmora;

namespace {

// Sets only the kind and the body; every other payload field keeps the default that QRPayload
// itself gives it.
QRPayload textPayload(const QString &body)
{
    QRPayload payload;
    payload.kind = PayloadKind::text;
    payload.text.body = body;
    return payload;
}

// Only the name and a text payload are set, so id, style and the rest keep SavedCode's defaults;
// tests that need a particular look change the style on the returned copy before saving.
SavedCode textCode(const QString &name, const QString &body)
{
    SavedCode code;
    code.name = name;
    code.payload = textPayload(body);
    return code;
}

// A store in a fresh folder, and a sidebar over it.
struct SidebarFixture {
    // Declared first so it is destroyed last: members go in reverse order, so the sidebar goes
    // first, then the store, then the temporary folder, which QTemporaryDir removes by default.
    QTemporaryDir dir;
    std::unique_ptr<CodeStore> store;
    std::unique_ptr<LibrarySidebar> sidebar;

    SidebarFixture()
    {
        EXPECT_TRUE(dir.isValid());
        // A folder of its own, so the store's look for a legacy library beside
        // it stays inside the temporary folder.
        EXPECT_TRUE(QDir().mkpath(folder()));
        // Built only after mkpath, so the store opens on a folder that already exists.
        store = std::make_unique<CodeStore>(folder());
        sidebar = std::make_unique<LibrarySidebar>(store.get());
        // The fixed 600-pixel height sets how many rows fit on screen, which leaves part of a
        // 60-code list below the fold in the thumbnail test.
        sidebar->resize(260, 600);
    }

    QString folder() const { return dir.filePath(QStringLiteral("Codes")); }
    QWidget *panel(const char *name) const { return sidebar->findChild<QWidget *>(name); }
    // Returns "<missing>" when no label has that object name, so a missing label fails the
    // comparison with a readable value instead of crashing on a null pointer.
    QString label(const char *name) const
    {
        const auto *found = sidebar->findChild<QLabel *>(name);
        return found ? found->text() : QStringLiteral("<missing>");
    }
    QListView *list() const { return sidebar->findChild<QListView *>("sidebar.list"); }
    QLineEdit *search() const { return sidebar->findChild<QLineEdit *>("sidebar.search"); }
    CodeListModel *model() const { return sidebar->model(); }

    // A fatal ASSERT inside this helper returns only from the helper, so the calling test keeps
    // running after a failed expose and reports later failures too.
    void show()
    {
        sidebar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sidebar.get()));
    }

    // The rectangle is in viewport coordinates, as visualRect gives it, which is where mouse
    // clicks and thumbnail probes are aimed.
    QRect rowRect(int row) const { return list()->visualRect(model()->index(row)); }
};

// Counts paint events on whatever it is installed on; returning false passes every event on, so
// painting happens as usual.
struct PaintCounter : QObject {
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

QColor pixel(const QImage &image, QPoint at)
{
    return image.pixelColor(at);
}

// Each channel, alpha included, may differ by up to 24, which absorbs antialiasing and scaling
// blends; for example QColor(240, 10, 5) counts as near pure red.
bool near(const QColor &a, const QColor &b, int tolerance = 24)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

} // namespace

TEST(LibrarySidebarWidget, SearchAndNoticesFollowTheStoreAndTheQuery)
{
    struct Row {
        const char *name;
        int sampleSets;
        QString query;
        bool showsEmpty;
        bool showsNoResults;
        int rows; // -1: every code, -2: exactly the Wi-Fi codes
    };
    // Each case builds its own fixture below, so no store, query or notice state carries from one
    // case to the next.
    const std::vector<Row> rows{
        {"empty library", 0, QString(), true, false, 0},
        {"empty library while searching", 0, QStringLiteral("wifi"), true, false, 0},
        {"kind title in capitals with spaces around", 2, QStringLiteral("  WI-FI  "), false, false,
         -2},
        {"spaces only", 1, QStringLiteral("   "), false, false, -1},
        {"no match", 1, QStringLiteral("  zq<b>x</b>  "), false, true, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SidebarFixture f;
        // Two sample sets in the Wi-Fi case must give exactly two Wi-Fi codes, which the check
        // further down asserts.
        for (int set = 0; set < row.sampleSets; ++set)
            f.store->addSamples();
        // setText emits textChanged just as typing would, so the sidebar filters without any key
        // events.
        f.search()->setText(row.query); // as if typed

        // isHidden reads only the widget's own hidden flag; the sidebar is never shown in this
        // test, so isVisible would be false for every panel whatever the sidebar does.
        EXPECT_EQ(!f.panel("sidebar.emptyState")->isHidden(), row.showsEmpty);
        EXPECT_EQ(!f.panel("sidebar.noResults")->isHidden(), row.showsNoResults);
        if (row.showsEmpty) {
            EXPECT_EQ(f.label("sidebar.emptyState.title"), QStringLiteral("No saved codes"));
            EXPECT_EQ(f.label("sidebar.emptyState.description"),
                      QStringLiteral("Build a code on the right, then save it here to come back to later."));
        }
        // The expected title has the query trimmed of its outer spaces and set between curly
        // quotes.
        if (row.showsNoResults) {
            // Named as typed, trimmed, and not read as markup.
            EXPECT_EQ(f.label("sidebar.noResults.title"),
                      QStringLiteral("No Results for “zq<b>x</b>”"));
            // PlainText format is what makes "<b>x</b>" appear literally instead of as bold
            // markup.
            EXPECT_EQ(f.sidebar->findChild<QLabel *>("sidebar.noResults.title")->textFormat(),
                      Qt::PlainText);
        }

        // Decodes the sentinels: -1 becomes the store's full count and -2 the number of Wi-Fi
        // codes in it.
        int expected = row.rows;
        if (row.rows == -1)
            expected = static_cast<int>(f.store->codes().size());
        if (row.rows == -2) {
            expected = 0;
            for (const SavedCode &code : f.store->codes())
                expected += code.payload.kind == PayloadKind::wifi ? 1 : 0;
            // Pins the sample data, so a store with no Wi-Fi codes cannot make a filtered count of
            // zero pass.
            ASSERT_EQ(expected, 2);
        }
        ASSERT_EQ(f.model()->rowCount(), expected);
        // Runs only for the Wi-Fi case and checks that every row left after filtering really is
        // Wi-Fi, not merely that the count matches.
        for (int r = 0; row.rows == -2 && r < f.model()->rowCount(); ++r)
            EXPECT_EQ(f.model()->codeAt(r).payload.kind, PayloadKind::wifi);
    }
}

TEST(LibrarySidebarWidget, NoticesChangeWhenTheStoreEmptiesOrFills)
{
    SidebarFixture f;
    f.store->addSamples();
    f.search()->setText(QStringLiteral("nothing like this"));
    EXPECT_FALSE(f.panel("sidebar.noResults")->isHidden());

    // The rows stay empty while the library empties: the notice must switch anyway.
    for (const SavedCode &code : QList<SavedCode>(f.store->codes()))
        f.store->deleteCode(code.id);
    // The loop above walks a copy of codes() because each deleteCode changes the store's own list;
    // with zero rows both before and after, only the notice can show the change.
    EXPECT_FALSE(f.panel("sidebar.emptyState")->isHidden());
    EXPECT_TRUE(f.panel("sidebar.noResults")->isHidden());

    // A code that does not match the query: the library is no longer empty but the rows still are,
    // so the notice switches back to no results.
    f.store->save(textCode(QStringLiteral("Menu"), QStringLiteral("Soup of the day")));
    EXPECT_TRUE(f.panel("sidebar.emptyState")->isHidden());
    EXPECT_FALSE(f.panel("sidebar.noResults")->isHidden());
    f.search()->clear();
    EXPECT_TRUE(f.panel("sidebar.noResults")->isHidden());
    EXPECT_EQ(f.model()->rowCount(), 1);
}

TEST(LibrarySidebarWidget, FilesThatCouldNotBeReadAreCountedOnce)
{
    SidebarFixture f;
    // Shown because this test uses isVisible, which is true only for a widget whose ancestors are
    // shown as well.
    f.show();
    auto *notice = f.sidebar->findChild<QLabel *>("sidebar.unreadable");
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isVisible());

    // A fatal ASSERT here returns only from the lambda; the QFile closes when it goes out of
    // scope, so the bytes are on disk before the reload.
    const auto writeFile = [&](const char *name, const QByteArray &bytes) {
        QFile file(QDir(f.folder()).filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // Holds a lone non-ASCII byte, so the content is not valid UTF-8 and the store cannot read it
    // as a code.
    writeFile("broken.velmoracode", "{ \"name\" : \"G\xF6od\" }");
    // The reload is asked for explicitly, so the test does not rely on the store noticing the new
    // file by itself.
    f.store->reload();
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), QStringLiteral("1 file in the library folder could not be read."));
    EXPECT_EQ(notice->accessibleName(), notice->text());
    EXPECT_TRUE(notice->toolTip().contains(QStringLiteral("broken.velmoracode")));

    // An empty file also counts as unreadable, and with two the wording turns plural.
    writeFile("empty.velmoracode", QByteArray());
    f.store->reload();
    EXPECT_EQ(notice->text(), QStringLiteral("2 files in the library folder could not be read."));

    // Once both files are gone and the store has reloaded, the notice hides again.
    ASSERT_TRUE(QDir(f.folder()).remove(QStringLiteral("broken.velmoracode")));
    ASSERT_TRUE(QDir(f.folder()).remove(QStringLiteral("empty.velmoracode")));
    f.store->reload();
    EXPECT_FALSE(notice->isVisible());
}

TEST(LibrarySidebarWidget, RowTitleIsTheTrimmedNameOrElseTheSummary)
{
    struct Row {
        const char *name;
        QString codeName;
        QString expected; // empty: the payload's summary
    };
    const std::vector<Row> rows{
        {"empty name", QString(), QString()},
        {"spaces and line breaks only", QStringLiteral("  \n\t \r\n"), QString()},
        {"name with spaces around", QStringLiteral("  Menu \n"), QStringLiteral("Menu")},
        {"markup in a name is text", QStringLiteral("<b>Menu</b> & more"),
         QStringLiteral("<b>Menu</b> & more")},
    };
    // All four codes share one store; rows are found by comparing against the raw name, so the
    // store must keep "  Menu \n" untrimmed for that case to be found.
    SidebarFixture f;
    for (const Row &row : rows)
        f.store->save(textCode(row.codeName, QStringLiteral("Body of %1").arg(row.name)));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::optional<int> found;
        for (int r = 0; r < f.model()->rowCount(); ++r) {
            if (f.model()->codeAt(r).name == row.codeName)
                found = r;
        }
        ASSERT_TRUE(found.has_value());
        const SavedCode &code = f.model()->codeAt(*found);
        // An empty expectation means the title falls back to the payload's summary, which is used
        // when a name is empty or only whitespace.
        const QString expected = row.expected.isEmpty() ? summary(code.payload) : row.expected;
        // Guards against a blank summary, which would make the fallback comparison meaningless.
        ASSERT_FALSE(expected.trimmed().isEmpty());
        EXPECT_EQ(f.model()->index(*found).data(Qt::DisplayRole).toString(), expected);
        // Tool tips read text that looks like markup as rich text.
        const QString tip = f.model()->index(*found).data(Qt::ToolTipRole).toString();
        // If Qt::mightBeRichText judges the tip to be markup, it is shown as HTML, so its plain
        // rendering must equal the name; "<b>Menu</b> & more" therefore has to arrive escaped.
        QTextDocument shown;
        shown.setHtml(tip);
        EXPECT_EQ(Qt::mightBeRichText(tip) ? shown.toPlainText() : tip, expected);
    }
}

TEST(LibrarySidebarWidget, ThumbnailIsOpaqueWithATwoModuleMarginAndLeavesTheStyleAlone)
{
    SidebarFixture f;
    SavedCode code = textCode(QStringLiteral("Clear"), QStringLiteral("HELLO"));
    // The stored style asks for a transparent background and no quiet zone; the thumbnail must
    // still be opaque with a two-module margin, while the style itself stays as it is.
    code.style.transparentBackground = true;
    code.style.quietZone = 0;
    // Colour components run from 0 to 1, so this background corresponds to QColor(255, 0, 0) in
    // the pixel checks below.
    code.style.background = RGBAColor{1, 0, 0, 1};
    code.style.foreground = RGBAColor{0, 0, 0, 1};
    // A copy taken before saving, compared against both the in-memory code and a fresh read from
    // disk at the end.
    const QRStyle stored = code.style;
    f.store->save(code);

    ThumbnailCache *cache = f.sidebar->thumbnails();
    const ThumbnailKey key = thumbnailKey(f.store->codes().first());
    // The first request only queues rendering, so the cache has no image yet.
    EXPECT_FALSE(cache->thumbnail(key).has_value()) << "rendered later, not in the painting call";
    // Waits until the status leaves pending, which covers both the ready and the failed outcome.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cache->status(key) != ThumbnailCache::Status::pending; }));
    const std::optional<QImage> image = cache->thumbnail(key);
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->width(), 128);
    ASSERT_EQ(image->height(), 128);

    // Alpha 255 at all four corners shows that the transparent-background setting was ignored for
    // the thumbnail.
    const int last = 127;
    for (QPoint corner : {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last)})
        EXPECT_EQ(pixel(*image, corner).alpha(), 255) << corner.x() << "," << corner.y();

    // "HELLO" fits a 21-module symbol: 25 modules across with the margin.
    const double cell = 128.0 / 25.0;
    // The cell is 128 / 25 = 5.12 pixels, so two modules are 10.24, truncated to 10 and less one,
    // giving 9; the checked band is pixels 0 to 8 and 119 to 127, one pixel short of the full
    // margin so blended edge pixels do not count.
    const int margin = static_cast<int>(2 * cell) - 1;
    int strayPixels = 0;
    for (int y = 0; y <= last; ++y) {
        for (int x = 0; x <= last; ++x) {
            // Only pixels in the outer band are tested; every one of them must be near the red
            // background.
            const bool inMargin = x < margin || y < margin || x > last - margin || y > last - margin;
            if (inMargin && !near(pixel(*image, {x, y}), QColor(255, 0, 0)))
                ++strayPixels;
        }
    }
    EXPECT_EQ(strayPixels, 0) << "the margin is all background";
    // The finder patterns start right after the margin, in three corners.
    for (auto [column, row] : {std::pair{0, 0}, std::pair{20, 0}, std::pair{0, 20}}) {
        // The centre of module c is (2 + c + 0.5) × cell pixels; for module 0 that is 2.5 × 5.12 =
        // 12.8, truncated to 12. The top-left module of each finder pattern is dark.
        const QPoint centre(static_cast<int>((2 + column + 0.5) * cell),
                            static_cast<int>((2 + row + 0.5) * cell));
        EXPECT_TRUE(near(pixel(*image, centre), QColor(0, 0, 0))) << column << "," << row;
    }

    EXPECT_EQ(f.store->codes().first().style, stored);
    // A second store over the same folder rereads the file, so this checks the saved style on disk
    // and not just in memory.
    CodeStore reread(f.folder());
    ASSERT_EQ(reread.codes().size(), 1);
    EXPECT_EQ(reread.codes().first().style, stored);
}

TEST(LibrarySidebarWidget, RowsPaintThePlaceholderThenTheThumbnailAndRepaintAfterAnEdit)
{
    SidebarFixture f;
    SavedCode code = textCode(QStringLiteral("Coloured"), QStringLiteral("Paint me"));
    code.style.background = RGBAColor{1, 0, 0, 1};
    f.store->save(code);
    f.show();

    // Inside the margin of the thumbnail, clear of its rounded corner.
    const QRect thumb = CodeRow::thumbnailRect(f.rowRect(0));
    // Horizontally centred and one pixel below the top edge: inside the thumbnail's margin, so it
    // shows the background colour, and away from the rounded corners.
    const QPoint probe = thumb.topLeft() + QPoint(thumb.width() / 2, 1);
    // grab renders the viewport into a pixmap, so each call reads what the list currently paints
    // at the probe.
    const auto colourAtProbe = [&] { return f.list()->viewport()->grab().toImage().pixelColor(probe); };

    // The row must repaint by itself once its thumbnail is ready.
    PaintCounter paints;
    f.list()->viewport()->installEventFilter(&paints);
    int paintsWhenReady = -1;
    // Records how many paints had happened when thumbnailsReady fired; a paint counted after that
    // shows the row was repainted once its thumbnail existed.
    QObject::connect(f.sidebar->thumbnails(), &ThumbnailCache::thumbnailsReady,
                     [&] { paintsWhenReady = paints.count; });

    // Before rendering finishes the row draws its placeholder, which is not the red background.
    EXPECT_FALSE(near(colourAtProbe(), QColor(255, 0, 0))) << "placeholder before rendering";
    ASSERT_TRUE(QTest::qWaitFor([&] { return paintsWhenReady >= 0; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints.count > paintsWhenReady; }));
    EXPECT_TRUE(near(colourAtProbe(), QColor(255, 0, 0))) << "the row shows its thumbnail";

    // A saved edit of the look gives the row a new thumbnail.
    code = f.store->codes().first();
    code.style.background = RGBAColor{0, 0, 1, 1};
    // Changing the background alters the style, so the row must pick up a freshly rendered blue
    // thumbnail instead of keeping the cached red one.
    f.store->save(code);
    EXPECT_TRUE(QTest::qWaitFor([&] { return near(colourAtProbe(), QColor(0, 0, 255)); }));
}

TEST(LibrarySidebarWidget, CodeThatCannotBeEncodedKeepsThePlaceholder)
{
    SidebarFixture f;
    // 4000 characters at high error correction is more than any QR symbol can hold, so rendering
    // fails.
    SavedCode code = textCode(QStringLiteral("Too long"), QString(4000, u'x'));
    code.style.correction = Correction::high;
    f.store->save(code);
    f.show();
    const ThumbnailKey key = thumbnailKey(f.store->codes().first());
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.sidebar->thumbnails()->status(key) != ThumbnailCache::Status::pending; }));
    EXPECT_EQ(f.sidebar->thumbnails()->status(key), ThumbnailCache::Status::failed);
    // After a failure nothing stays queued; processEvents lets any pending repaints run, and the
    // second check shows they do not queue the code again.
    EXPECT_EQ(f.sidebar->thumbnails()->pendingCount(), 0) << "a failure is not retried on each paint";
    QCoreApplication::processEvents();
    EXPECT_EQ(f.sidebar->thumbnails()->pendingCount(), 0);
}

TEST(LibrarySidebarWidget, DuplicateSelectsTheCopyAndOpensIt)
{
    SidebarFixture f;
    f.store->addSamples();
    const SavedCode original = f.model()->codeAt(3);
    std::vector<SavedCode> opened;
    int selectionSignals = 0;
    QObject::connect(f.sidebar.get(), &LibrarySidebar::openRequested,
                     [&](const SavedCode &code) { opened.push_back(code); });
    QObject::connect(f.sidebar.get(), &LibrarySidebar::selectionChanged,
                     [&](std::optional<QUuid>) { ++selectionSignals; });

    // Created with no parent, so the unique_ptr owns the menu and deletes it at the end of the
    // test.
    std::unique_ptr<QMenu> menu(f.sidebar->createContextMenu(original.id, nullptr));
    ASSERT_NE(menu, nullptr);
    auto *duplicate = menu->findChild<QAction *>("sidebar.duplicate");
    ASSERT_NE(duplicate, nullptr);
    EXPECT_EQ(duplicate->text(), QStringLiteral("Duplicate"));
    duplicate->trigger();

    ASSERT_EQ(opened.size(), 1u);
    const SavedCode &copy = opened.front();
    EXPECT_NE(copy.id, original.id);
    // The copy's name is the original's effective name plus " copy", so it follows the effective
    // name and not the raw stored one.
    EXPECT_EQ(copy.name, original.effectiveName() + QStringLiteral(" copy"));
    EXPECT_EQ(copy.payload, original.payload);
    EXPECT_EQ(f.sidebar->selection(), std::optional<QUuid>(copy.id));
    const QModelIndexList selected = f.list()->selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().data(CodeListModel::IdRole).toUuid(), copy.id);
    // Duplicating selects the copy without emitting selectionChanged; the window learns of it only
    // through openRequested.
    EXPECT_EQ(selectionSignals, 0) << "the window learns of the copy through openRequested";
    // The nine sample codes plus the one copy.
    EXPECT_EQ(f.store->codes().size(), 10);
}

TEST(LibrarySidebarWidget, DeleteFromTheMenuOrTheKeyAsksTheWindow)
{
    struct Row {
        const char *name;
        bool viaMenu;
        bool selectFirst;
        bool expectRequest;
    };
    const std::vector<Row> rows{
        {"menu", true, false, true},
        {"Delete key on the selected row", false, true, true},
        {"Delete key without a selection", false, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SidebarFixture f;
        f.store->addSamples();
        // Row 2 is an arbitrary sample, used both for the menu and for the selection before the
        // key press.
        const SavedCode target = f.model()->codeAt(2);
        std::vector<QUuid> requested;
        QObject::connect(f.sidebar.get(), &LibrarySidebar::deleteRequested,
                         [&](QUuid id) { requested.push_back(id); });
        if (row.selectFirst)
            f.sidebar->setSelection(target.id);

        if (row.viaMenu) {
            std::unique_ptr<QMenu> menu(f.sidebar->createContextMenu(target.id, nullptr));
            ASSERT_NE(menu, nullptr);
            auto *remove = menu->findChild<QAction *>("sidebar.delete");
            ASSERT_NE(remove, nullptr);
            EXPECT_EQ(remove->text(), QStringLiteral("Delete"));
            remove->trigger();
        } else {
            // With nothing selected, the Delete key must not ask for any deletion.
            QTest::keyClick(f.list(), Qt::Key_Delete);
        }

        ASSERT_EQ(requested.size(), row.expectRequest ? 1u : 0u);
        if (row.expectRequest) {
            EXPECT_EQ(requested.front(), target.id);
        }
        // The nine sample codes are all still there: the sidebar only emits deleteRequested and
        // removes nothing itself.
        EXPECT_EQ(f.store->codes().size(), 9) << "the window deletes, not the sidebar";
    }
}

TEST(LibrarySidebarWidget, QueryAndSelectionReportOnlyWhatTheUserDoes)
{
    SidebarFixture f;
    f.store->addSamples();
    f.show();
    std::vector<QString> queries;
    std::vector<std::optional<QUuid>> selections;
    QObject::connect(f.sidebar.get(), &LibrarySidebar::queryChanged,
                     [&](const QString &query) { queries.push_back(query); });
    QObject::connect(f.sidebar.get(), &LibrarySidebar::selectionChanged,
                     [&](std::optional<QUuid> selection) { selections.push_back(selection); });

    // Set by the window: shown, filtered, not reported back.
    f.sidebar->setQuery(QStringLiteral("wi-fi"));
    EXPECT_EQ(f.search()->text(), QStringLiteral("wi-fi"));
    // One sample set has exactly one code matching "wi-fi", and nine codes in all.
    EXPECT_EQ(f.model()->rowCount(), 1);
    f.sidebar->setQuery(QString());
    EXPECT_EQ(f.model()->rowCount(), 9);
    EXPECT_TRUE(queries.empty());

    const SavedCode second = f.model()->codeAt(1);
    f.sidebar->setSelection(second.id);
    // value(0) returns an invalid index, with row -1, when nothing is selected, so an empty
    // selection fails the check instead of crashing.
    EXPECT_EQ(f.list()->selectionModel()->selectedIndexes().value(0).row(), 1);
    EXPECT_TRUE(selections.empty());

    // A click on a row is the user's choice.
    const SavedCode fifth = f.model()->codeAt(4);
    // The click lands at the centre of row 4 in viewport coordinates, the same space that
    // visualRect uses.
    QTest::mouseClick(f.list()->viewport(), Qt::LeftButton, {}, f.rowRect(4).center());
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_EQ(selections.back(), std::optional<QUuid>(fifth.id));
    EXPECT_EQ(f.sidebar->selection(), std::optional<QUuid>(fifth.id));

    // Typing reports the text; a search hiding the selected row keeps the selection.
    QTest::keyClicks(f.search(), QStringLiteral("zzz"));
    ASSERT_FALSE(queries.empty());
    EXPECT_EQ(queries.back(), QStringLiteral("zzz"));
    EXPECT_EQ(f.model()->rowCount(), 0);
    // The search hides the selected row, yet the selection is kept rather than cleared.
    EXPECT_EQ(f.sidebar->selection(), std::optional<QUuid>(fifth.id));
    f.search()->clear();
    // Clearing the field reports an empty query, and the row that reappears is selected again.
    EXPECT_EQ(queries.back(), QString());
    EXPECT_EQ(f.list()->selectionModel()->selectedIndexes().value(0).data(CodeListModel::IdRole).toUuid(),
              fifth.id);
    // Selecting the row again when it reappears is not reported as a user choice.
    EXPECT_EQ(selections.size(), 1u);

    // The window clears it (say, after deleting that code).
    f.sidebar->setSelection(std::nullopt);
    // Clearing the selection from outside leaves no row selected and emits nothing.
    EXPECT_TRUE(f.list()->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_EQ(selections.size(), 1u);
}

TEST(LibrarySidebarWidget, OnlyRowsOnScreenGetThumbnails)
{
    SidebarFixture f;
    // Sixty unnamed codes with distinct bodies, so each has its own thumbnail key.
    for (int i = 0; i < 60; ++i)
        f.store->save(textCode(QString(), QStringLiteral("Note %1").arg(i)));
    f.show();
    ThumbnailCache *cache = f.sidebar->thumbnails();
    // Lists, in row order, the rows whose thumbnail is ready.
    const auto readyRows = [&] {
        std::vector<int> ready;
        for (int r = 0; r < f.model()->rowCount(); ++r) {
            if (cache->status(thumbnailKey(f.model()->codeAt(r))) == ThumbnailCache::Status::ready)
                ready.push_back(r);
        }
        return ready;
    };
    // Waits until at least one thumbnail is ready and nothing is pending, so every request the
    // first screen made has finished.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !readyRows().empty() && cache->pendingCount() == 0; }));
    // A short grace period, so any late requests for off-screen rows would have time to show up.
    QTest::qWait(50);
    const std::vector<int> first = readyRows();
    EXPECT_EQ(first.front(), 0);
    // With the sidebar 600 pixels high, fewer than 30 of the 60 rows are on screen, so most rows
    // must still lack a thumbnail.
    EXPECT_LT(first.size(), 30u) << "rows below the fold wait until they are shown";

    // After scrolling to the bottom, the last row comes into view and its thumbnail must follow.
    f.list()->scrollToBottom();
    const int lastRow = f.model()->rowCount() - 1;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const std::vector<int> ready = readyRows();
        return !ready.empty() && ready.back() == lastRow;
    }));
}
