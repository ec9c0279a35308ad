/*
 * Checks that matrixFromBitmap recovers a generated QRMatrix from images drawn at one pixel per
 * module, across margins, vertical flips and pixel formats, and that it gives nullopt for shapes
 * that are not a square symbol grid. It also pins down the helpers the read-back is built from:
 * readGrayModules turns Grayscale8 pixels into a PixelMask, hasFinderPattern tests for a 7 by 7
 * finder at a given origin, and uprightGrid flips a grid whose top-right finder is missing. Every
 * test gets its inputs through the local generated helper.
 */
#include "symbol/MatrixGenerator.h"
#include "symbol/MatrixReadBack.h"
#include "support/MatrixBitmap.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace velmora {
namespace {

// Unwraps generateMatrix for texts each test picks to fit the chosen level; the Q_ASSERT catches
// an empty result in debug builds.
QRMatrix generated(const QString &text, Correction correction)
{
    std::optional<QRMatrix> matrix = generateMatrix(text, correction);
    Q_ASSERT(matrix);
    return *matrix;
}

TEST(MatrixReadBack, PlainRenderingsReadBackExactly)
{
    // Three symbol sizes: the shortest possible text, a longer URL at high correction, and a
    // 2953-character text at low correction that gives a far larger grid.
    const QRMatrix matrices[] = {
        generated(QStringLiteral("A"), Correction::medium),
        generated(QStringLiteral("https://example.com/a/rather/longer/path?with=query"), Correction::high),
        generated(QString(2953, u'z'), Correction::low),
    };
    // The formats cover 8-bit grey, 32-bit colour without and with alpha, 1-bit and palette
    // images, so every conversion path into the reader is exercised.
    const struct {
        const char *name;
        QImage::Format format;
    } formats[] = {{"grey", QImage::Format_Grayscale8},
                   {"rgb32", QImage::Format_RGB32},
                   {"argb32", QImage::Format_ARGB32},
                   {"mono", QImage::Format_Mono},
                   {"indexed", QImage::Format_Indexed8}};

    // Each matrix meets each margin, orientation and format: 3 × 4 × 2 × 5 = 120 cases.
    for (const QRMatrix &matrix : matrices) {
        for (int margin : {0, 1, 4, 10}) {
            for (bool upsideDown : {false, true}) {
                for (const auto &format : formats) {
                    SCOPED_TRACE(QStringLiteral("size %1, margin %2, %3, %4")
                                     .arg(matrix.size)
                                     .arg(margin)
                                     .arg(upsideDown ? QStringLiteral("upside down") : QStringLiteral("upright"))
                                     .arg(QLatin1String(format.name))
                                     .toStdString());
                    // At one pixel per module the image is matrix.size + 2 × margin pixels square;
                    // margin 0 puts dark modules right on the image edge, so no quiet zone can be
                    // assumed.
                    QImage image = test::drawMatrix(matrix, 1, margin);
                    // mirrored(false, true) flips only vertically, which the reader must undo to
                    // get the original matrix back.
                    if (upsideDown)
                        image = image.mirrored(false, true);
                    image = image.convertToFormat(format.format);
                    EXPECT_EQ(matrixFromBitmap(image), matrix);
                }
            }
        }
    }
}

TEST(MatrixReadBack, TransparentBackgroundCountsAsLight)
{
    // Dark modules on a fully transparent background, as a rendering with no
    // background colour gives it: transparent black must not read as dark.
    const QRMatrix matrix = generated(QStringLiteral("transparent"), Correction::quartile);
    // A margin of 3 on every side, so the grid has to be cropped out of the image.
    const int margin = 3;
    QImage image(matrix.size + 2 * margin, matrix.size + 2 * margin, QImage::Format_ARGB32);
    // Qt::transparent is zero alpha with zero colour channels, which would read as black if alpha
    // were ignored.
    image.fill(Qt::transparent);
    for (int row = 0; row < matrix.size; ++row)
        for (int column = 0; column < matrix.size; ++column)
            if (matrix.isDark(column, row))
                image.setPixel(column + margin, row + margin, qRgba(20, 30, 90, 255));
    EXPECT_EQ(matrixFromBitmap(image), matrix);
}

TEST(MatrixReadBack, ShapesThatAreNoSymbolGiveNothing)
{
    // Builds a white Grayscale8 image with one black box; an empty QRect leaves the image all
    // light.
    const auto boxImage = [](int width, int height, QRect box) {
        QImage image(width, height, QImage::Format_Grayscale8);
        image.fill(255);
        if (!box.isEmpty()) {
            QPainter painter(&image);
            painter.fillRect(box, Qt::black);
        }
        return image;
    };
    // Each row is a near miss: a box one module off square, a square of 20 (smaller than the 21 of
    // the smallest symbol), and two dots whose extent is 21 wide but 20 tall.
    const struct {
        const char *name;
        QImage image;
    } rows[] = {
        {"null image", QImage()},
        {"all light", boxImage(40, 40, {})},
        {"box one row taller than wide", boxImage(40, 40, QRect(3, 3, 21, 22))},
        {"box one column wider than tall", boxImage(40, 40, QRect(3, 3, 22, 21))},
        {"square box of 20", boxImage(40, 40, QRect(5, 5, 20, 20))},
        {"two dots spanning 21 by 20", [&] {
             QImage image = boxImage(40, 40, {});
             // Dots at (2, 2) and (22, 21) span columns 2 to 22 and rows 2 to 21: 21 by 20.
             image.setPixel(2, 2, 0);
             image.setPixel(22, 21, 0);
             return image;
         }()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(matrixFromBitmap(row.image), std::nullopt);
    }

    // A dark square of 21 is a square box: it crops, but is kept as it is.
    const std::optional<QRMatrix> square = matrixFromBitmap(boxImage(30, 30, QRect(4, 5, 21, 21)));
    ASSERT_TRUE(square.has_value());
    EXPECT_EQ(square->size, 21);
}

TEST(MatrixReadBack, GreyBelowHalfIsDarkOnEveryPaddedRow)
{
    // Three pixels per row leave padding at the end of each scan line.
    QImage gray(3, 2, QImage::Format_Grayscale8);
    // The values straddle the threshold: 127 reads dark and 128 light, so the cut sits just below
    // 128; 1 is dark and 200 light. Row-major this gives {true, true, false, false, true, false}.
    const uchar values[2][3] = {{0, 127, 128}, {255, 1, 200}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            gray.scanLine(y)[x] = values[y][x];
    const std::optional<PixelMask> mask = readGrayModules(gray);
    ASSERT_TRUE(mask.has_value());
    EXPECT_EQ(*mask, (PixelMask{3, 2, {true, true, false, false, true, false}}));

    // Only Grayscale8 is accepted; an RGB32 copy of the same pixels and a null image both give
    // nullopt.
    EXPECT_EQ(readGrayModules(gray.convertToFormat(QImage::Format_RGB32)), std::nullopt);
    EXPECT_EQ(readGrayModules(QImage()), std::nullopt);
}

TEST(MatrixReadBack, FinderPatternMustLieWhollyInsideTheGrid)
{
    const QRMatrix matrix = generated(QStringLiteral("finder"), Correction::low);
    // far is the origin of a 7-module pattern flush against the right or bottom edge.
    const int far = matrix.size - 7;
    const struct {
        int column, row;
        bool finder;
        // clang-format off
    } rows[] = {
        {0, 0, true},      {far, 0, true},      {0, far, true},      {far, far, false},
        {1, 0, false},     {0, 1, false},       {-1, 0, false},      {far + 1, 0, false},
        {0, far + 1, false},
    };
    // clang-format on
    for (const auto &row : rows) {
        SCOPED_TRACE(QStringLiteral("(%1, %2)").arg(row.column).arg(row.row).toStdString());
        EXPECT_EQ(hasFinderPattern(matrix, row.column, row.row), row.finder);
    }
}

TEST(MatrixReadBack, OnlyAGridWithoutTopRightFinderIsTurned)
{
    const QRMatrix matrix = generated(QStringLiteral("orientation"), Correction::medium);
    // Row r of the copy takes source row size - 1 - r: a vertical flip, which leaves finders
    // top-left, bottom-left and bottom-right, with top-right empty.
    QRMatrix upsideDown = matrix;
    for (int row = 0; row < matrix.size; ++row)
        for (int column = 0; column < matrix.size; ++column)
            upsideDown.modules[static_cast<std::size_t>(row) * matrix.size + column] =
                matrix.isDark(column, matrix.size - 1 - row);
    // The missing top-right finder is what makes uprightGrid flip the grid back; the upright
    // matrix stays as it is.
    EXPECT_EQ(uprightGrid(upsideDown), matrix);
    EXPECT_EQ(uprightGrid(matrix), matrix);

    // Finders in all four corners: nothing says it is upside down.
    QRMatrix fourFinders = matrix;
    const int far = matrix.size - 7;
    // Copies the top-left finder's 7 by 7 modules into the bottom-right corner.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            fourFinders.modules[static_cast<std::size_t>(far + y) * matrix.size + far + x] =
                matrix.isDark(x, y);
    EXPECT_EQ(uprightGrid(fourFinders), fourFinders);
}

} // namespace
} // namespace velmora
