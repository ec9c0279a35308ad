#pragma once

// The one drawing routine behind every painted output: background, the module
// outline (solid or gradient), then the logo plate and logo. It paints on any
// cairo context: an image surface for bitmaps, a PDF surface for pages.

#include "render/ModuleGeometry_p.h"
#include "style/QRStyle.h"
#include "symbol/QRMatrix.h"

#include <QImage>

#include <cstddef>
#include <optional>

// cairo's own opaque handle, declared the way cairo.h declares it, so that
// this header does not pull cairo into every includer.
typedef struct _cairo cairo_t;

namespace velmora {

/// A colour as handed to the graphics library: sRGB components clamped to
/// 0...1 and rounded to the nearest multiple of 1/255, not premultiplied.
struct DeviceColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    bool operator==(const DeviceColor &) const = default;
};

std::size_t qHash(const DeviceColor &color, std::size_t seed = 0) noexcept;

/// The style colour clamped to 0...1 and rounded to 8-bit steps, as hexString
/// rounds; opaque black when any component is not a finite number (the
/// library cannot represent it).
DeviceColor deviceColor(const RGBAColor &color);

/// The style's logo decoded as premultiplied ARGB32; nothing when the style
/// has no logo or its bytes do not decode to an image of at least 1x1 pixel.
std::optional<QImage> decodeLogo(const QRStyle &style);

/// What paintSymbol paints. The logo image is the topmost layer, so painting
/// all but it and then it alone gives what painting all gives; the image is
/// the one layer whose pixels depend on where a band of rows starts (cairo
/// samples it through a transformation rounded to fixed point).
enum class SymbolLayers {
    all,
    withoutLogoImage,
    logoImageOnly,
};

/// Paints the styled symbol filling the square (0, 0, side, side) of the
/// context's current user space, whose y axis points down (cairo's own
/// orientation); `side` is in the context's units (pixels or points), > 0.
/// The matrix must be a square grid (modules.size() == size * size, size >= 1).
/// Leaves the context's state as it found it.
void paintSymbol(cairo_t *cr, const QRMatrix &matrix, const QRStyle &style, double side,
                 SymbolLayers layers = SymbolLayers::all);

/// What paintSymbol draws of the modules and eyes of a style in one flat ink
/// without a logo, as coverage alone: opaque black, partly covered pixels
/// partly so, on a bitmap target (an A8 one holds exactly the coverage).
/// paintSymbol then lays the ink over the background with that coverage in
/// one step. False, with nothing promised about the target, for a gradient,
/// a logo, or a symbol whose modules are not drawn in one fill.
bool paintInkCoverage(cairo_t *cr, const QRMatrix &matrix, const QRStyle &style, double side);

/// Adds the path to the context's current path in the context's user space.
/// Each subpath is closed, also when the path left it open.
void appendPath(cairo_t *cr, const QPainterPath &path);

/// Draws the plate and the decoded logo for `layout` on a context whose user
/// space is the y-up drawing space. An opaque background fills the plate with
/// the background colour; a transparent one clears the plate to transparency,
/// unless `modulesSpareThePlate` says nothing was painted there (clearing has
/// no vector form, so PDF pages avoid it). Bitmap targets scale the logo with
/// the best filter; vector targets keep the library's default.
void paintLogo(cairo_t *cr, const QRStyle &style, const RenderLayout &layout, const QImage &logo,
               bool modulesSpareThePlate = false);

} // namespace velmora
