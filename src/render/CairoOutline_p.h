#pragma once

// The module outline written straight into a cairo context: the path sink that
// turns the geometry's subpaths, arcs and circles into cairo path operations
// (curves on vector surfaces, polygons on bitmaps), and the modules a vector
// target sets aside to paint more briefly as strokes. Internal to the renderer.

#include "render/ModuleGeometry_p.h"
#include "style/QRStyle.h"
#include "symbol/QRMatrix.h"

#include <QPainterPath>
#include <QPointF>

#include <cairo.h>

#include <vector>

namespace velmora {

/// Flatness for curves on bitmaps, in device pixels (a quarter pixel): a
/// polygon that strays that little from the circle is below what the
/// anti-aliasing shows.
inline constexpr double bitmapTolerance = 0.25;

/// Modules set aside from a vector outline to be painted as strokes, in user
/// units: dot centres and the one radius they share, and the cores of the
/// regions of rounded modules with the radius they are grown by. Empty
/// means nothing was set aside.
struct StrokedModules {
    std::vector<QPointF> dotCentres;
    double dotRadius = 0;
    QPainterPath cores;
    double coreRadius = 0;
};

/// Adds the outline of the modules and eyes for `layout` to the context's
/// current path, in the context's user space (y up). Bitmap targets get
/// polygons within bitmapTolerance device pixels; vector targets keep curves,
/// join touching square and rounded modules into one outline per region, and
/// return what they set aside instead of adding it (empty otherwise).
StrokedModules addOutline(cairo_t *cr, const QRMatrix &matrix, const QRStyle &style,
                          const RenderLayout &layout);

/// Paints set-aside modules with the context's current source: dots as
/// round-capped strokes of no length, cores filled and stroked with round
/// joins. Does nothing when nothing was set aside; leaves the context's
/// state as it was and no current path.
void paintStrokedModules(cairo_t *cr, const StrokedModules &modules);

} // namespace velmora
