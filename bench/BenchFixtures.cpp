/*
 * Builds the shared benchmark inputs, each once: a symbol from a 200-character link at medium
 * correction, a PNG of an orange disc, and a style that takes that PNG as its logo on request. The
 * first two live in function-local statics, so every later call returns the same object.
 */
#include "BenchFixtures.h"

#include "symbol/MatrixGenerator.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

namespace velmora::bench {

const QRMatrix &version10Symbol()
{
    // If generation fails, an empty QRMatrix is kept instead; render_bench spots this by its size
    // not being 57 and skips.
    static const QRMatrix matrix =
        generateMatrix(QStringLiteral("https://velmora.example/b/").leftJustified(200, QLatin1Char('x')),
                       Correction::medium)
            .value_or(QRMatrix{});
    return matrix;
}

const QByteArray &discLogoPng()
{
    static const QByteArray bytes = [] {
        QImage image(256, 256, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(230, 90, 40));
        painter.drawEllipse(16, 16, 224, 224);
        // The painter must end before the image is written, so the PNG holds the finished drawing.
        painter.end();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "png").write(image);
        return png;
    }();
    return bytes;
}

QRStyle gradientStyle(ModuleShape shape, bool withLogo)
{
    QRStyle style;
    style.moduleShape = shape;
    style.eyeShape = EyeShape::rounded;
    style.gradientEnabled = true;
    if (withLogo)
        style.logoData = discLogoPng();
    return style;
}

} // namespace velmora::bench
