// The scan check and the logo budget, proved with the real readers: what the
// budget calls fitting must read, what it calls too much must not, and every
// built-in sample and starter style must read at the sizes people export.

#include "content/PayloadEncoding.h"
#include "content/SampleLibrary.h"
#include "library/StarterStyles.h"
#include "render/RasterRenderer.h"
#include "render/StyleChecks.h"
#include "scan/ScanCheck.h"
#include "symbol/MatrixGenerator.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace velmora {
namespace {

// Versions 2, 3 and 4 at L/M, Q and H respectively.
const char *const shortLink = "https://velmora.example/a";
// Versions 3, 4, 5 and 6 at L, M, Q and H.
const char *const mediumLink = "https://velmora.example/scan?id=42&ref=styled-code-x";
// Versions 6, 7, 9 and 10 at L, M, Q and H: an alignment pattern at the centre from version 7.
const char *const longLink = "https://velmora.example/scan?id=42&ref=styled-code-with-a-much-longer-"
                             "tail-to-reach-version-twelve-0123456789abcdef";

bool readsInBoth(const QImage &image, const QByteArray &expected)
{
    for (ScanReader reader : allScanReaders)
        if (readQRCode(reader, image) != expected)
            return false;
    return true;
}

TEST(LogoBudget, WhatFitsReadsAndWhatDoesNotFitFails)
{
    struct Row {
        const char *text;
        Correction correction;
        double scale;
        bool fits;
        bool areaRuleFits; // what the old estimate from the plate's area said
    };
    const Row rows[] = {
        {shortLink, Correction::medium, 0.14, true, true},
        {shortLink, Correction::medium, 0.22, false, true},
        {shortLink, Correction::low, 0.14, false, true},
        {shortLink, Correction::quartile, 0.26, true, true},
        {shortLink, Correction::high, 0.34, true, true},
        {mediumLink, Correction::low, 0.1, true, true}, // exactly at the budget
        {mediumLink, Correction::medium, 0.18, true, true},
        {mediumLink, Correction::medium, 0.3, false, false},
        {mediumLink, Correction::quartile, 0.3, true, true},
        {mediumLink, Correction::quartile, 0.38, false, false},
        {mediumLink, Correction::high, 0.38, true, true},
        {longLink, Correction::low, 0.14, true, true},
        {longLink, Correction::low, 0.22, false, false},
        {longLink, Correction::medium, 0.3, false, false}, // covers the centre alignment pattern
        // The first sample as it used to be: the area rule saw no problem.
        {"https://velmora.example/", Correction::quartile, 0.34, false, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.text << " " << storedValue(row.correction).toStdString()
                                        << " scale " << row.scale);
        QRStyle style;
        style.correction = row.correction;
        style.logoData = sampleLogoData();
        style.logoScale = row.scale;
        const std::optional<QRMatrix> matrix = generateMatrix(QString::fromLatin1(row.text), row.correction);
        ASSERT_TRUE(matrix);
        const std::optional<LogoBudgetUse> use = logoBudgetUse(style, *matrix);
        ASSERT_TRUE(use);
        EXPECT_EQ(use->fits(), row.fits) << use->worstBlockCodewords << " of " << use->correctableCodewords
                                         << ", function modules " << use->functionModulesCovered;
        EXPECT_EQ(logoCovers(style, *matrix).has_value(), !row.fits);
        EXPECT_EQ(!logoCovers(style).has_value(), row.areaRuleFits);

        const std::optional<QImage> image = renderImage(*matrix, style, 512);
        ASSERT_TRUE(image);
        EXPECT_EQ(readsInBoth(*image, QByteArray(row.text)), row.fits);
    }
}

TEST(LogoBudget, CountsCodewordsPerBlockAndFunctionPatterns)
{
    const QRMatrix matrix = *generateMatrix(QString::fromLatin1(shortLink), Correction::medium);
    QRStyle style;
    style.correction = Correction::medium;
    EXPECT_FALSE(logoBudgetUse(style, matrix)); // no logo, nothing to count

    style.logoData = QByteArray("not an image"); // still a logo, as for the estimate
    style.logoScale = 0;
    style.logoPadding = 0;
    // A plate of no size still blurs the four modules round the centre point.
    const LogoBudgetUse tiny = *logoBudgetUse(style, matrix);
    EXPECT_GE(tiny.worstBlockCodewords, 1);
    EXPECT_LE(tiny.worstBlockCodewords, 4);
    EXPECT_EQ(tiny.correctableCodewords, 8); // version 2-M: one block, 16 error-correction codewords
    EXPECT_EQ(tiny.functionModulesCovered, 0);

    // A plate as large as the symbol covers the finders too.
    style.logoScale = 1;
    const LogoBudgetUse whole = *logoBudgetUse(style, matrix);
    EXPECT_GT(whole.functionModulesCovered, 3 * 49);
    EXPECT_FALSE(whole.fits());
    // A hand-edited scale far beyond the symbol is drawn, and so counted, as that plate.
    style.logoScale = 1e308;
    EXPECT_EQ(*logoBudgetUse(style, matrix), whole);

    QRMatrix notASymbol = matrix;
    notASymbol.size = 24;
    notASymbol.modules.resize(24 * 24);
    EXPECT_FALSE(logoBudgetUse(style, notASymbol));
}

TEST(ScanCheck, ReadsTheExactBytesAtBothSizes)
{
    const QByteArray text("https://velmora.example/scan?id=42");
    const QRMatrix matrix = *generateMatrix(QString::fromLatin1(text), Correction::medium);
    QRStyle style;
    style.moduleShape = ModuleShape::dot;
    style.eyeShape = EyeShape::circle;

    const std::optional<ScanCheckResult> result = scanCheck(matrix, style, text, 600);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->exportPixels, 600);
    EXPECT_EQ(result->farAwayPixels, 3 * (matrix.size + 8));
    EXPECT_TRUE(result->allRead());
    EXPECT_EQ(result->readers[0].reader, ScanReader::zxing);
    EXPECT_EQ(result->readers[1].reader, ScanReader::zbar);
    EXPECT_EQ(readerLine(result->readers[1], *result),
              QStringLiteral("ZBar: reads at 600 px and far away (%1 px)").arg(result->farAwayPixels));

    // Other bytes than the ones encoded are a failed reading, not a pass.
    const std::optional<ScanCheckResult> wrong = scanCheck(matrix, style, text + "/", 600);
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->readersPassing(), 0);
    EXPECT_EQ(readerLine(wrong->readers[0], *wrong),
              QStringLiteral("zxing-cpp: does not read at 600 px nor far away (%1 px)").arg(wrong->farAwayPixels));

    const std::atomic<bool> cancelled{true};
    EXPECT_FALSE(scanCheck(matrix, style, text, 600, &cancelled));
}

TEST(ScanCheck, FarAwayViewIsSmallAndBlurred)
{
    const QRMatrix matrix = *generateMatrix(QStringLiteral("far"), Correction::medium);
    const QImage exported = *renderImage(matrix, QRStyle(), 29 * 20);
    const QImage far = farAwayImage(grayOnPage(exported, ScanPage::white), 29);
    ASSERT_FALSE(far.isNull());
    EXPECT_EQ(far.size(), QSize(3 * 29, 3 * 29));
    // The blur leaves no hard edge: the pixel just outside the top-left
    // finder's outer edge (12 pixels of quiet zone) is grey, not paper.
    const int y = 12 + 10; // inside the ring's left column, below its top row
    EXPECT_EQ(far.pixelColor(5, y).lightness(), 255);
    EXPECT_GT(far.pixelColor(11, y).lightness(), 100);
    EXPECT_LT(far.pixelColor(11, y).lightness(), 230);
    EXPECT_LT(far.pixelColor(13, y).lightness(), 60);
    // A bitmap already smaller than the far view is blurred, never enlarged.
    const QImage small = *renderImage(matrix, QRStyle(), 60);
    EXPECT_EQ(farAwayImage(grayOnPage(small, ScanPage::white), 29).size(), QSize(60, 60));
}

TEST(ScanCheck, ReadsThePixelsAsExportedOnThePageTheyAreSeenOn)
{
    const QByteArray text("https://velmora.example/page");
    const QRMatrix matrix = *generateMatrix(QString::fromLatin1(text), Correction::medium);

    // No grey level is stretched: ink a camera cannot tell from the paper
    // does not read, however the pixels could be cleaned up.
    QRStyle faint;
    faint.foreground = {0.984, 0.984, 0.984, 1}; // #FBFBFB
    const std::optional<ScanCheckResult> onWhite = scanCheck(matrix, faint, text, 512);
    ASSERT_TRUE(onWhite);
    EXPECT_EQ(onWhite->readersPassing(), 0);
    EXPECT_FALSE(onWhite->seeThrough);
    const QImage gray = grayOnPage(*renderImage(matrix, faint, 128), ScanPage::white);
    int darkest = 255;
    for (int y = 0; y < gray.height(); ++y)
        for (int x = 0; x < gray.width(); ++x)
            darkest = std::min<int>(darkest, gray.constScanLine(y)[x]);
    EXPECT_EQ(darkest, 0xFB);

    // Dark ink on a transparent background reads on white, not on a dark
    // page: the worse page is the verdict, and it is named.
    QRStyle seeThrough;
    seeThrough.transparentBackground = true;
    const std::optional<ScanCheckResult> both = scanCheck(matrix, seeThrough, text, 512);
    ASSERT_TRUE(both);
    EXPECT_TRUE(both->seeThrough);
    EXPECT_EQ(both->page, ScanPage::black);
    EXPECT_EQ(both->readersPassing(), 0);
    EXPECT_TRUE(readerLine(both->readers[0], *both).endsWith(QStringLiteral(" on a dark page")));
    EXPECT_EQ(readQRCode(ScanReader::zxing, *renderImage(matrix, seeThrough, 512), ScanPage::white), text);
    EXPECT_EQ(scanVerdict(*both, matrix, seeThrough),
              QStringLiteral("May not scan: unreadable on a dark page — give it a light background"));
}

TEST(ScanCheck, EverySampleAndStarterStyleReads)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const SavedCode &sample : makeSamples(now)) {
        SCOPED_TRACE(sample.name.toStdString());
        const QString text = encodedText(sample.payload);
        const std::optional<QRMatrix> matrix = generateMatrix(text, sample.style.correction);
        ASSERT_TRUE(matrix);
        EXPECT_FALSE(logoCovers(sample.style, *matrix));
        for (int pixels : {256, 1024}) {
            const std::optional<ScanCheckResult> result = scanCheck(*matrix, sample.style, text.toUtf8(), pixels);
            ASSERT_TRUE(result);
            // A see-through sample is dark ink on whatever it is laid on: it
            // must read on white, and on a dark page the warning says why not.
            if (result->seeThrough && result->page == ScanPage::black) {
                EXPECT_TRUE(lowContrast(sample.style));
                continue;
            }
            for (const ReaderScan &scan : result->readers)
                EXPECT_TRUE(scan.reads()) << readerLine(scan, *result).toStdString();
        }
    }
    const QString text = QStringLiteral("https://velmora.example/menu?table=12");
    for (const SavedStyle &starter : makeStarterStyles(now)) {
        SCOPED_TRACE(starter.name.toStdString());
        const std::optional<QRMatrix> matrix = generateMatrix(text, starter.style.correction);
        ASSERT_TRUE(matrix);
        for (int pixels : {256, 1024}) {
            const std::optional<ScanCheckResult> result = scanCheck(*matrix, starter.style, text.toUtf8(), pixels);
            ASSERT_TRUE(result);
            for (const ReaderScan &scan : result->readers)
                EXPECT_TRUE(scan.reads()) << readerLine(scan, *result).toStdString();
        }
    }
}

} // namespace
} // namespace velmora
