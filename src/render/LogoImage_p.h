#pragma once

// The logo as the renderer hands it to cairo: decoding the style's logo bytes
// within the limits of LogoImport.h (cached, see decodeLogo in
// SymbolPainter_p.h), wrapping a decoded image as a cairo surface, and
// shrinking it to the pixels it covers on bitmap targets. Internal to the
// renderer.

#include "render/CairoHandles_p.h"
#include "render/LogoImport.h"

#include <QImage>
#include <QRectF>

#include <optional>

#include <cairo.h>

namespace velmora {

/// The most pixels a decoded logo has on its longer side. Larger logos are
/// decoded scaled down to it: no output draws a logo larger than this.
inline constexpr int maxLogoPixels = 2048;

/// The outcome of decoding logo bytes: the image, or why there is none.
struct LogoDecode {
    std::optional<QImage> image; ///< premultiplied ARGB32, at most maxLogoPixels a side
    std::optional<LogoRefusal> refusal;
};

/// Decodes `bytes` within the limits, judged from the header first: more
/// pixels than maxLogoImagePixels, or a JPEG whose frame buffer would
/// exceed maxLogoDecoderBytes, is refused before decoding; Qt's readers are
/// held to maxLogoDecoderBytes per image, and a large image is read scaled
/// to at most maxLogoPixels a side.
LogoDecode decodeLogoBytes(const QByteArray &bytes);

/// decodeLogoBytes, once for each distinct bytes among the last few used:
/// a later call with equal bytes gets the same image (sharing its pixels).
LogoDecode cachedLogoDecode(const QByteArray &bytes);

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
