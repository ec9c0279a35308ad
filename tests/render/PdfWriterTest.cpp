// PDF pages from pdfData, checked with poppler's tools: page count and exact
// size, background, and that modules stay vector paths.

#include "RasterFixtures.h"

#include "render/PdfWriter.h"
#include "render/RasterRenderer.h"
#include "symbol/MatrixGenerator.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace velmora {
namespace {

using test::runTool;
using test::smallSymbol;

// Each test gets a fresh QTemporaryDir in dir, so every PDF and PNG written by save or by the
// poppler tools lands in one place and is removed with the fixture.
class PdfWriterTest : public ::testing::Test {
protected:
    // Writes the document to a file of its own and returns the path.
    QString save(const QByteArray &pdf, const QString &name = QStringLiteral("code.pdf"))
    {
        // Files share dir, so a second save under the same default name overwrites the first; the
        // looping tests rely on this to reuse code.pdf. The QFile closes when it goes out of scope
        // on return, so the tool that reads the path sees every byte.
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pdf);
        return path;
    }

    // Runs a poppler tool through runTool. A missing or failing program becomes a non-fatal
    // failure that carries the reason, and the empty optional still goes back so the caller can
    // ASSERT on it or give up.
    std::optional<QByteArray> tool(const QString &program, const QStringList &arguments)
    {
        QString whyNot;
        std::optional<QByteArray> out = runTool(program, arguments, &whyNot);
        if (!out)
            ADD_FAILURE() << whyNot.toStdString();
        return out;
    }

    // Number of images the page draws (soft masks not counted).
    int imageCount(const QString &path)
    {
        // pdfimages -list prints a header and a rule line, then one row per image, with the type
        // in the third column.
        const std::optional<QByteArray> list = tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
        // Returns -1 rather than 0 when the tool is unavailable, so a row that expects no images
        // fails instead of passing by accident.
        if (!list)
            return -1;
        int count = 0;
        for (const QByteArray &line : list->split('\n')) {
            // simplified() collapses the padding between columns to single spaces, so split(' ')
            // gives one entry per column.
            const QList<QByteArray> columns = line.simplified().split(' ');
            if (columns.size() > 2 && columns[2] == "image")
                ++count;
        }
        return count;
    }

    QTemporaryDir dir;
};

// Checks that pdfData gives a single page whose side in points matches the requested size exactly,
// fractional sizes included.
TEST_F(PdfWriterTest, OnePageOfExactlyTheRequestedSize)
{
    struct Row {
        double size;
        const char *pageSize;
    };
    // The fractional sizes 511.5 and 72.25 show that the page size is not rounded to whole points.
    // Each expected string includes the padding pdfinfo puts after its label.
    for (const Row &row : {Row{1024, "Page size:       1024 x 1024 pts"},
                           Row{511.5, "Page size:       511.5 x 511.5 pts"},
                           Row{72.25, "Page size:       72.25 x 72.25 pts"}}) {
        SCOPED_TRACE(row.size);
        const std::optional<QByteArray> pdf = pdfData(smallSymbol(), QRStyle{}, row.size);
        ASSERT_TRUE(pdf);
        // Every PDF file starts with the %PDF- header.
        EXPECT_TRUE(pdf->startsWith("%PDF-"));
        const std::optional<QByteArray> info = tool(QStringLiteral("pdfinfo"), {save(*pdf)});
        ASSERT_TRUE(info);
        // The trailing newline keeps a count such as 10 or 12 pages from also matching.
        EXPECT_TRUE(info->contains("Pages:           1\n")) << info->toStdString();
        EXPECT_TRUE(info->contains(row.pageSize)) << info->toStdString();
    }
}

// An opaque style must paint a white background, while a transparent one must leave the page
// unpainted. The modules must be drawn dark in both cases.
TEST_F(PdfWriterTest, BackgroundIsFilledOnlyWhenOpaque)
{
    for (const bool transparent : {false, true}) {
        SCOPED_TRACE(transparent ? "transparent" : "opaque");
        QRStyle style;
        style.transparentBackground = transparent;
        const std::optional<QByteArray> pdf = pdfData(smallSymbol(), style, 290);
        ASSERT_TRUE(pdf);
        // pdftocairo keeps unpainted areas transparent: a missing background
        // shows as alpha 0 rather than as the white of paper.
        const QString prefix = dir.filePath(QStringLiteral("page"));
        // At -r 72 one point is one pixel, so a 290-point page gives the 290 x 290 image checked
        // next.
        ASSERT_TRUE(tool(QStringLiteral("pdftocairo"),
                         {QStringLiteral("-png"), QStringLiteral("-transp"), QStringLiteral("-singlefile"),
                          QStringLiteral("-r"), QStringLiteral("72"), save(*pdf), prefix}));
        const QImage page(prefix + QStringLiteral(".png"));
        ASSERT_EQ(page.size(), QSize(290, 290));
        // (5, 5) lies in the quiet zone, away from any module.
        const QRgb corner = page.pixel(5, 5);
        if (transparent)
            EXPECT_EQ(qAlpha(corner), 0);
        else
            EXPECT_EQ(corner, qRgba(255, 255, 255, 255));
        // The top-left pupil (modules 2..4 inside a 40-point border) is dark either way.
        const QRgb pupil = page.pixel(75, 75);
        // The 290 points hold 29 cells of 10, so pupil modules 2..4 cover 60..90 and (75, 75) is
        // the pupil's centre. Alpha 255 and a grey below 40 show that the modules are painted
        // opaque and dark even on a transparent page.
        EXPECT_EQ(qAlpha(pupil), 255);
        EXPECT_LT(qGray(pupil), 40);
    }
}

TEST_F(PdfWriterTest, ModulesAreVectorPathsAndOnlyTheLogoIsAnImage)
{
    // A 64 x 32 two-tone PNG from the fixtures, shared by both rows that have a logo.
    const QByteArray logo = test::twoToneLogo(64, 32);
    struct Row {
        const char *name;
        ModuleShape shape;
        bool gradient;
        bool transparent;
        std::optional<QByteArray> logo;
        int images;
    };
    // Only rows with a decodable logo expect an embedded image. The "nope" bytes still give a
    // valid PDF, since the ASSERT below must pass, but the logo is left out, so there are zero
    // images.
    const Row rows[] = {
        {"square, solid", ModuleShape::square, false, false, std::nullopt, 0},
        {"rounded, gradient", ModuleShape::rounded, true, false, std::nullopt, 0},
        {"dot, transparent", ModuleShape::dot, false, true, std::nullopt, 0},
        {"diamond, gradient, transparent", ModuleShape::diamond, true, true, std::nullopt, 0},
        {"logo on an opaque plate", ModuleShape::square, false, false, logo, 1},
        {"logo cut out of a transparent page", ModuleShape::rounded, true, true, logo, 1},
        {"logo that does not decode", ModuleShape::square, false, false, QByteArray("nope"), 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QRStyle style;
        style.moduleShape = row.shape;
        style.gradientEnabled = row.gradient;
        style.transparentBackground = row.transparent;
        style.logoData = row.logo;
        const std::optional<QByteArray> pdf = pdfData(smallSymbol(), style, 512);
        ASSERT_TRUE(pdf);
        // If pdfimages is missing, imageCount returns -1, which fails every row.
        EXPECT_EQ(imageCount(save(*pdf)), row.images);
        // A gradient is a real axial shading, not a bitmap of one.
        EXPECT_EQ(pdf->contains("/ShadingType 2"), row.gradient);
    }
}

// The page writes opaque rounded modules more briefly than as outlines; a
// see-through colour must not come out darker where the brief form overlaps
// itself. Compared at the centre of every dark module, away from the edges
// where two rasterisers may differ.
TEST_F(PdfWriterTest, RoundedModulesMatchTheBitmapOpaqueOrSeeThrough)
{
    // A longer text with high correction gives a larger symbol than smallSymbol. It is generated
    // once and used by all four variants.
    const QRMatrix matrix = *generateMatrix(QStringLiteral("https://velmora.example/pdf"), Correction::high);
    constexpr int side = 290;
    // The +8 is a quiet zone of four modules on each side. For a 21-module symbol, cell would be
    // 290 / 29 = 10 pixels.
    const double cell = double(side) / (matrix.size + 8);
    // Two alphas times gradient on or off gives four renders, each compared with the bitmap
    // renderer.
    for (const double alpha : {1.0, 0.5}) {
        for (const bool gradient : {false, true}) {
            SCOPED_TRACE(testing::Message() << "alpha " << alpha << (gradient ? ", gradient" : ""));
            QRStyle style;
            style.moduleShape = ModuleShape::rounded;
            style.foreground = RGBAColor{0.1, 0.2, 0.6, alpha};
            style.foregroundEnd = RGBAColor{0.6, 0.1, 0.2, alpha};
            style.gradientEnabled = gradient;
            const std::optional<QByteArray> pdf = pdfData(matrix, style, side);
            ASSERT_TRUE(pdf);
            const QString prefix = dir.filePath(QStringLiteral("rounded"));
            // pdftoppm is run without transparency, so only the colour channels are compared
            // below.
            ASSERT_TRUE(tool(QStringLiteral("pdftoppm"),
                             {QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-r"),
                              QStringLiteral("72"), save(*pdf), prefix}));
            const QImage page(prefix + QStringLiteral(".png"));
            // renderImage gets the same style and side, so it serves as the reference bitmap for
            // the same geometry.
            const std::optional<QImage> bitmap = renderImage(matrix, style, side);
            ASSERT_TRUE(bitmap);
            ASSERT_EQ(page.size(), bitmap->size());
            int largest = 0;
            for (int row = 0; row < matrix.size; ++row)
                for (int column = 0; column < matrix.size; ++column) {
                    if (!matrix.isDark(column, row))
                        continue;
                    // (column + 4.5) * cell is the centre of the module after the 4-module border.
                    // The int conversion picks the pixel holding that point, e.g. cell 10 and
                    // column 0 give pixel 45.
                    const int x = int((column + 4.5) * cell), y = int((row + 4.5) * cell);
                    const QRgb p = page.pixel(x, y), q = bitmap->pixel(x, y);
                    // Keeps the largest difference in any one colour channel over all dark
                    // modules. Alpha is not compared.
                    largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                        std::abs(qBlue(p) - qBlue(q))});
                }
            // Allows 12 steps out of 255, so a darker overlap from a see-through colour would show
            // up.
            EXPECT_LE(largest, 12);
        }
    }
}

// The style includes a gradient and a logo, so shading and image objects must also be written the
// same way on every call.
TEST_F(PdfWriterTest, SameInputGivesSameBytes)
{
    QRStyle style;
    style.gradientEnabled = true;
    style.logoData = test::twoToneLogo(30, 30);
    EXPECT_EQ(pdfData(smallSymbol(), style, 300), pdfData(smallSymbol(), style, 300));
}

TEST_F(PdfWriterTest, RefusesPagesWithoutPositiveExtentAndMalformedMatrices)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Zero and -10 are not positive, and NaN and infinity are not finite extents, so each one must
    // yield no PDF.
    for (const double size : {0.0, -10.0, nan, inf}) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(pdfData(smallSymbol(), QRStyle{}, size));
    }
    // An empty matrix is refused, as is a grid of side 21 that holds 3 modules instead of 441.
    EXPECT_FALSE(pdfData(QRMatrix{}, QRStyle{}, 100));
    EXPECT_FALSE(pdfData(QRMatrix{21, std::vector<bool>(3, true)}, QRStyle{}, 100));
}

} // namespace
} // namespace velmora
