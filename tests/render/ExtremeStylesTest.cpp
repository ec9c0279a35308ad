// Styles as a hand-edited or hostile file may hold them: numbers at the ends
// of what a double can carry, logos far larger than any output. Every output
// is made, well-formed and, where the style leaves the symbol visible, scans.

#include "render/ExportFormat.h"
#include "render/ExportSize.h"
#include "scan/LogoCheck.h"
#include "render/LogoImage_p.h"
#include "render/SymbolPainter_p.h"
#include "support/ScanDecode.h"
#include "symbol/MatrixGenerator.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <limits>

namespace velmora {
namespace {

// This text is encoded into every symbol and must come back from the scanner unchanged wherever a
// row is expected to scan.
const QString payloadText = QStringLiteral("https://extreme.example/styles");

// The quality of 90 matters only for lossy formats such as JPEG; a failed write is recorded as a
// test failure, but the bytes, possibly empty, are still returned.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(90);
    EXPECT_TRUE(writer.write(image)) << format;
    return bytes;
}

QByteArray solidLogo(QSize size, QColor colour, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return encoded(image, format);
}

TEST(ExtremeStyles, EveryNumberAFileCanHoldGivesAWholeOutput)
{
    const auto matrix = generateMatrix(payloadText, Correction::high);
    ASSERT_TRUE(matrix);
    // `huge` is the largest finite double and `tiny` the smallest positive subnormal, the two ends
    // a stored number can reach.
    const double huge = std::numeric_limits<double>::max();
    const double tiny = std::numeric_limits<double>::denorm_min();
    struct Row {
        const char *name;
        std::function<void(QRStyle &)> edit;
        bool scans; ///< false where the style itself hides the symbol
    };
    // The rows that do not scan are the logo scaled or padded to cover the symbol and the quiet
    // zone at either end of int; every other row must still decode.
    const Row rows[] = {
        {"logo scale huge", [&](QRStyle &s) { s.logoScale = huge; }, false},
        {"logo scale 1e308", [](QRStyle &s) { s.logoScale = 1e308; }, false},
        {"logo scale tiny", [&](QRStyle &s) { s.logoScale = tiny; s.logoPadding = 0; }, true},
        {"logo scale -1e308", [](QRStyle &s) { s.logoScale = -1e308; }, true},
        {"logo padding 1e308", [](QRStyle &s) { s.logoPadding = 1e308; }, false},
        {"logo padding tiny", [&](QRStyle &s) { s.logoPadding = tiny; }, true},
        {"corner radius 1e308", [](QRStyle &s) { s.logoCornerRadius = 1e308; }, true},
        {"gradient angle 1e308", [](QRStyle &s) { s.gradientEnabled = true; s.gradientAngle = 1e308; }, true},
        {"gradient angle -huge", [&](QRStyle &s) { s.gradientEnabled = true; s.gradientAngle = -huge; }, true},
        {"gradient angle tiny", [&](QRStyle &s) { s.gradientEnabled = true; s.gradientAngle = tiny; }, true},
        {"quiet zone INT_MAX", [](QRStyle &s) { s.quietZone = INT_MAX; }, false},
        {"quiet zone INT_MIN", [](QRStyle &s) { s.quietZone = INT_MIN; }, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QRStyle style;
        style.correction = Correction::high;
        // Each row starts from a 40 x 30 red PNG logo, so edits to the logo's scale, padding and
        // corners act on a real image.
        style.logoData = solidLogo(QSize(40, 30), Qt::red, "PNG");
        row.edit(style);

        const auto png = exportData(ExportFormat::png, *matrix, style, 330);
        ASSERT_TRUE(png);
        const QImage image = QImage::fromData(*png);
        // Whatever the style holds, the PNG must decode at exactly the 330 px side that was asked
        // for.
        ASSERT_EQ(image.size(), QSize(330, 330));
        if (row.scans) {
            EXPECT_EQ(test::decodeWithZXing(image), payloadText.toUtf8());
        }

        const auto svg = exportData(ExportFormat::svg, *matrix, style, 330);
        ASSERT_TRUE(svg);
        // The text "nan" or "inf" would appear where a non-finite number was printed into the SVG,
        // so neither may occur.
        for (const char *word : {"nan", "inf"})
            EXPECT_FALSE(svg->contains(word)) << word;

        const auto pdf = exportData(ExportFormat::pdf, *matrix, style, 330);
        ASSERT_TRUE(pdf);
        EXPECT_TRUE(pdf->startsWith("%PDF-"));
    }
}

TEST(ExtremeStyles, LargeLogosAreDecodedScaledDownAndDrawn)
{
    // The decoder refuses images whose pixels need more memory than its
    // limit; lowered here so that a small test image stands for a photo.
    const int savedLimit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(20); // MiB: 2048 x 2048 fits, 3000 x 2400 does not
    const auto matrix = generateMatrix(payloadText, Correction::high);
    ASSERT_TRUE(matrix);
    for (const char *format : {"PNG", "JPEG"}) {
        SCOPED_TRACE(format);
        QRStyle style;
        style.correction = Correction::high;
        // At 3000 x 2400 the logo exceeds the lowered limit, so it must be scaled down to be
        // decoded at all.
        style.logoData = solidLogo(QSize(3000, 2400), QColor(220, 0, 0), format);
        style.logoPadding = 0;

        const std::optional<QImage> logo = decodeLogo(style);
        ASSERT_TRUE(logo);
        // The longer side is held to maxLogoPixels and the 5:4 shape kept: 2400/3000 gives
        // maxLogoPixels * 4 / 5 for the height.
        EXPECT_EQ(logo->size(), QSize(maxLogoPixels, maxLogoPixels * 4 / 5));

        const QImage image = QImage::fromData(*exportData(ExportFormat::png, *matrix, style, 400));
        // With padding at 0, the centre pixel (200, 200) of the 400 px export falls on the logo,
        // so it must read as the logo's red.
        const QColor centre = image.pixelColor(200, 200);
        EXPECT_GT(centre.red(), 200);
        EXPECT_LT(centre.green(), 30);
        // Both vector formats must embed the logo, the SVG as an `<image>` element and the PDF as
        // an image XObject.
        EXPECT_TRUE(exportData(ExportFormat::svg, *matrix, style, 400)->contains("<image"));
        EXPECT_TRUE(exportData(ExportFormat::pdf, *matrix, style, 400)->contains("/Subtype /Image"));
    }
    QImageReader::setAllocationLimit(savedLimit);
}

TEST(ExtremeStyles, OnlyALogoThatCannotBeDecodedAtAllIsLeftOut)
{
    QByteArray broken = solidLogo(QSize(40, 40), Qt::blue, "PNG");
    broken[20] = char(broken[20] ^ 0x55); // inside the header chunk: its checksum fails
    struct Row {
        const char *name;
        QByteArray bytes;
        bool reported;
    };
    const Row rows[] = {
        {"whole PNG", solidLogo(QSize(40, 40), Qt::blue, "PNG"), false},
        {"PNG with a broken header", broken, true},
        {"cut-off PNG", solidLogo(QSize(40, 40), Qt::blue, "PNG").left(60), true},
        {"no image at all", QByteArrayLiteral("not an image"), true},
        {"empty bytes", QByteArray(""), true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QRStyle style;
        style.logoData = row.bytes;
        // decodeLogo fails exactly for the rows whose bytes are reported, so a whole PNG is drawn
        // and every other row is left out.
        EXPECT_EQ(decodeLogo(style).has_value(), !row.reported);
        // What is left out is said, beside the logo's controls and in `check`.
        const std::optional<StyleWarning> warning = logoUnreadable(style);
        ASSERT_EQ(warning.has_value(), row.reported);
        if (warning) {
            // Each warning is filed under the logo section of the style.
            EXPECT_EQ(warning->section, StyleSection::logo);
        }
    }
    EXPECT_FALSE(logoUnreadable(QRStyle{})) << "no logo, nothing to read";
}

} // namespace
} // namespace velmora
