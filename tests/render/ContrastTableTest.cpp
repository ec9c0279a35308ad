// The scan check against the readers, colour by colour: each style is
// exported as a PNG file and read from that file by zbarimg and zxing-cpp,
// and the check of the same file must not be more hopeful than they are.
// Where both file readers fail, the check never says it scans and the
// contrast warning fires; where the check says it does not scan, a file
// reader fails too or a warning explains why.
//
// With VELMORA_SWEEP set, a second test measures where each reader stops
// reading grey ink on white and black ink on grey, and prints the table.

#include "render/ExportFormat.h"
#include "render/StyleChecks.h"
#include "scan/ScanCheck.h"
#include "support/JsQRRead.h"
#include "support/ScanDecode.h"
#include "symbol/MatrixGenerator.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <iostream>

namespace velmora {
namespace {

const QString payload = QStringLiteral("https://velmora.example/scan?id=42&ref=colour");

RGBAColor hex(unsigned rgb, double alpha = 1)
{
    return RGBAColor{((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

struct FileReading {
    bool zbar = false;
    bool zxing = false;
    bool jsqr = false;
};

// The export written to a file, then read from that file.
class ExportedFiles {
public:
    FileReading read(const QRStyle &style, int pixels, QImage *exported)
    {
        const QRMatrix matrix = *generateMatrix(payload, style.correction);
        const std::optional<QByteArray> png = exportData(ExportFormat::png, matrix, style, pixels);
        if (!png)
            return {};
        const QString path = m_folder.filePath(QStringLiteral("%1.png").arg(m_count++));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(*png) != png->size())
            return {};
        file.close();
        const QImage image(path);
        if (exported)
            *exported = image;
        FileReading reading;
        reading.zbar = test::decodeWithZbar(path) == payload.toUtf8();
        reading.zxing = test::decodeWithZXing(image) == payload.toUtf8();
        return reading;
    }

private:
    QTemporaryDir m_folder;
    int m_count = 0;
};

QRStyle inkOn(RGBAColor ink, RGBAColor background)
{
    QRStyle style;
    style.foreground = ink;
    style.background = background;
    return style;
}

struct ColourCase {
    const char *name;
    QRStyle style;
};

std::vector<ColourCase> colourCases()
{
    std::vector<ColourCase> cases;
    for (unsigned grey : {0x888888u, 0x999999u, 0xAAAAAAu, 0xBBBBBBu, 0xCCCCCCu, 0xE0E0E0u, 0xF0F0F0u, 0xFBFBFBu})
        cases.push_back({"grey ink on white", inkOn(hex(grey), hex(0xFFFFFF))});
    cases.push_back({"magenta on green", inkOn(hex(0xFF00FF), hex(0x00FF00))});
    cases.push_back({"magenta on dark green", inkOn(hex(0xC000C0), hex(0x00A000))});
    cases.push_back({"ink at alpha 0.25", inkOn(hex(0x121217, 0.25), hex(0xFFFFFF))});
    cases.push_back({"ink at alpha 0.5", inkOn(hex(0x121217, 0.5), hex(0xFFFFFF))});
    QRStyle yellow = inkOn(hex(0xFFEA00), hex(0xFFFFFF));
    yellow.transparentBackground = true;
    cases.push_back({"yellow on transparent", yellow});
    cases.push_back({"white on #121217", inkOn(hex(0xFFFFFF), hex(0x121217))});
    QRStyle fading = inkOn(hex(0x121217), hex(0xFFFFFF));
    fading.gradientEnabled = true;
    fading.foregroundEnd = hex(0xF2F2F2);
    cases.push_back({"gradient ending near the background", fading});
    cases.push_back({"default ink on white", QRStyle()});
    return cases;
}

TEST(ContrastTable, TheCheckIsNeverMoreHopefulThanTheFileReaders)
{
    ExportedFiles files;
    int disagreements = 0;
    for (const ColourCase &c : colourCases())
        for (int pixels : {256, 1024}) {
            const QString name = QStringLiteral("%1 %2 (ink %3) at %4 px")
                                     .arg(QString::fromLatin1(c.name), hexString(c.style.foreground),
                                          QString::number(c.style.foreground.alpha))
                                     .arg(pixels);
            SCOPED_TRACE(name.toStdString());
            QImage exported;
            const FileReading file = files.read(c.style, pixels, &exported);
            ASSERT_FALSE(exported.isNull());
            const QRMatrix matrix = *generateMatrix(payload, c.style.correction);
            const std::optional<ScanCheckResult> check = scanCheck(exported, matrix, c.style, payload.toUtf8());
            ASSERT_TRUE(check);
            const bool warned = lowContrast(c.style).has_value();
            const bool bothFail = !file.zbar && !file.zxing;
            const bool hopeful = bothFail && (check->allRead() || !warned);
            const bool unexplained = !check->allRead() && file.zbar && file.zxing && !warned;
            disagreements += int(hopeful) + int(unexplained);
            EXPECT_FALSE(hopeful) << "both file readers fail, yet the check reads " << check->readersPassing()
                                  << " of 2 and the contrast warning " << (warned ? "fires" : "is silent");
            EXPECT_FALSE(unexplained) << "both file readers read, the check does not, and no warning says why";
            std::cout << name.toStdString() << ": zbar " << file.zbar << ", zxing " << file.zxing << "; check "
                      << check->readersPassing() << "/2, warning " << warned << "\n";
        }
    std::cout << disagreements << " disagreements\n";
}

// Where the readers stop: grey ink on white and black ink on a grey
// background, each exported at three sizes and read from the file.
TEST(ContrastTable, ReaderThresholds)
{
    if (qEnvironmentVariableIsEmpty("VELMORA_SWEEP"))
        GTEST_SKIP() << "the threshold sweep runs with VELMORA_SWEEP=1";
    ExportedFiles files;
    struct Row {
        QString pair;
        double ratio;
        int zbar = 0, zxing = 0, jsqr = 0, check = 0, warned = 0;
    };
    std::vector<Row> rows;
    QList<QImage> forJsQR;
    const auto measure = [&](const QRStyle &style, const QString &pair) {
        Row row{pair, worstInkContrast(style).ratio};
        for (int pixels : {256, 512, 1024}) {
            QImage exported;
            const FileReading file = files.read(style, pixels, &exported);
            row.zbar += file.zbar;
            row.zxing += file.zxing;
            forJsQR << exported;
            const QRMatrix matrix = *generateMatrix(payload, style.correction);
            row.check += scanCheck(exported, matrix, style, payload.toUtf8())->allRead();
        }
        row.warned = lowContrast(style).has_value();
        rows.push_back(row);
    };
    for (int grey = 0x60; grey <= 0xF8; grey += 8)
        measure(inkOn(hex(unsigned(grey) * 0x010101u), hex(0xFFFFFF)), QStringLiteral("#%1 on white").arg(grey, 2, 16));
    for (int grey = 0x18; grey <= 0x80; grey += 8)
        measure(inkOn(hex(0x000000), hex(unsigned(grey) * 0x010101u)), QStringLiteral("black on #%1").arg(grey, 2, 16));
    for (int grey = 0x30; grey <= 0x90; grey += 8)
        measure(inkOn(hex(unsigned(grey) * 0x010101u), hex(0xB0B0B0)), QStringLiteral("#%1 on #b0").arg(grey, 2, 16));
    const std::vector<std::optional<QByteArray>> jsqr = test::decodeWithJsQR(forJsQR);
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t k = 0; k < 3; ++k)
            rows[i].jsqr += jsqr[3 * i + k] == payload.toUtf8();
    std::cout << "pair, ratio, sizes read of 256/512/1024 by zbar, zxing, jsqr; check; warning\n";
    for (const Row &row : rows)
        std::cout << row.pair.toStdString() << "  " << std::round(row.ratio * 100) / 100 << "  zbar " << row.zbar
                  << "  zxing " << row.zxing << "  jsqr " << row.jsqr << "  check " << row.check << "  warn "
                  << row.warned << "\n";
}

} // namespace
} // namespace velmora
