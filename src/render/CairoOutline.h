#pragma once

// The module outline written straight into a cairo context: the path sink that
// turns the geometry's subpaths, arcs and circles into cairo path operations
// (curves on vector surfaces, polygons on bitmaps, runs of squares joined into
// rectangles), and the small dot modules a vector target sets aside to paint
// as round-capped strokes. Internal to the renderer.

#include "render/ModuleGeometry.h"
#include "render/QRStyle.h"
#include "symbol/QRMatrix.h"

#include <QPointF>

#include <cairo.h>

#include <vector>

namespace velmora {

/// Flatness for curves on bitmaps, in device pixels (a quarter pixel): a
/// polygon that strays that little from the circle is below what the
/// anti-aliasing shows.
inline constexpr double bitmapTolerance = 0.25;

/// Dot modules set aside from a vector outline: centres in user units and the
/// one radius they share (user units, >= 0). No centres means no dots.
struct Dots {
    std::vector<QPointF> centres;
    double radius = 0;
};

/// Adds the outline of the modules and eyes for `layout` to the context's
/// current path, in the context's user space (y up). Bitmap targets get
/// polygons within bitmapTolerance device pixels; vector targets keep curves
/// and return their dot modules instead of adding them (empty otherwise).
Dots addOutline(cairo_t *cr, const QRMatrix &matrix, const QRStyle &style,
                const RenderLayout &layout);

/// Paints the dots as round-capped strokes of no length with the context's
/// current source; does nothing for no dots. Leaves the context's state as is.
void paintDots(cairo_t *cr, const Dots &dots);

} // namespace velmora
