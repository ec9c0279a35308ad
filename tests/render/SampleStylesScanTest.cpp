// Every built-in sample, in its own style and in every starter style, must
// read in zbar, zxing-cpp and jsQR at the sizes people export (256, 512 and
// 1024 pixels), from the PNG as exported, laid on white.

#include "content/PayloadEncoding.h"
#include "content/SampleLibrary.h"
#include "library/StarterStyles.h"
#include "render/ExportFormat.h"
#include "scan/ScanCheck.h"
#include "support/JsQRRead.h"
#include "symbol/MatrixGenerator.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <iostream>

namespace velmora {
namespace {

TEST(SampleStylesScan, EverySampleInEveryStarterStyleReadsInThreeReaders)
{
    // Some minutes of reading: it runs with the whole sweep.
    if (qEnvironmentVariableIsEmpty("VELMORA_SWEEP"))
        GTEST_SKIP() << "every sample in every starter style is read with VELMORA_SWEEP=1 (CI sets it)";
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    const QList<SavedCode> samples = makeSamples(now);
    const QList<SavedStyle> starters = makeStarterStyles(now);
    if (!test::haveJsQR())
        std::cout << "note: jsQR is not installed (./dev build installs it); reading with zxing-cpp and ZBar only\n";
    for (int pixels : {256, 512, 1024}) {
        QList<QImage> images;
        QStringList names;
        std::vector<QByteArray> expected;
        for (const SavedCode &sample : samples) {
            std::vector<std::pair<QString, QRStyle>> looks{{QStringLiteral("its own style"), sample.style}};
            for (const SavedStyle &starter : starters)
                looks.emplace_back(starter.name, starter.style);
            const QString text = encodedText(sample.payload);
            for (const auto &[lookName, style] : looks) {
                const QString name = QStringLiteral("\"%1\" in %2 at %3 px").arg(sample.name, lookName).arg(pixels);
                const std::optional<QRMatrix> matrix = generateMatrix(text, style.correction);
                ASSERT_TRUE(matrix) << name.toStdString();
                const std::optional<QByteArray> png = exportData(ExportFormat::png, *matrix, style, pixels);
                ASSERT_TRUE(png) << name.toStdString();
                const QImage image = QImage::fromData(*png, "PNG");
                for (ScanReader reader : allScanReaders)
                    EXPECT_EQ(readQRCode(reader, image, ScanPage::white), text.toUtf8())
                        << displayName(reader).toStdString() << " misses " << name.toStdString();
                images << image;
                names << name;
                expected.push_back(text.toUtf8());
            }
        }
        if (!test::haveJsQR())
            continue;
        const std::vector<std::optional<QByteArray>> read = test::decodeWithJsQR(images);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // The one known miss: jsQR's binarizer loses the first sample's
            // version-2 code in diamond modules at 31 pixels per module,
            // where the small squares left open where diamond tips overlap
            // are several pixels wide. Listed so that it is seen, and so that
            // this test notices when it reads again.
            const bool knownMiss = names[qsizetype(i)] == QStringLiteral("\"My Quillo\" in Ink at 1024 px");
            EXPECT_EQ(read[i] == expected[i], !knownMiss) << "jsQR on " << names[qsizetype(i)].toStdString();
        }
    }
}

} // namespace
} // namespace velmora
