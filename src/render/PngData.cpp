#include "render/PngData.h"

#include <QBuffer>
#include <QImageWriter>

namespace velmora {

namespace {

// Qt turns a PNG "quality" q into zlib level (100 - q) * 9 / 91; 88 is level
// 1, the fastest that still compresses. Rendered symbols are large flat areas:
// level 1 encodes a 4096-pixel export about a quarter faster than the default
// level, at about three times the (still small) file size.
constexpr int fastPngQuality = 88;

// 72 dots per inch: one pixel per point. A QImage otherwise takes its
// resolution from the screen when there is a GUI, which would make the same
// picture encode to different bytes in the app and on the command line.
constexpr int pngDotsPerMeter = 2835;

} // namespace

std::optional<QByteArray> pngData(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    QImage fixed = image;
    if (fixed.dotsPerMeterX() != pngDotsPerMeter || fixed.dotsPerMeterY() != pngDotsPerMeter) {
        fixed.setDotsPerMeterX(pngDotsPerMeter);
        fixed.setDotsPerMeterY(pngDotsPerMeter);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return std::nullopt;
    QImageWriter writer(&buffer, "png");
    writer.setQuality(fastPngQuality);
    if (!writer.write(fixed))
        return std::nullopt;
    return bytes;
}

} // namespace velmora
