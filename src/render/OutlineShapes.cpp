#include "render/OutlineShapes_p.h"

namespace velmora {

// QPainterPath measures angles as if y pointed down, so in our numbers its
// angle a sits at (cx + r cos a, cy - r sin a) and every quarter sweeps -90.
void arcRound(PathSink &path, double x, double y, SquareCorner corner, double r)
{
    double cx = 0, cy = 0, startAngle = 0;
    switch (corner) {
    // clang-format off
    case SquareCorner::bottomRight: cx = x - r; cy = y + r; startAngle = 90; break;
    case SquareCorner::topRight: cx = x - r; cy = y - r; startAngle = 0; break;
    case SquareCorner::topLeft: cx = x + r; cy = y - r; startAngle = 270; break;
    case SquareCorner::bottomLeft: cx = x + r; cy = y + r; startAngle = 180; break;
        // clang-format on
    }
    path.arcTo(QRectF(cx - r, cy - r, 2 * r, 2 * r), startAngle, -90);
}

void addRoundedSquare(PathSink &path, const QRectF &square, double r, RoundedCorners round)
{
    const SquareEdges e(square);
    path.moveTo(e.minX + (round.bottomLeft ? r : 0), e.minY);
    path.lineTo(e.maxX - (round.bottomRight ? r : 0), e.minY);
    if (round.bottomRight)
        arcRound(path, e.maxX, e.minY, SquareCorner::bottomRight, r);
    path.lineTo(e.maxX, e.maxY - (round.topRight ? r : 0));
    if (round.topRight)
        arcRound(path, e.maxX, e.maxY, SquareCorner::topRight, r);
    path.lineTo(e.minX + (round.topLeft ? r : 0), e.maxY);
    if (round.topLeft)
        arcRound(path, e.minX, e.maxY, SquareCorner::topLeft, r);
    path.lineTo(e.minX, e.minY + (round.bottomLeft ? r : 0));
    if (round.bottomLeft)
        arcRound(path, e.minX, e.minY, SquareCorner::bottomLeft, r);
    path.closeSubpath();
}

void addPlainSquare(PathSink &path, const QRectF &square)
{
    const SquareEdges e(square);
    path.moveTo(e.minX, e.minY);
    path.lineTo(e.maxX, e.minY);
    path.lineTo(e.maxX, e.maxY);
    path.lineTo(e.minX, e.maxY);
    path.closeSubpath();
}

} // namespace velmora
