// The export bar's printed sizes: a unit beside the size, a resolution for a
// PNG only, and exports that carry the printed size exactly.

#include "support/ChildWidget.h"
#include "app/CodeEditorView.h"
#include "app/CommandBus.h"
#include "app/ContentView.h"
#include "app/ExportBar.h"
#include "library/CodeStore.h"
#include "library/StyleStore.h"

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QImageReader>
#include <QSignalSpy>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

using test::child;

// Sets the index and emits activated by hand, since setCurrentIndex alone does not emit activated,
// which Qt emits only for user choices. A failed ASSERT here returns from this helper only.
void choose(ExportBar &bar, const char *picker, const QString &text)
{
    auto *box = child<QComboBox>(bar, picker);
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    box->setCurrentIndex(index);
    emit box->activated(index);
}

QStringList entries(const ExportBar &bar, const char *picker)
{
    auto *box = child<QComboBox>(bar, picker);
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

TEST(ExportBarPrint, APrintedSizeExportsExactly)
{
    QTemporaryDir codes, styles;
    CodeStore store(codes.path());
    StyleStore styleStore(styles.path());
    CommandBus bus;
    ContentView content(&store, &styleStore, &bus);
    QList<QByteArray> exported;
    // The presenter records the exported bytes instead of showing a dialog, so each export button
    // click adds one entry.
    content.setSaveDialogPresenter([&](const ExportOffer &offer, auto) { exported << offer.document.data; });
    SavedCode code;
    code.payload.link.url = QStringLiteral("https://velmora.example/print");
    content.openCode(code);
    content.show();
    ExportBar &bar = *content.editor()->exportBar();
    QSignalSpy sizes(&bar, &ExportBar::sizeChosen);
    auto *dpi = child<QComboBox>(bar, "dpiPicker");
    EXPECT_FALSE(dpi->isVisible()) << "a pixel size has no resolution to choose";
    EXPECT_FALSE(child<QComboBox>(bar, "unitPicker")->accessibleName().isEmpty());
    EXPECT_FALSE(dpi->accessibleName().isEmpty());

    // Choosing millimetres replaces the size list with printed lengths and brings up the
    // resolution picker.
    choose(bar, "unitPicker", QStringLiteral("mm"));
    EXPECT_EQ(entries(bar, "sizePicker"),
              QStringList({"20 mm", "30 mm", "50 mm", "80 mm", "100 mm"}));
    EXPECT_TRUE(dpi->isVisible());
    // The size others read stays in pixels: 30 mm at 300 dpi.
    EXPECT_EQ(bar.size(), 354);
    ASSERT_EQ(sizes.size(), 1);
    // The switch emits sizeChosen exactly once, and its ExportSize converts to the same 354
    // pixels.
    EXPECT_EQ(sizes.takeFirst()[0].value<ExportSize>().pixels(), 354);
    EXPECT_EQ(content.exportSize(), 354);

    choose(bar, "dpiPicker", QStringLiteral("600 dpi"));
    // The same 30 mm at 600 dpi is about 708.66 pixels, which rounds to 709.
    EXPECT_EQ(bar.size(), 709);
    child<QPushButton>(bar, "exportButton")->click();
    ASSERT_EQ(exported.size(), 1);
    QByteArray png = exported.takeFirst();
    QBuffer buffer(&png);
    const QImage image = QImageReader(&buffer, "png").read();
    EXPECT_EQ(image.width(), 709);
    // Dots per metre times 0.0254 metres per inch gives the resolution stored in the PNG, which
    // must be 600 dpi.
    EXPECT_EQ(qRound(image.dotsPerMeterX() * 0.0254), 600);

    // A vector page is the printed size itself: no resolution to choose.
    child<QToolButton>(bar, "format.svg")->click();
    EXPECT_FALSE(dpi->isVisible());
    EXPECT_EQ(entries(bar, "unitPicker").first(), QStringLiteral("pt"));
    choose(bar, "unitPicker", QStringLiteral("in"));
    choose(bar, "sizePicker", QStringLiteral("2 in"));
    // At 72 points to the inch, 2 in is 144 points.
    EXPECT_EQ(bar.size(), 144);
    child<QPushButton>(bar, "exportButton")->click();
    ASSERT_EQ(exported.size(), 1);
    // The SVG carries the printed size in inches while its view box stays in points.
    EXPECT_TRUE(exported[0].contains("width=\"2in\" height=\"2in\" viewBox=\"0 0 144 144\""));

    // Setting a size from outside is a size in pixels or points again.
    content.setExportSize({512});
    // A plain size set from outside resets the unit to pixels with no resolution; an SVG still
    // labels it in points.
    EXPECT_EQ(bar.exportSize(), (ExportSize{512, SizeUnit::pixels, 0}));
    EXPECT_EQ(child<QComboBox>(bar, "sizePicker")->currentText(), QStringLiteral("512 pt"));
}

} // namespace
