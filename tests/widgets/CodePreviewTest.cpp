// The live preview: when it re-renders, what it shows without a matrix, the
// checkerboard behind transparent codes, and what a drag carries.

#include "widgets/Checkerboard_p.h"
#include "widgets/CodePreview.h"
#include "symbol/MatrixGenerator.h"

#include <QCoreApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

QRMatrix matrixFor(const char *text)
{
    // Dereferences the optional directly; callers pass short Latin-1 texts that fit at medium
    // correction.
    return *generateMatrix(QString::fromLatin1(text), Correction::medium);
}

// Renderings run on the event loop; let the queued run happen.
void settle()
{
    // One processEvents pass lets the render queued by the setters run.
    QCoreApplication::processEvents();
}

QByteArray logoBytes()
{
    // Any non-empty bytes will do; the test only needs a logo that compares equal by content.
    QByteArray bytes("\x89PNG-not-really-but-counts-as-a-logo");
    return bytes;
}

constexpr int checkerGrey = 222; // 0.87 of 255

} // namespace

TEST(CodePreviewWidget, RendersOncePerKey)
{
    CodePreview preview;
    // Setting a width while there is no matrix renders nothing.
    preview.setRenderWidth(84);
    settle();
    EXPECT_EQ(preview.renderCount(), 0);

    QRStyle style;
    style.logoData = logoBytes();
    // Matrix and style set before the event loop runs collapse into a single render.
    preview.setMatrix(matrixFor("first"));
    preview.setStyle(style);
    settle();
    EXPECT_EQ(preview.renderCount(), 1) << "matrix and style set together render once";
    ASSERT_TRUE(preview.image().has_value());
    EXPECT_EQ(preview.image()->width(), 84);

    QRStyle twin; // same values, built on its own, logo bytes copied afresh
    // A separately built byte array with the same content, so style equality has to compare bytes,
    // not shared storage.
    twin.logoData = QByteArray(logoBytes().constData(), logoBytes().size());
    preview.setStyle(twin);
    preview.setProblem(QStringLiteral("Something"));
    // Width changes alone do not re-render; the width is only read when the next render runs.
    preview.setRenderWidth(120);
    settle();
    EXPECT_EQ(preview.renderCount(), 1) << "equal style, problem and width are not part of the key";

    // A quiet zone change alters the key, so the second render happens at the current width of
    // 120.
    twin.quietZone = 2;
    preview.setStyle(twin);
    settle();
    EXPECT_EQ(preview.renderCount(), 2);
    EXPECT_EQ(preview.image()->width(), 120) << "a new rendering uses the current width";

    preview.setMatrix(matrixFor("second"));
    settle();
    EXPECT_EQ(preview.renderCount(), 3);

    // A change undone before the event loop runs leaves nothing to redo.
    preview.setMatrix(matrixFor("third"));
    preview.setMatrix(matrixFor("second"));
    settle();
    // The key after both setters equals the one already rendered, so the count stays at 3.
    EXPECT_EQ(preview.renderCount(), 3);
}

TEST(CodePreviewWidget, RenderKeysCompareMatricesAndStyles)
{
    // RenderKey pairs an optional matrix with a style; keys that compare equal must also hash
    // equally.
    const RenderKey none{std::nullopt, QRStyle{}};
    const RenderKey first{matrixFor("a"), QRStyle{}};
    QRStyle dotted;
    dotted.moduleShape = ModuleShape::dot;
    EXPECT_EQ(none, (RenderKey{std::nullopt, QRStyle{}}));
    EXPECT_EQ(first, (RenderKey{matrixFor("a"), QRStyle{}}));
    EXPECT_EQ(qHash(first), qHash(RenderKey{matrixFor("a"), QRStyle{}}));
    EXPECT_NE(none, first);
    EXPECT_NE(first, (RenderKey{matrixFor("b"), QRStyle{}}));
    EXPECT_NE(first, (RenderKey{matrixFor("a"), dotted}));
}

TEST(CodePreviewWidget, ShowsEmptyProblemAndImageStates)
{
    CodePreview preview;
    preview.setRenderWidth(84);
    preview.resize(200, 200);
    preview.show();
    settle();
    EXPECT_FALSE(preview.image().has_value());
    // With no matrix the empty state shows its placeholder text and symbol.
    EXPECT_EQ(preview.stateText(), QStringLiteral("Your code appears here"));
    EXPECT_EQ(preview.stateSymbolName(), QStringLiteral("qrcode"));

    // A problem replaces the empty state's text, symbol and accessible name at once, without
    // waiting for the event loop.
    preview.setProblem(QStringLiteral("Too much content."));
    EXPECT_EQ(preview.stateText(), QStringLiteral("Too much content."));
    EXPECT_EQ(preview.stateSymbolName(), QStringLiteral("exclamationmark.triangle"));
    EXPECT_EQ(preview.accessibleName(), QStringLiteral("Too much content."));

    preview.setProblem(std::nullopt);
    // Clearing the problem and giving a matrix shows the image, empties the state text and hides
    // the "preview.state" child.
    preview.setMatrix(matrixFor("shown"));
    settle();
    ASSERT_TRUE(preview.image().has_value());
    EXPECT_TRUE(preview.stateText().isEmpty());
    EXPECT_TRUE(preview.stateSymbolName().isEmpty());
    EXPECT_EQ(preview.accessibleName(), QStringLiteral("QR code preview"));
    EXPECT_FALSE(preview.findChild<QWidget *>(QStringLiteral("preview.state"))->isVisible());

    // A bitmap the renderer refuses brings the empty state back.
    preview.setRenderWidth(40000);
    // A new style changes the key, so the oversized width of 40000 is actually tried.
    QRStyle other;
    other.quietZone = 1;
    preview.setStyle(other);
    settle();
    EXPECT_FALSE(preview.image().has_value());
    EXPECT_EQ(preview.stateText(), QStringLiteral("Your code appears here"));
    EXPECT_TRUE(preview.findChild<QWidget *>(QStringLiteral("preview.state"))->isVisible());
}

TEST(CodePreviewWidget, SquareFrame)
{
    CodePreview preview;
    EXPECT_TRUE(preview.hasHeightForWidth());
    // The frame stays square: height equals width.
    EXPECT_EQ(preview.heightForWidth(408), 408);
}

TEST(Checkerboard, CellsStartGreyAndAreCutAtTheEdges)
{
    // 25 by 20 with 10-pixel cells, so the third column of cells is cut to 5 pixels and both rows
    // are whole.
    QImage canvas(25, 20, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    Checkerboard{10}.paint(painter, QSizeF(25, 20));
    painter.end();

    struct Probe {
        int x, y;
        int level;
    };
    // Columns 0-9, 10-19 and the 5-wide 20-24; rows 0-9 and 10-19.
    // clang-format off
    const Probe probes[] = {{0, 0, checkerGrey},   {9, 9, checkerGrey},   {10, 0, 255},
                            {19, 9, 255},          {20, 0, checkerGrey},  {24, 9, checkerGrey},
                            {0, 10, 255},          {10, 10, checkerGrey}, {24, 19, 255},
                            {15, 19, checkerGrey}};
    // clang-format on
    for (const Probe &probe : probes) {
        SCOPED_TRACE(testing::Message() << probe.x << "," << probe.y);
        // Each probe must be opaque and neutral, within 1 of its expected level.
        const QColor pixel = canvas.pixelColor(probe.x, probe.y);
        EXPECT_EQ(pixel.alpha(), 255);
        EXPECT_NEAR(pixel.red(), probe.level, 1);
        EXPECT_EQ(pixel.red(), pixel.green());
        EXPECT_EQ(pixel.red(), pixel.blue());
    }
}

TEST(CodePreviewWidget, CheckerboardShowsThroughOnlyTransparentCodes)
{
    CodePreview preview;
    // The render width is larger than the widget; the grab is taken at the 200-pixel widget size.
    preview.setRenderWidth(600);
    preview.setMatrix(matrixFor("quiet zone"));
    preview.resize(200, 200);
    preview.show();

    struct Row {
        const char *name;
        bool transparent;
        int topLeftCell; // level at (5, 5), inside the first checker cell
        int secondCell;  // level at (15, 5), inside the second
    };
    // An opaque white background covers the board; a transparent one lets grey show in the first
    // cell and white in the second.
    const Row rows[] = {{"opaque white", false, 255, 255},
                        {"transparent", true, checkerGrey, 255}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QRStyle style;
        style.transparentBackground = row.transparent;
        preview.setStyle(style);
        settle();
        const QImage shot = preview.grab().toImage();
        EXPECT_NEAR(shot.pixelColor(5, 5).red(), row.topLeftCell, 2);
        EXPECT_NEAR(shot.pixelColor(15, 5).red(), row.secondCell, 2);
        // The symbol itself is drawn: the top-left finder's dark ring.
        const int ring = qRound(4.5 * 200 / 29.0); // 21 modules plus a quiet zone of 4
        // The ring must read dark under both backgrounds.
        EXPECT_LT(shot.pixelColor(ring, ring).red(), 60);
    }
}

TEST(CodePreviewWidget, DragCarriesTheShareFile)
{
    CodePreview preview;
    // Without a drag file there is no mime data and no drag pixmap.
    EXPECT_EQ(preview.createDragMimeData(), nullptr);
    EXPECT_TRUE(preview.dragPixmap().isNull());

    const QString path = QStringLiteral("/tmp/velmora-share/Menu card.png");
    preview.setDragFile(path);
    // The caller owns the returned mime data.
    std::unique_ptr<QMimeData> data(preview.createDragMimeData());
    ASSERT_TRUE(data);
    ASSERT_EQ(data->urls().size(), 1);
    // The path contains a space; the URL must match QUrl::fromLocalFile's encoding of it.
    EXPECT_EQ(data->urls().first(), QUrl::fromLocalFile(path));
    EXPECT_FALSE(preview.dragPixmap().isNull());

    preview.setDragFile(std::nullopt);
    // Clearing the drag file turns dragging off again.
    EXPECT_EQ(preview.createDragMimeData(), nullptr);
}
