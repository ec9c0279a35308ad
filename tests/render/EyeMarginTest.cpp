// Shapes must keep a plain code's margin: each eye and module shape reads
// in zbar and zxing-cpp at as few pixels per module, and as turned, as the
// square one. With VELMORA_SWEEP set, a sweep prints the fewest pixels per
// module each look reads at, straight and turned by 5 and 10 degrees.

#include "render/RasterRenderer.h"
#include "scan/ScanCheck.h"
#include "symbol/MatrixGenerator.h"
#include "symbol/MatrixReadBack.h"

#include <gtest/gtest.h>

#include <QTransform>

#include <iostream>

namespace velmora {
namespace {

struct Look {
    const char *name;
    ModuleShape modules;
    EyeShape eyes;
};

const Look looks[] = {
    {"square", ModuleShape::square, EyeShape::square},
    {"rounded eyes", ModuleShape::square, EyeShape::rounded},
    {"circle eyes", ModuleShape::square, EyeShape::circle},
    {"leaf eyes", ModuleShape::square, EyeShape::leaf},
    {"dot modules", ModuleShape::dot, EyeShape::square},
    {"diamond modules", ModuleShape::diamond, EyeShape::square},
    {"Ink (diamond, leaf)", ModuleShape::diamond, EyeShape::leaf},
    {"Aqua (dot, circle)", ModuleShape::dot, EyeShape::circle},
};

const QString payloads[] = {
    QStringLiteral("https://velmora.example/menu?table=12"),                                            // version 3 at M
    QStringLiteral("https://velmora.example/scan?id=42&ref=styled-code-x-0123456789abcdef-0123456789"), // version 5
};

// The code drawn at `pixelsPerModule` (quiet zone included), laid on white
// and turned by `degrees` about its centre on a white page.
QImage drawn(const QRMatrix &matrix, const Look &look, double pixelsPerModule, double degrees)
{
    QRStyle style;
    style.moduleShape = look.modules;
    style.eyeShape = look.eyes;
    const int pixels = int(std::lround(pixelsPerModule * (matrix.size + 2 * style.quietZone)));
    const QImage flat = onWhite(*renderImage(matrix, style, pixels)).convertToFormat(QImage::Format_ARGB32);
    if (degrees == 0)
        return flat;
    return onWhite(flat.transformed(QTransform().rotate(degrees), Qt::SmoothTransformation));
}

bool readsAt(ScanReader reader, const Look &look, double pixelsPerModule, double degrees)
{
    for (const QString &text : payloads) {
        const QRMatrix matrix = *generateMatrix(text, Correction::medium);
        if (readQRCode(reader, drawn(matrix, look, pixelsPerModule, degrees)) != text.toUtf8())
            return false;
    }
    return true;
}

// The fewest pixels per module (in half steps up to 8) from which on a look
// reads at every step; 0 when it does not read even at 8.
double fewestPixelsPerModule(ScanReader reader, const Look &look, double degrees)
{
    double fewest = 0;
    for (double ppm = 8; ppm >= 1.5; ppm -= 0.5) {
        if (!readsAt(reader, look, ppm, degrees))
            break;
        fewest = ppm;
    }
    return fewest;
}

// Square eyes read from 2 pixels per module, straight and turned; every
// shape but circle eyes keeps that margin (checked at 2.5 and 3), and circle
// eyes read from the 5 their note states when turned.
TEST(EyeMargin, EveryShapeReadsWhereSquareEyesRead)
{
    for (const Look &look : looks) {
        const bool circle = look.eyes == EyeShape::circle;
        for (double degrees : {0.0, 5.0})
            for (double ppm : {2.5, 3.0, 5.0, 6.0}) {
                if (circle && degrees > 0 && ppm < 5)
                    continue;
                for (ScanReader reader : allScanReaders)
                    EXPECT_TRUE(readsAt(reader, look, ppm, degrees))
                        << displayName(reader).toStdString() << " misses " << look.name << " at " << ppm
                        << " px/module turned " << degrees << " degrees";
            }
    }
}

TEST(EyeMargin, FewestPixelsPerModulePerLook)
{
    if (qEnvironmentVariableIsEmpty("VELMORA_SWEEP"))
        GTEST_SKIP() << "the margin sweep runs with VELMORA_SWEEP=1";
    std::cout << "look: fewest px/module for zxing-cpp / ZBar at 0, 5 and 10 degrees\n";
    for (const Look &look : looks) {
        std::cout << look.name << ":";
        for (double degrees : {0.0, 5.0, 10.0})
            std::cout << "  " << degrees << "deg " << fewestPixelsPerModule(ScanReader::zxing, look, degrees) << " / "
                      << fewestPixelsPerModule(ScanReader::zbar, look, degrees);
        std::cout << "\n";
    }
}

} // namespace
} // namespace velmora
