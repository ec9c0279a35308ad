// The exact logo budget against the readers: for logo sizes across levels
// and versions 2 to 15, what the budget lets through must read in zbar and
// zxing-cpp from the export, the size its message proposes must fit, and no
// message proposes raising the level of a code already at High. A representative part always runs; the whole
// table with VELMORA_SWEEP set.

#include "content/SampleLibrary.h"
#include "render/ExportFormat.h"
#include "render/StyleChecks.h"
#include "scan/ScanCheck.h"
#include "symbol/MatrixGenerator.h"

#include <gtest/gtest.h>

#include <iostream>
#include <map>

namespace velmora {
namespace {

// The shortest link of the form https://vm.example/xxx... that needs
// exactly `version` at `level`.
QString payloadOfVersion(int version, Correction level)
{
    for (int length = 19; length < 1000; ++length) {
        const QString text = QStringLiteral("https://vm.example/").leftJustified(length, QLatin1Char('x'));
        const std::optional<QRMatrix> matrix = generateMatrix(text, level);
        if (matrix && matrix->size == 17 + 4 * version)
            return text;
    }
    return {};
}

void logoTable(const std::vector<int> &versions, const std::vector<double> &scales)
{
    const std::optional<QByteArray> logo = sampleLogoData();
    ASSERT_TRUE(logo);
    int cases = 0;
    int disagreements = 0;
    for (int version : versions)
        for (Correction level : allCorrections) {
            const QString text = payloadOfVersion(version, level);
            if (text.isEmpty())
                continue; // the shortest link needs a larger version at this level
            const QRMatrix matrix = *generateMatrix(text, level);
            for (double scale : scales) {
                QRStyle style;
                style.correction = level;
                style.logoData = logo;
                style.logoScale = scale;
                const QString name = QStringLiteral("version %1-%2 logo %3").arg(version).arg(storedValue(level)).arg(scale);
                SCOPED_TRACE(name.toStdString());
                const LogoBudgetUse use = *logoBudgetUse(style, matrix);
                const std::optional<StyleWarning> warning = logoCovers(style, matrix);
                EXPECT_EQ(warning.has_value(), !use.fits());
                if (level == Correction::high && warning) {
                    EXPECT_FALSE(warning->message.contains(QStringLiteral("raise"))) << warning->message.toStdString();
                }
                // The size the message proposes fits.
                if (const std::optional<double> fits = largestFittingLogoScale(style, matrix); fits && *fits > 0) {
                    QRStyle shrunk = style;
                    shrunk.logoScale = *fits;
                    EXPECT_TRUE(logoBudgetUse(shrunk, matrix)->fits());
                }
                const QImage image = QImage::fromData(*exportData(ExportFormat::png, matrix, style, 768), "PNG");
                bool bothRead = true;
                for (ScanReader reader : allScanReaders)
                    bothRead = bothRead && readQRCode(reader, image) == text.toUtf8();
                ++cases;
                // Never hopeful: what the budget lets through must read. The
                // other way round it errs on the safe side by a codeword or
                // two where a covered module happens to keep its colour.
                if (bothRead != use.fits())
                    ++disagreements;
                if (use.fits() && !bothRead)
                    ADD_FAILURE() << "the budget says it fits (" << use.worstBlockCodewords << " of "
                                  << use.correctableCodewords << " codewords), the readers do not both read";
            }
        }
    std::cout << cases << " cases, " << disagreements << " where the budget is more careful than the readers\n";
}

TEST(LogoTable, BudgetAgreesWithTheReaders)
{
    logoTable({2, 5, 7, 10, 15}, {0.1, 0.18, 0.26});
}

TEST(LogoTable, WholeTable)
{
    if (qEnvironmentVariableIsEmpty("VELMORA_SWEEP"))
        GTEST_SKIP() << "the whole logo table runs with VELMORA_SWEEP=1";
    std::vector<int> versions;
    for (int version = 2; version <= 15; ++version)
        versions.push_back(version);
    logoTable(versions, {0.08, 0.12, 0.16, 0.2, 0.24, 0.28, 0.32});
}

} // namespace
} // namespace velmora
