#pragma once

// Squares with some or all corners rounded, written to a path sink: the
// pieces the module outline, the region boundaries and the logo plate are
// built from. Coordinates are in the y-up drawing space.

#include "render/ModuleGeometry_p.h"

#include <QRectF>

namespace velmora {

/// The corners of a square or an outline, named as seen (y points up, so
/// "bottom" is minimum y). Numbered so that walking counter-clockwise and
/// arriving eastwards, northwards, westwards or southwards reaches the corner
/// of the same number.
enum class SquareCorner {
    bottomRight,
    topRight,
    topLeft,
    bottomLeft,
};

/// A square's edges: the left and right x, the bottom and top y.
struct SquareEdges {
    double minX, maxX, minY, maxY;
    explicit SquareEdges(const QRectF &square)
        : minX(square.left())
        , maxX(square.left() + square.width())
        , minY(square.top())
        , maxY(square.top() + square.height())
    {
    }
};

/// A quarter circle of radius r round the corner point (x, y), from the point
/// r before the corner to the point r past it, going counter-clockwise.
void arcRound(PathSink &path, double x, double y, SquareCorner corner, double r);

struct RoundedCorners {
    bool bottomLeft, bottomRight, topRight, topLeft;
};
inline constexpr RoundedCorners allCornersRounded{true, true, true, true};

/// The square with the chosen corners rounded by r as one closed subpath,
/// walked counter-clockwise from the bottom edge; sharp corners are plain vertices.
void addRoundedSquare(PathSink &path, const QRectF &square, double r, RoundedCorners round);

/// The square's four corners from the lower left, counter-clockwise; closing
/// the subpath draws the left edge.
void addPlainSquare(PathSink &path, const QRectF &square);

} // namespace velmora
