#pragma once

// Styled symbols as bitmaps: the live preview, thumbnails, swatches and PNG
// export all come from renderImage.

#include "render/ModuleGeometry.h"
#include "render/QRStyle.h"
#include "symbol/QRMatrix.h"

#include <QImage>

#include <optional>

typedef struct _cairo cairo_t; // as cairo.h declares it

namespace velmora {

/// Largest bitmap side in pixels the graphics library can draw.
inline constexpr int maxRenderPixels = 32767;

/// The styled symbol as a square bitmap of side max(pixels, 1), premultiplied
/// ARGB32 (QImage::Format_ARGB32_Premultiplied), first row at the visual top,
/// transparent wherever nothing is painted. The image owns its pixels.
/// Nothing when the side exceeds maxRenderPixels, memory runs out, or the
/// matrix is not a square grid (modules.size() != size * size, or size < 1).
std::optional<QImage> renderImage(const QRMatrix &matrix, const QRStyle &style, int pixels);

/// Draws the logo plate and the logo of a `hasLogo` style into an open cairo
/// context whose user space is the y-up drawing space of `layout`: the plate
/// filled with the background colour, or cut out to transparency when the
/// background is transparent, then the logo aspect-fitted in its square.
/// Draws nothing when the logo bytes do not decode.
void drawLogo(const QRStyle &style, const RenderLayout &layout, cairo_t *cr);

} // namespace velmora
