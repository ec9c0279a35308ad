#include "render/ModuleGeometry.h"

#include <algorithm>
#include <cstddef>

namespace velmora {

namespace {

// The corners of an outline, named as seen (y points up, so "bottom" is minY).
enum class Corner { bottomRight, topRight, topLeft, bottomLeft };

struct Edges {
    double minX, maxX, minY, maxY;
    explicit Edges(const QRectF &square)
        : minX(square.left()), maxX(square.left() + square.width()), minY(square.top()),
          maxY(square.top() + square.height())
    {
    }
};

// A quarter circle of radius r round one corner, from the point r before the
// corner to the point r past it, going counter-clockwise in the y-up space.
// QPainterPath measures angles as if y pointed down, so in our numbers its
// angle a sits at (cx + r cos a, cy - r sin a) and every quarter sweeps -90.
void arcRound(PathSink &path, const Edges &e, Corner corner, double r)
{
    double cx = 0, cy = 0, startAngle = 0;
    switch (corner) {
    case Corner::bottomRight: cx = e.maxX - r; cy = e.minY + r; startAngle = 90; break;
    case Corner::topRight: cx = e.maxX - r; cy = e.maxY - r; startAngle = 0; break;
    case Corner::topLeft: cx = e.minX + r; cy = e.maxY - r; startAngle = 270; break;
    case Corner::bottomLeft: cx = e.minX + r; cy = e.minY + r; startAngle = 180; break;
    }
    path.arcTo(QRectF(cx - r, cy - r, 2 * r, 2 * r), startAngle, -90);
}

struct RoundedCorners {
    bool bottomLeft, bottomRight, topRight, topLeft;
};

// The square with the chosen corners rounded by r, walked counter-clockwise
// from the bottom edge; sharp corners are plain vertices.
void addRoundedSquare(PathSink &path, const QRectF &square, double r, RoundedCorners round)
{
    const Edges e(square);
    path.moveTo(e.minX + (round.bottomLeft ? r : 0), e.minY);
    path.lineTo(e.maxX - (round.bottomRight ? r : 0), e.minY);
    if (round.bottomRight)
        arcRound(path, e, Corner::bottomRight, r);
    path.lineTo(e.maxX, e.maxY - (round.topRight ? r : 0));
    if (round.topRight)
        arcRound(path, e, Corner::topRight, r);
    path.lineTo(e.minX + (round.topLeft ? r : 0), e.maxY);
    if (round.topLeft)
        arcRound(path, e, Corner::topLeft, r);
    path.lineTo(e.minX, e.minY + (round.bottomLeft ? r : 0));
    if (round.bottomLeft)
        arcRound(path, e, Corner::bottomLeft, r);
    path.closeSubpath();
}

void addPlainSquare(PathSink &path, const QRectF &square)
{
    addRoundedSquare(path, square, 0, {false, false, false, false});
}

void addModule(PathSink &path, ModuleShape shape, const QRectF &square, double cell,
               const NeighborMask &neighbors)
{
    switch (shape) {
    case ModuleShape::square:
        addPlainSquare(path, square);
        return;
    case ModuleShape::rounded: {
        const double r = std::min(cell / 2, 0.42 * cell);
        if (!(r > 0)) {
            addPlainSquare(path, square);
            return;
        }
        // A corner stays sharp where a dark neighbour continues either of its
        // edges, so runs merge into bars and inner corners of an L stay square.
        addRoundedSquare(path, square, r,
                         {!neighbors.down && !neighbors.left, !neighbors.down && !neighbors.right,
                          !neighbors.up && !neighbors.right, !neighbors.up && !neighbors.left});
        return;
    }
    case ModuleShape::dot: {
        const double inset = 0.06 * cell;
        path.addCircle(square.adjusted(inset, inset, -inset, -inset));
        return;
    }
    case ModuleShape::diamond: {
        // Grown past the module so that edge-adjacent tips overlap; even-odd
        // leaves the small overlap open.
        const Edges e(square.adjusted(-0.08 * cell, -0.08 * cell, 0.08 * cell, 0.08 * cell));
        const double midX = (e.minX + e.maxX) / 2;
        const double midY = (e.minY + e.maxY) / 2;
        path.moveTo(midX, e.maxY);
        path.lineTo(e.maxX, midY);
        path.lineTo(midX, e.minY);
        path.lineTo(e.minX, midY);
        path.closeSubpath();
        return;
    }
    }
}

} // namespace

QRectF RenderLayout::moduleSquare(int column, int row) const
{
    const double c = cell();
    const int n = matrix.size;
    const int q = quietZone;
    return QRectF(rect.x() + c * (column + q), rect.y() + c * (n + q - row - 1), c, c);
}

NeighborMask neighborMask(const QRMatrix &matrix, int column, int row)
{
    const auto counts = [&matrix](int c, int r) {
        return matrix.isDark(c, r) && !matrix.isFinderModule(c, r);
    };
    return NeighborMask{counts(column, row - 1), counts(column, row + 1), counts(column - 1, row),
                        counts(column + 1, row)};
}

void eyeShapePath(EyeShape shape, const QRectF &square, double cornerFraction, PathSink &path)
{
    const double side = square.width();
    switch (shape) {
    case EyeShape::square:
        addPlainSquare(path, square);
        break;
    case EyeShape::rounded: {
        const double r = std::min(side / 2, cornerFraction * side);
        if (r > 0)
            addRoundedSquare(path, square, r, {true, true, true, true});
        else
            addPlainSquare(path, square);
        break;
    }
    case EyeShape::circle:
        path.addCircle(square);
        break;
    case EyeShape::leaf: {
        // Every eye square leans the same way; nothing is mirrored per eye.
        const double r = side / 2;
        if (r > 0)
            addRoundedSquare(path, square, r, {false, true, false, true});
        else
            addPlainSquare(path, square);
        break;
    }
    }
}

QPainterPath eyeShapePath(EyeShape shape, const QRectF &square, double cornerFraction)
{
    QPainterPath path;
    PainterPathSink sink(path);
    eyeShapePath(shape, square, cornerFraction, sink);
    return path;
}

void modulePath(const QRMatrix &matrix, const QRStyle &style, const RenderLayout &layout,
                PathSink &path)
{
    const int n = matrix.size;
    if (n <= 0 || matrix.modules.size() != static_cast<std::size_t>(n) * n)
        return;
    // Sized from `matrix` itself, so the grid always matches the modules drawn
    // even if a caller's layout carries a different matrix.
    const int q = std::max(layout.quietZone, 0);
    const double cell = layout.rect.width() / (n + 2 * q);
    const double x0 = layout.rect.x();
    const double y0 = layout.rect.y();
    const auto square = [&](int column, int row) {
        return QRectF(x0 + cell * (column + q), y0 + cell * (n + q - row - 1), cell, cell);
    };

    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
            if (!matrix.isDark(column, row) || matrix.isFinderModule(column, row))
                continue;
            const NeighborMask neighbors = style.moduleShape == ModuleShape::rounded
                ? neighborMask(matrix, column, row)
                : NeighborMask{};
            addModule(path, style.moduleShape, square(column, row), cell, neighbors);
        }
    }

    const int eyeOrigins[3][2] = {{0, 0}, {n - 7, 0}, {0, n - 7}};
    for (const auto &origin : eyeOrigins) {
        const int ex = origin[0];
        const int ey = origin[1];
        eyeShapePath(style.eyeShape,
                     QRectF(x0 + cell * (ex + q), y0 + cell * (n + q - ey - 7), 7 * cell, 7 * cell),
                     0.28, path);
        eyeShapePath(style.eyeShape,
                     QRectF(x0 + cell * (ex + 1 + q), y0 + cell * (n + q - ey - 6), 5 * cell,
                            5 * cell),
                     0.24, path);
        eyeShapePath(style.eyeShape,
                     QRectF(x0 + cell * (ex + 2 + q), y0 + cell * (n + q - ey - 5), 3 * cell,
                            3 * cell),
                     0.3, path);
    }
}

QPainterPath modulePath(const QRMatrix &matrix, const QRStyle &style, const RenderLayout &layout)
{
    QPainterPath path;
    PainterPathSink sink(path);
    modulePath(matrix, style, layout, sink);
    return path;
}

void LogoPlate::platePath(PathSink &path) const
{
    if (cornerRadius > 0)
        addRoundedSquare(path, plate, cornerRadius, {true, true, true, true});
    else
        addPlainSquare(path, plate);
}

QPainterPath LogoPlate::platePath() const
{
    QPainterPath path;
    PainterPathSink sink(path);
    platePath(sink);
    return path;
}

QRectF LogoPlate::imageRect(QSizeF pixelSize) const
{
    if (pixelSize.width() < 1 || pixelSize.height() < 1)
        return imageSquare;
    const double scale = std::min(imageSquare.width() / pixelSize.width(),
                                  imageSquare.height() / pixelSize.height());
    const QSizeF drawn = pixelSize * scale;
    const QPointF centre = imageSquare.center();
    return QRectF(centre.x() - drawn.width() / 2, centre.y() - drawn.height() / 2, drawn.width(),
                  drawn.height());
}

LogoPlate logoPlate(const RenderLayout &layout, const QRStyle &style)
{
    const double span = layout.span();
    // Negative scales or paddings come only from hand-edited files; an inside-out
    // square would flip the plate, so such a plate collapses to nothing instead.
    const double side = std::max(0.0, span * (style.logoScale + 2 * style.logoPadding));
    const double imageSide = std::max(0.0, span * style.logoScale);
    const QPointF centre = layout.rect.center();

    LogoPlate result;
    result.plate = QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side);
    result.cornerRadius = std::max(0.0, std::min(side / 2, side * style.logoCornerRadius));
    result.imageSquare =
        QRectF(centre.x() - imageSide / 2, centre.y() - imageSide / 2, imageSide, imageSide);
    return result;
}

} // namespace velmora
