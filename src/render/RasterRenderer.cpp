#include "render/RasterRenderer.h"

#include "render/SymbolPainter.h"

#include <cairo.h>

#include <algorithm>
#include <cstddef>

namespace velmora {

std::optional<QImage> renderImage(const QRMatrix &matrix, const QRStyle &style, int pixels)
{
    if (matrix.size < 1
        || matrix.modules.size() != static_cast<std::size_t>(matrix.size) * matrix.size)
        return std::nullopt;
    const int side = std::max(pixels, 1);
    // Refuse before allocating: cairo would reject the surface anyway, and a
    // QImage that large could exhaust memory first.
    if (side > maxRenderPixels)
        return std::nullopt;

    // cairo draws straight into the QImage's own buffer: both use native-endian
    // premultiplied 32-bit ARGB, so no copy is needed and the image owns its
    // memory once cairo lets go.
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    // An opaque background covers every pixel; only otherwise must the
    // bitmap start out transparent.
    if (style.transparentBackground || deviceColor(style.background).alpha < 1)
        image.fill(Qt::transparent);
    // One pixel per point; set now so encoding never has to copy the pixels
    // to change it.
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);

    cairo_surface_t *surface = cairo_image_surface_create_for_data(
        image.bits(), CAIRO_FORMAT_ARGB32, side, side, static_cast<int>(image.bytesPerLine()));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    cairo_t *cr = cairo_create(surface);
    paintSymbol(cr, matrix, style, side);
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    if (!drawn)
        return std::nullopt;
    return image;
}

void drawLogo(const QRStyle &style, const RenderLayout &layout, cairo_t *cr)
{
    if (const std::optional<QImage> logo = decodeLogo(style))
        paintLogo(cr, style, layout, *logo);
}

} // namespace velmora
