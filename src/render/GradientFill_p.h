#pragma once

// The modules' linear gradient: the cairo pattern for any target, and a faster
// fill for 32-bit image surfaces that rasterises the outline's coverage once
// into a mask and blends the gradient through it with the compositing
// library's own 8-bit arithmetic. Internal to the renderer.

#include "render/CairoHandles_p.h"
#include "render/CairoOutline_p.h"
#include "style/QRStyle.h"

#include <cairo.h>

#include <functional>

namespace velmora {

/// The style's gradient angle in radians, taken modulo 360 degrees first so
/// that any angle a file holds gives a direction (1e308 degrees would
/// otherwise overflow to a cosine that is not a number). Not a number when
/// the angle is infinite or not a number itself: such a gradient cannot be
/// built.
double gradientRadians(const QRStyle &style);

/// Linear gradient from `foreground` to `foregroundEnd` across the square
/// (0, 0, side, side) of the y-up drawing space at the style's angle (degrees;
/// 0 runs left to right, 90 top to bottom as seen), padded past its ends. The
/// caller owns the pattern; nullptr when it cannot be built (e.g. a
/// non-finite angle).
CairoPattern createGradient(const QRStyle &style, double side);

/// Fills the outline `outline` adds (even-odd, within what `clip` clips to)
/// with the style's gradient on a 32-bit image target; `side` as for
/// createGradient. False, with the context untouched, when the target is not
/// an ARGB32 image surface or the mask cannot be made.
bool fillGradientOnImage(cairo_t *cr, const QRStyle &style, double side,
                         const std::function<void(cairo_t *)> &clip,
                         const std::function<StrokedModules(cairo_t *)> &outline);

} // namespace velmora
