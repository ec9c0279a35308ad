#pragma once

// The logo as the renderer hands it to cairo: decoding the style's logo bytes
// (with a one-entry cache, see decodeLogo in SymbolPainter_p.h), wrapping a
// decoded image as a cairo surface, and shrinking it to the pixels it covers
// on bitmap targets. Internal to the renderer.

#include "render/CairoHandles_p.h"

#include <QImage>
#include <QRectF>

#include <cairo.h>

namespace velmora {

/// The most pixels a decoded logo has on its longer side. Larger logos are
/// decoded scaled down to it: no output draws a logo larger than this.
inline constexpr int maxLogoPixels = 2048;

/// A premultiplied ARGB32 image surface over the image's pixels that holds
/// its own reference to the image. Empty when cairo cannot wrap the image.
CairoSurface surfaceForImage(const QImage &image);

/// The logo prepared for a bitmap target; `reduced` says it was shrunk.
struct BitmapLogo {
    QImage image;
    bool reduced = false;
};

/// The logo shrunk to the device pixels that `target` (user units) covers
/// when it is larger in both directions; otherwise the logo as it is.
BitmapLogo reducedForBitmap(cairo_t *cr, const QImage &logo, const QRectF &target);

} // namespace velmora
