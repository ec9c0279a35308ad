// Symbol icons draw something for every name the app uses, in the palette's
// text colour; the panel header shows its title in upper case with an
// accessory; an icon read from a PNG only when drawn gives the file's pixels;
// a wrapping label's remembered heights follow its text and font; a field's
// clear button comes with its first text.

#include "kit/ClearButton.h"
#include "kit/DeferredIconStyle.h"
#include "kit/FittedComboBox.h"
#include "kit/LazyPngIcon.h"
#include "kit/PanelHeader.h"
#include "kit/SymbolIcons.h"
#include "kit/WrappingLabel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QPainter>
#include <QPushButton>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Counts pixels more than half opaque (alpha above 128), so faint anti-aliased edges are not
// counted as ink; an empty image gives 0.
int opaquePixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 128;
    return count;
}

// Restores the application palette when the test ends.
struct PaletteGuard {
    // The palette is captured when the guard is built, so the guard must be declared before the
    // test's first setPalette call.
    QPalette saved = QApplication::palette();
    ~PaletteGuard() { QApplication::setPalette(saved); }
};

} // namespace

TEST(SymbolIcons, EveryNameTheAppUsesHasADrawingAndAThemeName)
{
    // This list is compared with knownSymbolNames() exactly, order included, so a symbol added to
    // the app must be added here in the same place.
    const QStringList used{"link", "text.alignleft",
                           "wifi", "person.crop.square",
                           "envelope", "message",
                           "phone", "mappin.and.ellipse",
                           "qrcode", "plus",
                           "tray.and.arrow.down", "square.and.arrow.down",
                           "square.and.arrow.up", "doc.on.doc",
                           "checkmark", "sparkles",
                           "exclamationmark.triangle", "info.circle",
                           "trash", "magnifyingglass", "paintpalette"};
    EXPECT_EQ(knownSymbolNames(), used);
    QList<QImage> drawings;
    for (const QString &name : used) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(themeIconName(name).isEmpty());
        EXPECT_FALSE(symbolIcon(name).isNull());
        // Each drawing is rendered at 48×48 from the built-in drawing rather than from a theme
        // icon, so its pixels can be counted.
        const QImage image = drawnSymbolIcon(name).pixmap(48, 48).toImage();
        ASSERT_EQ(image.size(), QSize(48, 48));
        const int ink = opaquePixels(image);
        // A 48×48 image has 2304 pixels, so a drawing needs more than 46 (2304 / 50 in integer
        // division) and fewer than 1728 (three quarters) opaque pixels.
        EXPECT_GT(ink, 48 * 48 / 50) << "draws a visible shape";
        EXPECT_LT(ink, 48 * 48 * 3 / 4) << "draws a shape, not a block";
        // Each new drawing is compared with every earlier one, so two names sharing a drawing fail
        // at the later name.
        for (const QImage &other : drawings)
            EXPECT_NE(image, other) << "each symbol has its own drawing";
        drawings << image;
    }
}

TEST(SymbolIcons, UnknownNamesGiveNothing)
{
    EXPECT_TRUE(symbolIcon(QStringLiteral("no.such.symbol")).isNull());
    EXPECT_TRUE(drawnSymbolIcon(QString()).isNull());
    // Names match case-sensitively: "qrcode" is known, but "QRCODE" has no theme name.
    EXPECT_TRUE(themeIconName(QStringLiteral("QRCODE")).isEmpty());
    QImage canvas(16, 16, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    // paintIcon reports false for an unknown name, and the canvas check below shows it also
    // painted nothing.
    EXPECT_FALSE(paintIcon(painter, QRectF(0, 0, 16, 16), QStringLiteral("nope"), Qt::black));
    // The painter is ended before the canvas is read, so all painting on the image is finished.
    painter.end();
    EXPECT_EQ(opaquePixels(canvas), 0);
}

TEST(SymbolIcons, DrawnIconsFollowThePaletteTextColour)
{
    PaletteGuard guard;
    struct Row {
        const char *name;
        QIcon::Mode mode;
        QPalette::ColorGroup group;
    };
    // Each row pairs an icon mode with the palette group whose WindowText colour the drawn icon
    // should take.
    const Row rows[] = {{"normal", QIcon::Normal, QPalette::Active},
                        {"disabled", QIcon::Disabled, QPalette::Disabled}};
    QPalette palette = QApplication::palette();
    // Each group gets its own colour, so a drawing that used the wrong group's colour fails the
    // rgb comparison.
    palette.setColor(QPalette::Active, QPalette::WindowText, QColor(200, 0, 0));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0, 0, 200));
    QApplication::setPalette(palette);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QImage image =
            drawnSymbolIcon(QStringLiteral("plus")).pixmap(32, 32, row.mode).toImage();
        // The centre of the 32×32 "plus" is where its strokes cross, so it must be fully opaque
        // and carry the exact text colour with no blending.
        const QColor centre = image.pixelColor(16, 16);
        EXPECT_EQ(centre.alpha(), 255);
        EXPECT_EQ(centre.rgb(), palette.color(row.group, QPalette::WindowText).rgb());
    }
}

TEST(PanelHeaderWidget, UpperCaseTitleAndTrailingAccessory)
{
    PanelHeader header(QStringLiteral("Export"));
    // The title label is found by its object name, so renaming it breaks this lookup.
    auto *label = header.findChild<QLabel *>(QStringLiteral("panelHeader.title"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QStringLiteral("EXPORT"));
    // title() keeps the text as given; only the label shows it upper-cased.
    EXPECT_EQ(header.title(), QStringLiteral("Export"));
    EXPECT_EQ(header.accessory(), nullptr);

    // QPointer turns null when the button is deleted, which lets the test see that the later
    // replacement destroys it.
    QPointer<QPushButton> first = new QPushButton(QStringLiteral("One"));
    header.setAccessory(first);
    // The header is given a size and shown, and events are processed, so the layout places the
    // accessory before positions are compared.
    header.resize(300, 30);
    header.show();
    QApplication::processEvents();
    EXPECT_EQ(first->parentWidget(), &header);
    EXPECT_GT(first->x(), label->geometry().right()) << "accessory at the trailing end";

    header.setAccessory(new QPushButton(QStringLiteral("Two")));
    EXPECT_TRUE(first.isNull()) << "a replaced accessory is deleted";
    header.setAccessory(nullptr);
    EXPECT_EQ(header.accessory(), nullptr);
}

TEST(LazyPngIcon, GivesTheFilesPixelsNeverLargerThanTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("icon.png"));
    QImage drawn(48, 32, QImage::Format_ARGB32);
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            drawn.setPixel(x, y, qRgb(x * 5, y * 7, 200));
    ASSERT_TRUE(drawn.save(path, "PNG"));

    const QIcon icon = lazyPngIcon(path);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(48, 32)});
    // Asked for more than the file holds: the file's own pixels.
    const QImage whole = icon.pixmap(QSize(96, 96)).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(whole, drawn);
    // Asked for less: scaled down, keeping the proportions.
    EXPECT_EQ(icon.pixmap(QSize(24, 24)).size(), QSize(24, 16));

    // A missing file gives a null icon at once, so whether the file exists is known when the icon
    // is made, even though its pixels are read later.
    EXPECT_TRUE(lazyPngIcon(dir.filePath(QStringLiteral("missing.png"))).isNull());
}

TEST(WrappingLabel, RemembersHeightsOnlyForTheTextAndFontItHas)
{
    const QString longText = QStringLiteral("Higher correction survives more damage and bigger logos, but makes a denser code.");
    WrappingLabel label(longText);
    QLabel reference(longText);
    reference.setWordWrap(true);
    // The widths end with 120 again, so a height remembered for 120 must still be right after 400
    // was asked for in between.
    const auto expectSameAsQLabel = [&](const char *when) {
        for (int width : {60, 120, 400, 120})
            EXPECT_EQ(label.heightForWidth(width), reference.heightForWidth(width)) << when << " at " << width;
    };
    expectSameAsQLabel("at first");
    // Kept so the next step can show the narrow height shrinks with shorter text.
    const int tall = label.heightForWidth(60);

    // Every change goes to both labels so the plain QLabel stays the measure for the remembered
    // heights.
    label.setText(QStringLiteral("Short"));
    reference.setText(QStringLiteral("Short"));
    expectSameAsQLabel("after a new text");
    // The short text needs fewer lines at 60 pixels, showing the tall height was not kept across
    // setText.
    EXPECT_LT(label.heightForWidth(60), tall);

    QFont larger = label.font();
    larger.setPointSizeF(larger.pointSizeF() * 3);
    label.setFont(larger);
    reference.setFont(larger);
    expectSameAsQLabel("after a larger font");

    // Margins change heightForWidth too, so remembered heights must not outlast a margin change.
    label.setContentsMargins(0, 20, 0, 20);
    reference.setContentsMargins(0, 20, 0, 20);
    expectSameAsQLabel("after new margins");
}

TEST(ClearButton, ComesWithTheFieldsFirstTextAndClearsIt)
{
    QLineEdit empty;
    enableClearButtonWhenFilled(&empty);
    // Enabling on an empty field adds no button, and setting empty text again still adds none.
    EXPECT_FALSE(empty.isClearButtonEnabled());
    empty.setText(QString());
    EXPECT_FALSE(empty.isClearButtonEnabled());
    empty.setText(QStringLiteral("a"));
    ASSERT_TRUE(empty.isClearButtonEnabled());
    empty.clear();
    // Once added, the button is not taken away when the field empties.
    EXPECT_TRUE(empty.isClearButtonEnabled()) << "it stays for the next text";

    QLineEdit filled(QStringLiteral("Menu"));
    enableClearButtonWhenFilled(&filled);
    ASSERT_TRUE(filled.isClearButtonEnabled());
    // The clear button is looked up as the field's QToolButton child and clicked like a user
    // would.
    auto *clear = filled.findChild<QToolButton *>();
    ASSERT_NE(clear, nullptr);
    clear->click();
    EXPECT_TRUE(filled.text().isEmpty());
}

TEST(FittedComboBox, IsAsWideAsItsEntriesWithoutMakingThePopupBeforeItIsNeeded)
{
    FittedComboBox fitted;
    QComboBox reference;
    // AdjustToContents is the plain QComboBox policy whose size hints the fitted box must match.
    reference.setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Applies the same change to both boxes so they stay in step for each comparison.
    const auto bothDo = [&](const auto &change) {
        change(fitted);
        change(reference);
    };
    const auto expectSameWidth = [&](const char *when) {
        EXPECT_EQ(fitted.sizeHint(), reference.sizeHint()) << when;
        EXPECT_EQ(fitted.minimumSizeHint(), reference.minimumSizeHint()) << when;
    };

    bothDo([](QComboBox &picker) {
        // A layout may ask for the size before the entries are in.
        (void)picker.sizeHint();
        picker.addItems({QStringLiteral("px"), QStringLiteral("mm")});
        picker.show();
    });
    QApplication::processEvents();
    expectSameWidth("shown");
    // The fitted box must have measured its entries without creating its popup list view.
    EXPECT_EQ(fitted.findChild<QAbstractItemView *>(), nullptr) << "no popup list before it opens";

    bothDo([](QComboBox &picker) {
        picker.setItemText(0, QStringLiteral("Points, for print at any size"));
    });
    expectSameWidth("after a longer entry");
    bothDo([](QComboBox &picker) {
        picker.clear();
        picker.addItem(QStringLiteral("in"));
    });
    expectSameWidth("after fewer, shorter entries");
    // Adding an entry while hidden and then showing again checks that the width is refreshed even
    // when the change happens out of sight.
    bothDo([](QComboBox &picker) {
        picker.hide();
        picker.addItem(QStringLiteral("A longer entry added while hidden"));
        picker.show();
    });
    QApplication::processEvents();
    expectSameWidth("after an entry added while hidden");
}

TEST(DeferredIconStyle, DrawsTheBaseStylesIconsAndNothingOnceTheStyleIsGone)
{
    // Two separate Fusion styles: one to compare against, and one handed to the deferred style.
    QStyle *reference = QStyleFactory::create(QStringLiteral("Fusion"));
    ASSERT_NE(reference, nullptr);
    auto *deferred = new DeferredIconStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    for (QStyle::StandardPixmap which :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_LineEditClearButton,
          QStyle::SP_MessageBoxWarning, QStyle::SP_DialogOkButton}) {
        const QIcon expected = reference->standardIcon(which);
        const QIcon icon = deferred->standardIcon(which);
        // Beyond pixels, null-ness, listed sizes and actual sizes must match, so the deferred icon
        // reports the base icon's details too.
        EXPECT_EQ(icon.isNull(), expected.isNull()) << which;
        EXPECT_EQ(icon.availableSizes(), expected.availableSizes()) << which;
        for (int side : {16, 32}) {
            EXPECT_EQ(icon.actualSize(QSize(side, side)), expected.actualSize(QSize(side, side))) << which;
            // Both pixmaps are compared at 16 and 32 pixels.
            EXPECT_EQ(icon.pixmap(side).toImage(), expected.pixmap(side).toImage()) << which << " at " << side;
        }
    }
    // Taken before the deferred style is deleted and used afterwards, to show it then draws
    // nothing instead of reaching into the deleted style.
    const QIcon outlived = deferred->standardIcon(QStyle::SP_MessageBoxWarning);
    delete deferred;
    EXPECT_TRUE(outlived.isNull());
    EXPECT_TRUE(outlived.pixmap(16).isNull());
    delete reference;
}
