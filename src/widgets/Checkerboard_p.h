#pragma once

// The backdrop shown behind a transparent code, so that see-through areas
// (the quiet zone, a cut-out logo plate) read as transparent.

#include <QSizeF>

class QPainter;

namespace velmora {

struct Checkerboard {
    /// Side of one cell, in the painter's units (points on screen); above 0.
    double square = 10;

    /// Paints the canvas 0,0 .. `canvas` white, then every cell (i, j) with
    /// i + j even in sRGB grey of level 0.87, so the top-left cell is grey.
    /// Cells past the right or bottom edge are cut off at the canvas edge.
    /// Paints nothing for an empty canvas or a cell side that is not above 0.
    void paint(QPainter &painter, const QSizeF &canvas) const;

    bool operator==(const Checkerboard &) const = default;
};

} // namespace velmora
