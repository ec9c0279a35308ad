// Every look a user can pick must still scan. Each combination of module
// shape, eye shape, gradient, background and logo is rendered once per size
// and read by two independent readers in-process, zxing-cpp and libzbar. The
// SVG and PDF outputs are rasterised by librsvg and poppler and must both scan
// (zbarimg, as a separate program, reads those files) and look like the PNG.
//
// There is no list of expected misses: every look reads in both readers.

#include "RasterFixtures.h"

#include "library/SampleLibrary.h"
#include "render/PdfWriter.h"
#include "render/RasterRenderer.h"
#include "render/SvgWriter.h"
#include "support/ScanDecode.h"
#include "symbol/MatrixReadBack.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <vector>

namespace velmora {
namespace {

using test::runTool;

const QString payload = QStringLiteral("https://velmora.example/scan?id=42&ref=styled");

const QRMatrix &scanMatrix()
{
    static const QRMatrix matrix = *generateMatrix(payload, Correction::medium);
    return matrix;
}

struct ScanCase {
    ModuleShape module;
    EyeShape eye;
    bool gradient;
    bool transparent;
    bool logo;

    // e.g. "dot-leaf-gradient-transparent-logo"; also the file name stem.
    QString name() const
    {
        return QStringLiteral("%1-%2-%3-%4%5")
            .arg(storedValue(module), storedValue(eye),
                 gradient ? QStringLiteral("gradient") : QStringLiteral("solid"),
                 transparent ? QStringLiteral("transparent") : QStringLiteral("opaque"),
                 logo ? QStringLiteral("-logo") : QString());
    }

    QRStyle style() const
    {
        QRStyle style;
        style.moduleShape = module;
        style.eyeShape = eye;
        style.gradientEnabled = gradient;
        style.gradientAngle = 45;
        style.transparentBackground = transparent;
        if (logo)
            style.logoData = sampleLogoData();
        return style;
    }
};

std::vector<ScanCase> allCases()
{
    std::vector<ScanCase> cases;
    for (ModuleShape module : allModuleShapes)
        for (EyeShape eye : allEyeShapes)
            for (bool gradient : {false, true})
                for (bool transparent : {false, true})
                    for (bool logo : {false, true})
                        cases.push_back({module, eye, gradient, transparent, logo});
    return cases;
}

QImage renderOnWhite(const ScanCase &scanCase, int pixels)
{
    const std::optional<QImage> image = renderImage(scanMatrix(), scanCase.style(), pixels);
    return image ? onWhite(*image) : QImage();
}

// Every miss is a fault in our rendering: no look is allowed to be unreadable.
void checkMisses(const QString &reader, int pixels, const QStringList &misses)
{
    for (const QString &miss : misses)
        ADD_FAILURE() << reader.toStdString() << " cannot read " << miss.toStdString() << " at "
                      << pixels << " pixels";
}

void zxingReadsEveryCase(int pixels)
{
    ASSERT_TRUE(sampleLogoData()) << "the bundled logo is missing";
    QStringList misses;
    for (const ScanCase &scanCase : allCases()) {
        const QImage image = renderOnWhite(scanCase, pixels);
        ASSERT_FALSE(image.isNull()) << scanCase.name().toStdString();
        if (test::decodeWithZXing(image) != payload.toUtf8())
            misses << scanCase.name();
    }
    checkMisses(QStringLiteral("zxing"), pixels, misses);
}

TEST(ScanStyles, ZXingReadsEveryStyleAt256Pixels)
{
    zxingReadsEveryCase(256);
}

TEST(ScanStyles, ZXingReadsEveryStyleAt1024Pixels)
{
    zxingReadsEveryCase(1024);
}

void zbarReadsEveryCase(int pixels)
{
    ASSERT_TRUE(sampleLogoData()) << "the bundled logo is missing";
    QStringList misses;
    for (const ScanCase &scanCase : allCases()) {
        const QImage image = renderOnWhite(scanCase, pixels);
        ASSERT_FALSE(image.isNull()) << scanCase.name().toStdString();
        if (test::decodeWithZbar(image) != payload.toUtf8())
            misses << scanCase.name();
    }
    checkMisses(QStringLiteral("zbar"), pixels, misses);
}

TEST(ScanStyles, ZbarReadsEveryStyleAt256Pixels)
{
    zbarReadsEveryCase(256);
}

TEST(ScanStyles, ZbarReadsEveryStyleAt1024Pixels)
{
    zbarReadsEveryCase(1024);
}

// Mean absolute difference per colour channel of two same-sized opaque
// images, as a share of the full range 255.
double meanDifference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column)
            sum += std::abs(qRed(p[column]) - qRed(q[column])) + std::abs(qGreen(p[column]) - qGreen(q[column]))
                   + std::abs(qBlue(p[column]) - qBlue(q[column]));
    }
    return sum / (3.0 * 255.0 * x.width() * x.height());
}

// Vector outputs drawn by another engine differ from ours only along
// anti-aliased edges and in the logo's resampling: at most about 1 % of the
// range on average at 512 pixels. A misplaced or flipped outline costs far more.
constexpr double vectorDifferenceBound = 0.02;

// One case per shape pair, cycling through gradient, transparency and logo so
// every variant is covered without rasterising all of them.
std::vector<ScanCase> vectorCases()
{
    std::vector<ScanCase> cases;
    int i = 0;
    for (ModuleShape module : allModuleShapes)
        for (EyeShape eye : allEyeShapes) {
            cases.push_back({module, eye, (i & 1) != 0, (i & 2) != 0, (i & 4) != 0});
            ++i;
        }
    return cases;
}

enum class VectorFormat {
    svg,
    pdf,
};

void vectorOutputsScanAndMatch(VectorFormat format)
{
    ASSERT_TRUE(sampleLogoData());
    constexpr int side = 512; // SVG user units and PDF points, rasterised one per pixel
    QTemporaryDir dir;
    for (const ScanCase &scanCase : vectorCases()) {
        SCOPED_TRACE(scanCase.name().toStdString());
        const QRStyle style = scanCase.style();
        const QString stem = dir.filePath(scanCase.name());
        QString whyNot;
        QString pngPath;
        if (format == VectorFormat::svg) {
            QFile svg(stem + QStringLiteral(".svg"));
            ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
            svg.write(svgString(scanMatrix(), style, side).toUtf8());
            svg.close();
            pngPath = stem + QStringLiteral("-svg.png");
            ASSERT_TRUE(runTool(QStringLiteral("rsvg-convert"),
                                {QStringLiteral("-o"), pngPath, svg.fileName()}, &whyNot))
                << whyNot.toStdString();
        } else {
            const std::optional<QByteArray> pdf = pdfData(scanMatrix(), style, side);
            ASSERT_TRUE(pdf);
            QFile file(stem + QStringLiteral(".pdf"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*pdf);
            file.close();
            ASSERT_TRUE(runTool(QStringLiteral("pdftoppm"),
                                {QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-r"),
                                 QStringLiteral("72"), file.fileName(), stem + QStringLiteral("-pdf")},
                                &whyNot))
                << whyNot.toStdString();
            pngPath = stem + QStringLiteral("-pdf.png");
        }
        const QImage rasterised = onWhite(QImage(pngPath));
        ASSERT_EQ(rasterised.size(), QSize(side, side));
        EXPECT_EQ(test::decodeWithZXing(rasterised), payload.toUtf8());
        const QString paperPath = stem + QStringLiteral("-paper.png");
        ASSERT_TRUE(rasterised.save(paperPath, "PNG"));
        EXPECT_EQ(test::decodeWithZbar(paperPath), payload.toUtf8());
        EXPECT_LT(meanDifference(rasterised, renderOnWhite(scanCase, side)), vectorDifferenceBound);
    }
}

TEST(ScanStyles, SvgRasterisedByLibrsvgScansAndMatchesThePng)
{
    vectorOutputsScanAndMatch(VectorFormat::svg);
}

TEST(ScanStyles, PdfRasterisedByPopplerScansAndMatchesThePng)
{
    vectorOutputsScanAndMatch(VectorFormat::pdf);
}

} // namespace
} // namespace velmora
