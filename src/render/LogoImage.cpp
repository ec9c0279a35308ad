#include "render/LogoImage.h"

#include "render/SymbolPainter.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QMutex>

#include <cmath>

namespace velmora {

namespace {

const cairo_user_data_key_t logoImageKey{};

std::optional<QImage> decodeLogoBytes(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    reader.setAutoTransform(true); // honour the camera's orientation tag
    QImage image = reader.read();
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return std::nullopt;
    // Our outputs are sRGB; a logo tagged with a wider space is converted so
    // its colours keep their look.
    if (image.colorSpace().isValid() && image.colorSpace() != QColorSpace(QColorSpace::SRgb))
        image.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace

// Wraps the image's pixels as a cairo surface that keeps its own reference to
// the image: a PDF surface may hold the source until the document is finished.
cairo_surface_t *surfaceForImage(const QImage &image)
{
    auto *holder = new QImage(image);
    // cairo only reads source surfaces, so the shared pixels are not detached.
    cairo_surface_t *surface = cairo_image_surface_create_for_data(
        const_cast<uchar *>(holder->constBits()), CAIRO_FORMAT_ARGB32, holder->width(),
        holder->height(), static_cast<int>(holder->bytesPerLine()));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS
        || cairo_surface_set_user_data(surface, &logoImageKey, holder,
                                       [](void *p) { delete static_cast<QImage *>(p); })
            != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        delete holder;
        return nullptr;
    }
    return surface;
}

// The logo shrunk to the pixels it covers when it is larger: Qt's
// area-averaging reduction does the shrinking, which leaves placing it at a
// fractional position, a step the bilinear filter does at full quality. The
// best filter on the full image cost more than all the modules (and half a
// second for a 3000-pixel logo). Logos no larger than their square are scaled
// up with the best filter as they are. Vector targets keep the full image.
BitmapLogo reducedForBitmap(cairo_t *cr, const QImage &logo, const QRectF &target)
{
    double width = target.width();
    double height = target.height();
    cairo_user_to_device_distance(cr, &width, &height);
    const int pixelsWide = static_cast<int>(std::ceil(std::abs(width)));
    const int pixelsHigh = static_cast<int>(std::ceil(std::abs(height)));
    if (pixelsWide < 1 || pixelsHigh < 1 || logo.width() <= pixelsWide
        || logo.height() <= pixelsHigh)
        return {logo, false};
    return {logo.scaled(pixelsWide, pixelsHigh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_ARGB32_Premultiplied),
            true};
}

std::optional<QImage> decodeLogo(const QRStyle &style)
{
    if (!style.logoData || style.logoData->isEmpty())
        return std::nullopt;
    // The preview repaints the same logo on every keystroke; decoding it took
    // a tenth of a render. The last bytes and their image are kept, and since
    // the image follows from the bytes alone, callers see no difference.
    static QMutex mutex;
    static QByteArray lastBytes;
    static std::optional<QImage> lastImage;
    {
        const QMutexLocker locker(&mutex);
        if (!lastBytes.isNull() && lastBytes == *style.logoData)
            return lastImage;
    }
    std::optional<QImage> image = decodeLogoBytes(*style.logoData);
    const QMutexLocker locker(&mutex);
    lastBytes = *style.logoData;
    lastImage = image;
    return image;
}

} // namespace velmora
