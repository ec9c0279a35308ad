// The style editor's controls, driven as a user would.

#include "widgets/StyleEditor.h"
#include "scan/StyleChecks.h"

#include "support/ChildWidget.h"
#include "symbol/MatrixGenerator.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <future>
#include <memory>

using namespace velmora;

namespace {

// Looks up a combo box by object name. A missing picker is recorded as a non-fatal failure naming
// it, and null is returned, so the report says which name was wrong.
QComboBox *picker(const StyleEditor &editor, const char *name)
{
    auto *found = editor.findChild<QComboBox *>(QString::fromLatin1(name));
    if (!found)
        ADD_FAILURE() << "no picker named " << name;
    return found;
}

// Collects the item texts in index order, so comparing against a QStringList checks both the
// entries and their order.
QStringList entries(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

} // namespace

// The expected lists fix the index of each case, which later tests rely on. Dot is 2 and Diamond
// is 3 among the module shapes, Circle is 2 and Leaf is 3 among the eyes, and Low is 0 and High is
// 3 among the correction levels.
TEST(StyleEditorWidget, PickersOfferEveryCaseInOrder)
{
    StyleEditor editor;
    EXPECT_EQ(entries(picker(editor, "moduleShapePicker")),
              (QStringList{"Square", "Rounded", "Dot", "Diamond"}));
    EXPECT_EQ(entries(picker(editor, "eyeShapePicker")),
              (QStringList{"Square", "Rounded", "Circle", "Leaf"}));
    EXPECT_EQ(entries(picker(editor, "correctionPicker")),
              (QStringList{QStringLiteral("Low — ~7% recoverable"),
                           QStringLiteral("Medium — ~15% recoverable"),
                           QStringLiteral("Quartile — ~25% recoverable"),
                           QStringLiteral("High — ~30% recoverable")}));
    auto *footer = editor.findChild<QLabel *>(QStringLiteral("section.scanning.footer"));
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->text(), QStringLiteral("Higher correction survives more damage and bigger "
                                             "logos, but makes a denser code."));
}

TEST(StyleEditorWidget, ChoosingAnEntryEditsOnlyItsField)
{
    struct Row {
        const char *name;
        const char *picker;
        int index;
        std::function<bool(const QRStyle &)> applied;
    };
    // Each row picks one index and gives a predicate for the field it must set. Index 2 of the
    // module picker is Dot, and index 3 is Leaf among the eyes and High among the correction
    // levels.
    const Row rows[] = {
        {"modules", "moduleShapePicker", 2,
         [](const QRStyle &s) { return s.moduleShape == ModuleShape::dot; }},
        {"corners", "eyeShapePicker", 3,
         [](const QRStyle &s) { return s.eyeShape == EyeShape::leaf; }},
        {"correction", "correctionPicker", 3,
         [](const QRStyle &s) { return s.correction == Correction::high; }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        StyleEditor editor;
        QRStyle start;
        // Two unrelated fields are given non-default values, so a picker that rebuilt the style
        // from defaults would lose them and fail the checks below.
        start.transparentBackground = true;
        start.quietZone = 7;
        editor.setStyle(start);
        QSignalSpy spy(&editor, &StyleEditor::styleChanged);

        picker(editor, row.picker)->setCurrentIndex(row.index);
        // Exactly one styleChanged is expected for a single user choice.
        ASSERT_EQ(spy.count(), 1);
        // The spy stores the signal's QRStyle argument as a QVariant, so it is unwrapped here and
        // compared with what style() reports.
        const QRStyle emitted = spy.last().at(0).value<QRStyle>();
        EXPECT_TRUE(row.applied(emitted));
        EXPECT_EQ(emitted, editor.style());
        EXPECT_TRUE(emitted.transparentBackground);
        EXPECT_EQ(emitted.quietZone, 7);
    }
}

TEST(StyleEditorWidget, SetStyleShowsItSilently)
{
    StyleEditor editor;
    QSignalSpy spy(&editor, &StyleEditor::styleChanged);
    QRStyle style;
    style.moduleShape = ModuleShape::diamond;
    style.eyeShape = EyeShape::circle;
    style.correction = Correction::low;
    // setStyle must update every picker without emitting styleChanged.
    editor.setStyle(style);

    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(editor.style(), style);
    // The indices follow the order checked in PickersOfferEveryCaseInOrder: diamond is 3, circle
    // is 2 and low is 0.
    EXPECT_EQ(picker(editor, "moduleShapePicker")->currentIndex(), 3);
    EXPECT_EQ(picker(editor, "eyeShapePicker")->currentIndex(), 2);
    EXPECT_EQ(picker(editor, "correctionPicker")->currentIndex(), 0);
}

namespace {

using velmora::test::child;

// Uses isHidden rather than isVisible because the editor is never shown here. Qt reports every
// child of an unshown widget as not visible, while isHidden reflects only an explicit hide. A null
// widget counts as not shown.
bool shown(const QWidget *widget)
{
    return widget && !widget->isHidden();
}

// Finds a named child of the editor, so a row's visibility can be checked through shown().
QWidget *row(const StyleEditor &editor, const char *name)
{
    return child<QWidget>(editor, name);
}

// A file in `dir` holding `bytes`; its path.
QString writeFile(const QTemporaryDir &dir, const char *name, const QByteArray &bytes)
{
    // EXPECT rather than ASSERT is used, so a failed open is reported but the path is still
    // returned to the caller.
    QFile file(dir.filePath(QString::fromLatin1(name)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

// Encodes a 16×16 single-colour PNG in memory. The same bytes are written to disk and later
// compared byte for byte with the style's logoData.
QByteArray pngBytes(QColor color)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

TEST(StyleEditorWidget, GradientAndTransparencyShowTheirRowsAndKeepHiddenValues)
{
    StyleEditor editor;
    QRStyle start;
    start.foreground = {0.8, 0.8, 0.8, 1}; // too light on white: the contrast warning fires
    start.foregroundEnd = {0.1, 0.2, 0.3, 1};
    start.gradientAngle = 120;
    // With gradient off, the fade and angle rows start hidden even though the style carries values
    // for them.
    editor.setStyle(start);
    EXPECT_FALSE(shown(row(editor, "fadeToField")));
    EXPECT_FALSE(shown(row(editor, "angleRow")));
    EXPECT_TRUE(shown(row(editor, "backgroundField")));
    EXPECT_TRUE(shown(row(editor, "contrastWarning")));

    auto *gradient = child<QCheckBox>(editor, "gradientToggle");
    gradient->click();
    EXPECT_TRUE(editor.style().gradientEnabled);
    EXPECT_TRUE(shown(row(editor, "fadeToField")));
    EXPECT_TRUE(shown(row(editor, "angleRow")));
    // The angle label shows the 120 kept from the start style, not a default.
    EXPECT_EQ(child<QLabel>(editor, "angleLabel")->text(), QStringLiteral("120°"));
    gradient->click();
    EXPECT_FALSE(shown(row(editor, "fadeToField")));
    // Turning the gradient off hides its rows but keeps foregroundEnd and gradientAngle. Turning
    // it on again restores them.
    EXPECT_EQ(editor.style().foregroundEnd, start.foregroundEnd);
    EXPECT_EQ(editor.style().gradientAngle, 120);

    // Transparency hides the background field, yet the contrast warning stays because the pale ink
    // is now judged against the pages the code may land on.
    child<QCheckBox>(editor, "transparentToggle")->click();
    EXPECT_TRUE(editor.style().transparentBackground);
    EXPECT_FALSE(shown(row(editor, "backgroundField")));
    // A see-through background is judged on the pages the code may land on.
    EXPECT_TRUE(shown(row(editor, "contrastWarning")));
    EXPECT_TRUE(child<QLabel>(editor, "contrastWarning.text")->text().contains(QStringLiteral("page")));
    EXPECT_EQ(editor.style().background, start.background);
}

TEST(StyleEditorWidget, AngleSliderStoresWholeDegrees)
{
    struct Row {
        int tenths;
        double stored;
        const char *label;
    };
    // The slider works in tenths of a degree, and the stored angle rounds half up. So 446 gives
    // 44.6 and stores 45, 444 gives 44, 3595 gives 359.5 and stores 360, and 5 gives 0.5 and
    // stores 1.
    for (const Row &r : {Row{446, 45, "45°"}, Row{444, 44, "44°"}, Row{3595, 360, "360°"},
                         Row{5, 1, "1°"}}) {
        SCOPED_TRACE(r.tenths);
        StyleEditor editor;
        QRStyle start;
        start.gradientEnabled = true;
        editor.setStyle(start);
        child<QSlider>(editor, "angleSlider")->setValue(r.tenths);
        EXPECT_EQ(editor.style().gradientAngle, r.stored);
        EXPECT_EQ(child<QLabel>(editor, "angleLabel")->text(), QString::fromUtf8(r.label));
    }
}

TEST(StyleEditorWidget, LogoImportKeepsBytesAndSettingsAndReportsBadFiles)
{
    QTemporaryDir dir;
    const QByteArray red = pngBytes(Qt::red);
    const QString png = writeFile(dir, "logo.png", red);
    const QString text = writeFile(dir, "notes.png", "just some words\n");
    const QString huge = dir.filePath(QStringLiteral("huge.png"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One byte over maxLogoFileBytes, so the size check alone must reject this file, whatever
        // it contains.
        ASSERT_TRUE(file.resize(maxLogoFileBytes + 1));
    }

    StyleEditor editor;
    QRStyle start;
    start.logoScale = 0.3;
    start.logoPadding = 0.05;
    editor.setStyle(start);
    EXPECT_TRUE(shown(row(editor, "addLogoButton")));
    EXPECT_FALSE(shown(row(editor, "logoButtons")));
    EXPECT_FALSE(shown(row(editor, "logoSizeSlider")));

    QSignalSpy edits(&editor, &StyleEditor::styleChanged);
    editor.importLogo(png);
    // Import finishes asynchronously, so the test waits for the single styleChanged before
    // inspecting the style.
    ASSERT_TRUE(QTest::qWaitFor([&] { return edits.count() == 1; }));
    EXPECT_EQ(editor.style().logoData, red); // the file's bytes, unchanged
    EXPECT_FALSE(shown(row(editor, "addLogoButton")));
    EXPECT_TRUE(shown(row(editor, "logoButtons")));
    for (const char *slider : {"logoSizeSlider", "logoPaddingSlider", "logoRoundingSlider"})
        EXPECT_TRUE(shown(row(editor, slider))) << slider;
    // Importing keeps the earlier size and padding rather than resetting them.
    EXPECT_EQ(editor.style().logoScale, 0.3);
    EXPECT_EQ(child<QSlider>(editor, "logoSizeSlider")->value(), 846); // (0.3 - 0.08) / 0.26
    EXPECT_TRUE(shown(row(editor, "logoWarning")));                    // (0.3 + 0.1)^2 covers more than Medium spares

    struct Bad {
        QString path;
        QString error;
    };
    for (const Bad &bad : {Bad{text, QStringLiteral("That file isn't an image Velmora can read.")},
                           Bad{huge, QStringLiteral("That image is larger than 20 MB. Choose a smaller file.")},
                           Bad{dir.filePath(QStringLiteral("missing.png")), {}}}) {
        SCOPED_TRACE(bad.path.toStdString());
        editor.importLogo(bad.path);
        // Waits first for the import to end and then for its error to appear, so a check made
        // between the two cannot pass by accident.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !editor.isImportingLogo(); }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !editor.logoImportError().isEmpty(); }));
        if (!bad.error.isEmpty()) {
            EXPECT_EQ(editor.logoImportError(), bad.error);
        }
        EXPECT_TRUE(shown(row(editor, "logoError")));
        EXPECT_EQ(editor.style().logoData, red); // the old logo stays
    }
    // None of the three failures emitted styleChanged. Only the good PNG counted.
    EXPECT_EQ(edits.count(), 1);

    child<QPushButton>(editor, "removeLogoButton")->click();
    EXPECT_FALSE(editor.style().hasLogo());
    // Removing the logo clears its bytes but keeps its scale for the next logo.
    EXPECT_EQ(editor.style().logoScale, 0.3);
    EXPECT_TRUE(shown(row(editor, "addLogoButton")));
}

TEST(StyleEditorWidget, TheLogoRowsKeepTheirHeightAfterAFailedImport)
{
    QTemporaryDir dir;
    const QString text = writeFile(dir, "notes.png", "just some words\n");
    const QString png = writeFile(dir, "logo.png", pngBytes(Qt::red));
    QWidget window;
    auto *editor = new StyleEditor;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(editor);
    // The window is shown so the layout assigns real heights to the sliders.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // A failed import first shows the error row, then a good one replaces it. The sliders must not
    // stay squeezed by that earlier layout.
    editor->importLogo(text);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->logoImportError().isEmpty(); }));
    editor->importLogo(png);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->style().hasLogo(); }));
    // Flushes pending layout requests so the heights below come from the final layout.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (const char *name : {"logoSizeSlider", "logoPaddingSlider", "logoRoundingSlider"}) {
        auto *slider = child<QSlider>(*editor, name);
        ASSERT_TRUE(slider->isVisible()) << name;
        EXPECT_GE(slider->height(), slider->minimumSizeHint().height()) << name;
    }
}

TEST(StyleEditorWidget, AStalledLogoReadLeavesTheNextChoiceFree)
{
    QTemporaryDir dir;
    const QByteArray red = pngBytes(Qt::red);
    const QString stalled = writeFile(dir, "stalled.png", pngBytes(Qt::blue));
    const QString good = writeFile(dir, "good.png", red);
    std::promise<void> release, done;
    std::shared_future<void> released = release.get_future().share();
    std::future<void> finished = done.get_future();
    std::atomic_int stalledReads = 0;
    auto editor = std::make_unique<StyleEditor>();
    // Replaces the reader so that only the stalled path blocks until released. The future is
    // captured by value, while the counter and promise are locals that outlive the editor.
    editor->logoReader()->setReadFunction([&, released](const QString &path, const std::atomic_bool *cancel) {
        if (path != stalled)
            return readLogoFile(path, cancel);
        released.wait(); // a file on a mount that stopped answering
        LogoImport read = readLogoFile(path, cancel);
        // Both stalled reads, from the first and the third import, must return before done is set.
        // Only then is the test sure that neither can still deliver.
        if (++stalledReads == 2)
            done.set_value();
        return read;
    });
    QSignalSpy edits(editor.get(), &StyleEditor::styleChanged);
    editor->importLogo(stalled);
    // A pending read must not disable the add button, so the user can choose another file.
    EXPECT_TRUE(child<QPushButton>(*editor, "addLogoButton")->isEnabled());
    // The later choice wins even though the stalled read started first.
    editor->importLogo(good);
    ASSERT_TRUE(QTest::qWaitFor([&] { return edits.count() == 1; }));
    EXPECT_EQ(editor->style().logoData, red);

    editor->importLogo(stalled);
    // Destroys the editor while the third read is still blocked. The reset must not wait for the
    // read, or the test would hang, because the read is only released on the next line.
    editor.reset(); // closing the window waits for nothing
    release.set_value();
    finished.wait();
    // Delivers anything queued by the released reads. None may reach the editor, so the edit count
    // stays at 1.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(edits.count(), 1) << "neither stalled read landed";
}

TEST(StyleEditorWidget, QuietZoneStepsWithinItsRangeAndNotesANarrowMargin)
{
    StyleEditor editor;
    auto *stepper = child<QSpinBox>(editor, "quietZoneStepper");
    EXPECT_EQ(stepper->text(), QStringLiteral("4 modules"));
    EXPECT_FALSE(shown(row(editor, "quietZoneNote")));
    // The default is 4 modules, and going down to 3 shows the narrow-margin note.
    stepper->stepDown();
    EXPECT_EQ(editor.style().quietZone, 3);
    EXPECT_TRUE(shown(row(editor, "quietZoneNote")));
    // Six steps down from 3 would reach −3, but the value clamps at 0. Twenty steps up from 0
    // would reach 20, but it clamps at 12, where the note is hidden again.
    for (int i = 0; i < 6; ++i)
        stepper->stepDown();
    EXPECT_EQ(editor.style().quietZone, 0);
    for (int i = 0; i < 20; ++i)
        stepper->stepUp();
    EXPECT_EQ(editor.style().quietZone, 12);
    EXPECT_EQ(stepper->text(), QStringLiteral("12 modules"));
    EXPECT_FALSE(shown(row(editor, "quietZoneNote")));
}

TEST(StyleEditorWidget, WheelOverAnUnfocusedControlLeavesItAlone)
{
    QWidget window;
    auto *editor = new StyleEditor;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(editor);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto *stepper = child<QSpinBox>(*editor, "quietZoneStepper");
    // An angle delta of 120 is one notch up, sent straight to the spin box without moving the
    // mouse.
    auto wheel = [&] {
        const QPointF at(stepper->width() / 2.0, stepper->height() / 2.0);
        QWheelEvent event(at, stepper->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(stepper, &event);
    };
    wheel();
    // Unfocused, the wheel is ignored and the value stays 4. Once focused, the same notch steps it
    // to 5.
    EXPECT_EQ(editor->style().quietZone, 4);
    stepper->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stepper->hasFocus(); }));
    wheel();
    EXPECT_EQ(editor->style().quietZone, 5);
}

TEST(StyleEditorWidget, TheLogoWarningCountsWhatThePlateCostsTheSymbolOnShow)
{
    // A large logo at level Q: its plate's area looks affordable, but over
    // this symbol it takes more codewords from one block than Q restores.
    const QString text = QStringLiteral("https://velmora.example/");
    QRStyle style;
    style.correction = Correction::quartile;
    style.logoData = pngBytes(Qt::red);
    style.logoScale = 0.34;
    StyleEditor editor;
    editor.setStyle(style);
    // With no symbol yet, the warning is judged by area alone, and 0.34 at Quartile passes that
    // estimate.
    EXPECT_FALSE(shown(row(editor, "logoWarning"))) << "no symbol yet: the area estimate";

    const QRMatrix matrix = *generateMatrix(text, Correction::quartile);
    editor.setMatrix(matrix);
    EXPECT_TRUE(shown(row(editor, "logoWarning")));
    // It names the size that fits, and the Size slider marks it.
    const double fits = *largestFittingLogoScale(style, matrix);
    EXPECT_GT(fits, 0.08);
    EXPECT_LT(fits, 0.34);
    // The message rounds that size to a whole percent with lround, so 0.2 would read "Shrink the
    // logo to 20 %".
    EXPECT_TRUE(child<QLabel>(editor, "logoWarning.text")
                    ->text()
                    .contains(QStringLiteral("Shrink the logo to %1 %").arg(std::lround(fits * 100))));
    // The Size slider carries the same value as its budgetEnd property, so the slider can mark
    // where the logo stops fitting.
    EXPECT_EQ(child<QSlider>(editor, "logoSizeSlider")->property("budgetEnd").toDouble(), fits);

    // A smaller logo fits the same symbol.
    style.logoScale = 0.2;
    editor.setStyle(style);
    EXPECT_FALSE(shown(row(editor, "logoWarning")));

    style.logoScale = 0.34;
    editor.setStyle(style);
    EXPECT_TRUE(shown(row(editor, "logoWarning")));
    // Clearing the matrix returns to the area estimate, which hides the warning again.
    editor.setMatrix(std::nullopt);
    EXPECT_FALSE(shown(row(editor, "logoWarning")));
}

TEST(StyleEditorWidget, AFirstLogoStartsAsLargeAsTheSymbolAllows)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("logo.png"));
    QFile file(png);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pngBytes(Qt::red));
    file.close();
    // A short link at Low: the usual 0.22 hides more than Low repairs.
    const QRMatrix matrix = *generateMatrix(QStringLiteral("https://velmora.example/a"), Correction::low);
    QRStyle style;
    style.correction = Correction::low;
    StyleEditor editor;
    editor.setStyle(style);
    editor.setMatrix(matrix);
    QSignalSpy edits(&editor, &StyleEditor::styleChanged);
    editor.importLogo(png);
    ASSERT_TRUE(QTest::qWaitFor([&] { return edits.count() == 1; }));
    // The first logo's scale is newLogoScale for this symbol, floored at 0.08. The test requires
    // it below the usual 0.22 and expects no warning at that size.
    const double expected = std::max(0.08, newLogoScale(style, matrix));
    EXPECT_LT(expected, 0.22);
    EXPECT_EQ(editor.style().logoScale, expected);
    EXPECT_FALSE(shown(row(editor, "logoWarning")));
}

TEST(StyleEditorWidget, ALogoThatIsNoImageIsSaidBesideTheLogo)
{
    QRStyle style;
    // These bytes are not an image, so the warning must appear from setStyle alone, with no import
    // involved.
    style.logoData = QByteArrayLiteral("not an image");
    StyleEditor editor;
    editor.setStyle(style);
    EXPECT_TRUE(shown(row(editor, "logoUnreadableWarning")));
    EXPECT_EQ(child<QLabel>(editor, "logoUnreadableWarning.text")->text(),
              QStringLiteral("The logo can't be read as an image, so the code is drawn without it."));

    style.logoData = pngBytes(Qt::red);
    editor.setStyle(style);
    EXPECT_FALSE(shown(row(editor, "logoUnreadableWarning")));
}

TEST(StyleEditorWidget, CircleEyesCarryANoteOnTheirMargin)
{
    StyleEditor editor;
    for (const EyeShape eyes : allEyeShapes) {
        SCOPED_TRACE(storedValue(eyes).toStdString());
        // Casting the enum to an index relies on the picker listing the eye shapes in enum order.
        picker(editor, "eyeShapePicker")->setCurrentIndex(static_cast<int>(eyes));
        ASSERT_EQ(editor.style().eyeShape, eyes);
        // Only circle eyes show the note, and its text must match roundedEyesNote for the current
        // style.
        EXPECT_EQ(shown(row(editor, "eyeShapeNote")), eyes == EyeShape::circle);
        if (eyes == EyeShape::circle) {
            EXPECT_EQ(child<QLabel>(editor, "eyeShapeNote.text")->text(), roundedEyesNote(editor.style())->message);
        }
    }
}
