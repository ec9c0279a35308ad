#pragma once

// The module grid one outline is drawn on, shared by the module geometry and
// the region tracer.

#include "render/ModuleGeometry_p.h"
#include "symbol/QRMatrix.h"

#include <QRectF>

#include <algorithm>
#include <cstddef>
#include <optional>

namespace velmora {

/// The grid sized from the matrix itself, so that it always matches the
/// modules drawn even if a caller's layout was made for another matrix.
/// Vertex (X, Y) is the grid corner X modules right of the symbol's left edge
/// and Y modules up from its bottom edge.
struct ModuleGrid {
    int n = 0;
    double q = 0; // floating point, as in RenderLayout::total()
    double cell = 0, x0 = 0, y0 = 0;

    double x(int X) const { return x0 + cell * (X + q); }
    double y(int Y) const { return y0 + cell * (Y + q); }
    QRectF square(int column, int row) const { return QRectF(x(column), y(n - row - 1), cell, cell); }
};

/// The grid of `matrix` in `layout`'s square; nothing when the matrix has no
/// modules or its flags do not fill size x size entries.
inline std::optional<ModuleGrid> moduleGridFor(const QRMatrix &matrix, const RenderLayout &layout)
{
    const int n = matrix.size;
    if (n <= 0 || matrix.modules.size() != static_cast<std::size_t>(n) * n)
        return std::nullopt;
    // The layout's own arithmetic, for this matrix's size.
    const RenderLayout drawn{layout.rect, n, std::max(layout.quietZone, 0)};
    return ModuleGrid{n, double(drawn.quietZone), drawn.cell(), layout.rect.x(), layout.rect.y()};
}

/// A dark module that is drawn as a module: the finder patterns are drawn as eyes.
inline bool isDataModule(const QRMatrix &matrix, int column, int row)
{
    return matrix.isDark(column, row) && !matrix.isFinderModule(column, row);
}

} // namespace velmora
