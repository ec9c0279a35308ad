// The style presets row, its save prompt and the style manager, on a real
// style store in a throw-away folder.

#include "widgets/StyleManagerSheet_p.h"
#include "widgets/StylePresetRow_p.h"
#include "widgets/StyleSwatch_p.h"
#include "widgets/ThumbnailCache.h"
#include "cli/CliRun.h"
#include "library/ItemFiles.h"
#include "library/StyleStore.h"
#include "render/ExportFormat.h"
#include "render/ExportSize.h"
#include "widgets/StyleEditor.h"
#include "support/ChildWidget.h"
#include "support/FileBytes.h"
#include "kit/UndoNotice.h"
#include "symbol/MatrixGenerator.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QBuffer>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::child;

namespace {

// Timestamps a minute apart on one fixed day, so `minute` alone decides which preset is older.
QDateTime at(int minute)
{
    return QDateTime(QDate(2026, 3, 1), QTime(9, minute), Qt::UTC);
}

// Differs from the default style in shape and colour, so it never equals QRStyle{}.
QRStyle dots()
{
    QRStyle style;
    style.moduleShape = ModuleShape::dot;
    style.foreground = {0.1, 0.3, 0.6, 1};
    return style;
}

// One menu action's text and states, compared field by field through the defaulted ==.
struct MenuEntry {
    QString text;
    bool enabled;
    bool checked;
    bool operator==(const MenuEntry &) const = default;
};

// Separators are skipped, so expected lists hold only actions, in menu order.
std::vector<MenuEntry> entries(const StylePresetRow &row)
{
    std::vector<MenuEntry> found;
    for (QAction *action : row.menu()->actions())
        if (!action->isSeparator())
            found.push_back({action->text(), action->isEnabled(), action->isChecked()});
    return found;
}

// Returns the first action whose text matches exactly; with no match it records a failure and
// returns null.
QAction *entry(const StylePresetRow &row, const QString &text)
{
    for (QAction *action : row.menu()->actions())
        if (action->text() == text)
            return action;
    ADD_FAILURE() << "no menu entry " << text.toStdString();
    return nullptr;
}

class StylePresetsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    /// A preset file written before the store opens.
    SavedStyle preset(const QString &name, const QRStyle &style, int minute)
    {
        // Created and updated at the same minute, then written straight to the folder, so the
        // store finds it when it opens.
        SavedStyle saved(QUuid::createUuid(), name, style, at(minute), at(minute));
        // Any true result from writeItem fails the test.
        EXPECT_FALSE(writeItem(saved, dir.path()));
        return saved;
    }

    /// Types `name` into the save prompt and presses Save.
    void saveAs(StylePresetRow &row, const QString &name)
    {
        QDialog *prompt = row.openSavePrompt();
        ASSERT_TRUE(prompt);
        auto *field = child<QLineEdit>(*prompt, "saveStyleName");
        field->setText(name);
        child<QPushButton>(*prompt, "saveStyleButton")->click();
        // Waiting until the row drops its prompt means the save has run before callers inspect the
        // store.
        ASSERT_TRUE(QTest::qWaitFor([&] { return row.savePrompt() == nullptr; }));
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(StylePresetsTest, EmptyStoreOffersOnlySaving)
{
    StyleStore store(dir.path());
    StylePresetRow row(&store);
    // With no presets the label is Custom, the placeholder and Manage are disabled, and saving is
    // the only enabled entry.
    EXPECT_EQ(row.label(), QStringLiteral("Custom"));
    EXPECT_EQ(entries(row), (std::vector<MenuEntry>{{"No saved styles", false, false},
                                                    {"Save Current Style…", true, false},
                                                    {"Manage Styles…", false, false}}));
}

TEST_F(StylePresetsTest, MenuNamesTheMatchAndChecksEveryEqualPreset)
{
    QRStyle withLogo = dots();
    withLogo.logoData = QByteArray("logo");
    preset(QStringLiteral("Older dots"), withLogo, 1);
    preset(QStringLiteral("Plain"), QRStyle{}, 2);
    preset(QStringLiteral("Newer dots"), withLogo, 3);
    StyleStore store(dir.path());
    StylePresetRow row(&store);
    // Two presets equal withLogo. The label names the newer one, from minute 3, and the menu lists
    // newest first, minutes 3, 2, 1. Both equal presets are checked.
    row.setStyle(withLogo);

    EXPECT_EQ(row.label(), QStringLiteral("Newer dots"));
    EXPECT_EQ(entries(row), (std::vector<MenuEntry>{{"Newer dots", true, true},
                                                    {"Plain", true, false},
                                                    {"Older dots", true, true},
                                                    {"Save Current Style…", true, false},
                                                    {"Manage Styles…", true, false}}));

    // A single changed logo byte is enough to end the match, so the label falls back to Custom.
    QRStyle otherLogo = withLogo;
    otherLogo.logoData = QByteArray("logO");
    row.setStyle(otherLogo);
    EXPECT_EQ(row.label(), QStringLiteral("Custom"));
    EXPECT_FALSE(entry(row, QStringLiteral("Newer dots"))->isChecked());
}

TEST_F(StylePresetsTest, ChoosingAPresetReplacesTheWholeStyle)
{
    QRStyle saved = dots();
    saved.quietZone = 2;
    saved.correction = Correction::high;
    saved.logoData = QByteArray("bytes");
    preset(QStringLiteral("Brand"), saved, 1);
    StyleStore store(dir.path());
    StyleEditor editor(&store);
    QRStyle edited;
    // The editor starts from a style with gradient and transparency switched on; equality
    // afterwards shows the preset replaced the whole style.
    edited.gradientEnabled = true;
    edited.transparentBackground = true;
    editor.setStyle(edited);
    QSignalSpy changes(&editor, &StyleEditor::styleChanged);

    entry(*editor.presetRow(), QStringLiteral("Brand"))->trigger();
    // Applying a preset emits styleChanged exactly once.
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(editor.style(), saved);
    EXPECT_EQ(editor.presetRow()->label(), QStringLiteral("Brand"));
    // The module picker shows the preset's dot shape at index 2.
    EXPECT_EQ(child<QComboBox>(editor, "moduleShapePicker")->currentIndex(), 2);
    EXPECT_EQ(store.styles().first().updatedAt, at(1)); // the preset itself is untouched
}

TEST_F(StylePresetsTest, SavePromptSuggestsANameAndReusesNamesInAnyCase)
{
    preset(QStringLiteral("Style 1"), QRStyle{}, 1);
    preset(QStringLiteral("Style 3"), dots(), 2);
    StyleStore store(dir.path());
    StylePresetRow row(&store);

    QDialog *prompt = row.openSavePrompt();
    EXPECT_EQ(prompt->windowTitle(), QStringLiteral("Save Style"));
    // Style 1 and Style 3 exist, and the suggestion is Style 4: one past the highest number, not
    // the gap at 2.
    EXPECT_EQ(child<QLineEdit>(*prompt, "saveStyleName")->text(), QStringLiteral("Style 4"));
    // Rejecting closes the prompt without saving, so the store still holds two presets.
    prompt->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return row.savePrompt() == nullptr; }));
    EXPECT_EQ(store.styles().size(), 2);

    QRStyle current = dots();
    current.eyeShape = EyeShape::leaf;
    row.setStyle(current);
    // The name is trimmed and matched without regard to case, so it overwrites Style 1 instead of
    // adding a third preset.
    saveAs(row, QStringLiteral("  style 1 \n"));
    ASSERT_EQ(store.styles().size(), 2);
    EXPECT_EQ(row.label(), QStringLiteral("Style 1")); // the stored name keeps its case
    saveAs(row, QStringLiteral("   "));
    EXPECT_EQ(store.styles().size(), 2); // a blank name saves nothing
}

TEST_F(StylePresetsTest, ManagerRenamesOnReturnAndShowsTheEmptyPanelAfterTheLastDelete)
{
    preset(QStringLiteral("First"), QRStyle{}, 1);
    preset(QStringLiteral("Second"), dots(), 2);
    StyleStore store(dir.path());
    StylePresetRow row(&store);
    // Rows are listed newest first, so Second, saved at minute 2, comes before First.
    StyleManagerSheet *sheet = row.openManager();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Saved Styles"));
    ASSERT_EQ(sheet->rows().size(), 2);
    EXPECT_EQ(sheet->rows().first()->saved().name, QStringLiteral("Second"));

    // The last row is First; the surrounding spaces are trimmed when the rename is stored.
    QLineEdit *name = sheet->rows().last()->nameField();
    name->setText(QStringLiteral("  Renamed "));
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
    // After the rename the preset is listed first, in sortedStyles and, further down, in the
    // sheet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.styles().size() == 2 && sortedStyles(store.styles()).first().name == QStringLiteral("Renamed"); }));
    ASSERT_EQ(row.manager(), sheet); // Return renamed; it did not close the sheet
    EXPECT_EQ(sheet->rows().first()->saved().name, QStringLiteral("Renamed"));

    // The Delete key removes a style only from its row's delete control.
    sheet->list()->setCurrentRow(1);
    sheet->list()->setFocus();
    // Delete on the list itself removes nothing; events are processed before the count is checked.
    QTest::keyClick(sheet->list(), Qt::Key_Delete);
    QCoreApplication::processEvents();
    ASSERT_EQ(store.styles().size(), 2);
    QToolButton *secondDelete = sheet->rows().at(1)->deleteButton();
    secondDelete->setFocus();
    // Delete on row 1's control removes Second, leaving Renamed.
    QTest::keyClick(secondDelete, Qt::Key_Delete);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.styles().size() == 1; }));
    EXPECT_EQ(store.styles().first().name, QStringLiteral("Renamed"));

    EXPECT_FALSE(sheet->showsEmptyPanel());
    ASSERT_EQ(sheet->rows().size(), 1);
    // The last preset is deleted by clicking its control. The sheet then shows its empty panel, no
    // files remain in the folder, and the row disables Manage Styles….
    auto *trash = child<QToolButton>(*sheet->rows().first(), "styleRow.delete");
    ASSERT_TRUE(trash);
    trash->click();

    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->showsEmptyPanel(); }));
    EXPECT_TRUE(store.styles().isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(entry(row, QStringLiteral("Manage Styles…"))->isEnabled());
}

TEST_F(StylePresetsTest, NoBareKeyDeletesAndUndoBringsAPresetBackByteForByte)
{
    preset(QStringLiteral("First"), QRStyle{}, 1);
    const SavedStyle second = preset(QStringLiteral("Second"), dots(), 2);
    // The file bytes are read before the store opens, so undo can be checked to restore them
    // exactly.
    const QString secondPath = QDir(dir.path()).filePath(itemFileName(second.id, SavedStyle::fileExtension));
    const QByteArray secondBytes = test::readBytes(secondPath);
    StyleStore store(dir.path());
    StylePresetRow row(&store);
    StyleManagerSheet *sheet = row.openManager();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    auto *done = child<QPushButton>(*sheet, "styleManager.done");

    // Delete and Backspace with the focus anywhere but on a delete control.
    for (QWidget *focus : {static_cast<QWidget *>(done), static_cast<QWidget *>(sheet->list())}) {
        for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace}) {
            focus->setFocus();
            QTest::keyClick(focus, key);
        }
    }
    // Both keys, tried with the focus on Done and on the list, must leave both presets, the file
    // bytes and the disabled undo action unchanged.
    QCoreApplication::processEvents();
    EXPECT_EQ(store.styles().size(), 2);
    EXPECT_EQ(test::readBytes(secondPath), secondBytes);
    // A disabled undo action shows that no delete was recorded.
    EXPECT_FALSE(sheet->undoAction()->isEnabled());

    const struct {
        const char *name;
        Qt::Key key;
        bool byShortcut;
    } ways[] = {
        {"Delete on the control, then Ctrl+Z", Qt::Key_Delete, true},
        {"Backspace on the control, then the notice's Undo", Qt::Key_Backspace, false},
    };
    // Each pass deletes Second and restores it, so the next pass again finds Second in the first
    // row.
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        StyleManagerRow *target = sheet->rows().first();
        ASSERT_EQ(target->saved().id, second.id);
        target->deleteButton()->setFocus();
        QTest::keyClick(target->deleteButton(), way.key);
        ASSERT_TRUE(QTest::qWaitFor([&] { return store.styles().size() == 1; }));
        // Deleting removes the file at once, not only the row.
        EXPECT_FALSE(QFileInfo::exists(secondPath));
        ASSERT_TRUE(sheet->undoNotice()->isVisible());
        EXPECT_EQ(sheet->undoNotice()->text(), QStringLiteral("Deleted “Second”"));
        EXPECT_TRUE(sheet->undoAction()->isEnabled());

        if (way.byShortcut) {
            QWidget *focus = QApplication::focusWidget();
            // Ctrl+Z goes to the focus widget when it lies in the sheet, and otherwise to the
            // sheet itself.
            QTest::keyClick(focus && focus->window() == sheet ? focus : sheet, Qt::Key_Z, Qt::ControlModifier);
        } else {
            child<QPushButton>(*sheet->undoNotice(), "undoNotice.undo")->click();
        }
        // Undo writes the file back byte for byte, hides the notice and disables undo again.
        ASSERT_EQ(store.styles().size(), 2);
        EXPECT_EQ(test::readBytes(secondPath), secondBytes);
        EXPECT_FALSE(sheet->undoNotice()->isVisible());
        EXPECT_FALSE(sheet->undoAction()->isEnabled());
        ASSERT_GE(sheet->list()->currentRow(), 0);
        // The restored preset becomes the current row again.
        EXPECT_EQ(sheet->rows().at(sheet->list()->currentRow())->saved().id, second.id) << "selected again";
    }
}

TEST_F(StylePresetsTest, ANameTypedInTheManagerIsKeptWhenTheFieldIsLeftOrDoneIsPressed)
{
    const SavedStyle first = preset(QStringLiteral("First"), QRStyle{}, 1);
    const SavedStyle second = preset(QStringLiteral("Second"), dots(), 2);
    StyleStore store(dir.path());
    StylePresetRow row(&store);
    StyleManagerSheet *sheet = row.openManager();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    const auto nameOf = [&](const QUuid &id) {
        for (const SavedStyle &saved : store.styles())
            if (saved.id == id)
                return saved.name;
        return QString();
    };
    const auto fieldOf = [&](const QUuid &id) -> QLineEdit * {
        for (StyleManagerRow *shown : sheet->rows())
            if (shown->saved().id == id)
                return shown->nameField();
        return nullptr;
    };

    // Selecting all and then typing replaces the name; Tab leaves the field and must store the
    // name without Return.
    QLineEdit *field = fieldOf(first.id);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Left by Tab"));
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(nameOf(first.id), QStringLiteral("Left by Tab"));

    field = fieldOf(second.id);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Closed by Done"));
    // Done stores the pending name before the sheet closes, and the first rename stays as it was.
    child<QPushButton>(*sheet, "styleManager.done")->click(); // the focus stays in the field
    EXPECT_EQ(nameOf(second.id), QStringLiteral("Closed by Done"));
    EXPECT_EQ(nameOf(first.id), QStringLiteral("Left by Tab"));
    // The name is also read back from the file on disk, not only from the store's list.
    EXPECT_EQ(readItem<SavedStyle>(second.id, dir.path())->name, QStringLiteral("Closed by Done"));
    // The sheet closes after Done, leaving the row with no manager.
    ASSERT_TRUE(QTest::qWaitFor([&] { return row.manager() == nullptr; }));
}

TEST_F(StylePresetsTest, SwatchesDrawTheSampleTextInTheStyle)
{
    // The cache renders with the swatch's own render function and only on demand; renderPending
    // draws what painting queued.
    ThumbnailCache cache(StyleSwatch::renderPixels);
    QRStyle transparent = dots();
    transparent.transparentBackground = true;
    // The style asks for a transparent background and no quiet zone, yet the swatch corner is
    // expected to be opaque white.
    transparent.quietZone = 0;
    StyleSwatch swatch(&cache, transparent);
    const ThumbnailKey key = StyleSwatch::keyFor(transparent);
    // The key's text is the sample text, not anything taken from the style.
    EXPECT_EQ(key.text, QStringLiteral("Velmora"));
    swatch.grab(); // painting asks for the bitmap
    cache.renderPending();
    const std::optional<QImage> image = cache.thumbnail(key);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(120, 120));
    // Drawn on its background with a 2-module margin: the corner is the background.
    EXPECT_EQ(image->pixelColor(0, 0), QColor(Qt::white));
}

TEST_F(StylePresetsTest, APresetSavedInTheWindowExportsTheSameThroughTheCli)
{
    StyleStore store(dir.path());
    StylePresetRow row(&store);
    QRStyle style = dots();
    style.gradientEnabled = true;
    style.gradientAngle = 30;
    style.eyeShape = EyeShape::circle;
    style.quietZone = 3;
    // An 8 by 8 magenta PNG serves as the logo, so the preset file must carry image bytes through
    // to the CLI.
    QImage logo(8, 8, QImage::Format_ARGB32);
    logo.fill(Qt::magenta);
    QByteArray logoBytes;
    QBuffer buffer(&logoBytes);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    style.logoData = logoBytes;
    row.setStyle(style);
    // The preset is saved through the prompt, the same path a user takes.
    saveAs(row, QStringLiteral("Brand"));

    // Exactly one preset file exists, and its path is given to the CLI's --style option.
    const QStringList files = QDir(dir.path()).entryList({QStringLiteral("*.velmorastyle")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QTemporaryDir out;
    const QString png = out.filePath(QStringLiteral("code.png"));
    const test::CliRun run = test::runCli({QStringLiteral("export"), QStringLiteral("--kind"),
                                           QStringLiteral("text"), QStringLiteral("--field"),
                                           QStringLiteral("body=Velmora presets"),
                                           QStringLiteral("--format"), QStringLiteral("png"),
                                           QStringLiteral("--size"), QStringLiteral("300"),
                                           QStringLiteral("--style"), dir.filePath(files.first()),
                                           QStringLiteral("--output"), png});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    // The expected image is built in process from the same text, correction level, style and size,
    // so equal pixels show that the file carried the whole style.
    const std::optional<QRMatrix> matrix = generateMatrix(QStringLiteral("Velmora presets"), style.correction);
    ASSERT_TRUE(matrix);
    const std::optional<QByteArray> expected = exportData(ExportFormat::png, *matrix, style, 300);
    ASSERT_TRUE(expected);
    // Both images are converted to ARGB32 first, so only pixels are compared, not the stored
    // format.
    EXPECT_EQ(QImage(png).convertToFormat(QImage::Format_ARGB32),
              QImage::fromData(*expected).convertToFormat(QImage::Format_ARGB32));
}
