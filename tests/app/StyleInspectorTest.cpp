// Every control of the style inspector, used in the real window content,
// reaches the live preview; only the correction level builds a new matrix.

#include "app/CodeEditorView.h"
#include "widgets/ColorField_p.h"
#include "widgets/ColorPickerPopover_p.h"
#include "app/CommandBus.h"
#include "app/ContentView.h"
#include "library/CodeStore.h"
#include "library/StyleStore.h"
#include "widgets/CodePreview.h"
#include "widgets/StyleEditor.h"
#include "support/ChildWidget.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace velmora;
using velmora::test::child;

namespace {

// Opens the named colour field's picker, clicks the swatch whose object name ends in `hex` exactly
// as written, and closes the picker again.
void pickSwatch(StyleEditor &editor, const char *field, const char *hex)
{
    ColorPickerPopover *picker = child<ColorField>(editor, field)->openPicker();
    child<QAbstractButton>(*picker, (QStringLiteral("colorPicker.swatch.") + QLatin1String(hex)).toLatin1().constData())
        ->click();
    picker->close();
}

} // namespace

TEST(StyleInspector, EveryControlRedrawsThePreviewAndOnlyCorrectionRegenerates)
{
    QTemporaryDir codes, styles, files;
    CodeStore store(codes.path());
    StyleStore styleStore(styles.path());
    CommandBus bus;
    ContentView content(&store, &styleStore, &bus);
    // Any alert is recorded as a failure while the test goes on.
    content.setAlertPresenter([](const QString &message) { ADD_FAILURE() << message.toStdString(); });
    content.resize(1060, 720);
    content.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&content));

    SavedCode code;
    code.payload.kind = PayloadKind::text;
    code.payload.text.body = QStringLiteral("Every control reaches the preview");
    content.openCode(code);
    CodePreview *preview = content.editor()->preview();
    StyleEditor &editor = *content.editor()->styleEditor();
    // Each step compares against the previous preview image, so one must exist before the loop
    // starts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview->image().has_value(); }));

    QImage logo(12, 12, QImage::Format_ARGB32);
    logo.fill(Qt::darkCyan);
    const QString logoPath = files.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(logo.save(logoPath));

    // One action on the inspector; `regenerates` marks the single step expected to raise the
    // generation count.
    struct Step {
        const char *name;
        std::function<void()> act;
        bool regenerates = false;
    };
    // Steps run in order and act on the style left by earlier ones. 'fade to' and 'angle' follow
    // the gradient toggle, and the three logo sliders sit between adding and removing the logo,
    // because every step must change both the style and the image.
    const Step steps[] = {
        {"modules", [&] { child<QComboBox>(editor, "moduleShapePicker")->setCurrentIndex(1); }},
        {"corners", [&] { child<QComboBox>(editor, "eyeShapePicker")->setCurrentIndex(2); }},
        {"foreground", [&] { pickSwatch(editor, "foregroundField", "1E40AF"); }},
        {"gradient", [&] { child<QCheckBox>(editor, "gradientToggle")->click(); }},
        {"fade to", [&] { pickSwatch(editor, "fadeToField", "F50057"); }},
        {"angle", [&] { child<QSlider>(editor, "angleSlider")->setValue(1200); }},
        {"background", [&] { pickSwatch(editor, "backgroundField", "FDE68A"); }},
        {"transparent", [&] { child<QCheckBox>(editor, "transparentToggle")->click(); }},
        {"add logo", [&] {
             // The step waits for styleChanged, so the import has reached the style before the
             // loop reads the draft.
             QSignalSpy done(&editor, &StyleEditor::styleChanged);
             editor.importLogo(logoPath);
             ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() > 0; }));
         }},
        {"logo size", [&] { child<QSlider>(editor, "logoSizeSlider")->setValue(900); }},
        {"logo padding", [&] { child<QSlider>(editor, "logoPaddingSlider")->setValue(900); }},
        {"logo rounding", [&] { child<QSlider>(editor, "logoRoundingSlider")->setValue(50); }},
        {"remove logo", [&] { child<QPushButton>(editor, "removeLogoButton")->click(); }},
        {"quiet zone", [&] { child<QSpinBox>(editor, "quietZoneStepper")->setValue(9); }},
        {"correction", [&] { child<QComboBox>(editor, "correctionPicker")->setCurrentIndex(3); }, true},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        const QImage before = *preview->image();
        const int generations = content.generationCount();
        const QRStyle style = content.draft().style;
        step.act();
        // Every step must leave the draft's style different from what it was before.
        EXPECT_NE(content.draft().style, style);
        // The redraw can land after the action returns, so this polls until an image exists and
        // differs from the one captured.
        ASSERT_TRUE(QTest::qWaitFor([&] { return preview->image() && *preview->image() != before; }));
        // Only the correction step may add exactly one generation. For every other step, an
        // unchanged count shows the preview was redrawn from the existing matrix.
        EXPECT_EQ(content.generationCount(), generations + (step.regenerates ? 1 : 0));
    }
}
