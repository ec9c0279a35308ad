#include "render/ModuleGeometry.h"

#include "symbol/SymbolLayout.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {

namespace {

// Readers find a symbol by its three eyes and then trace their straight outer
// edges to fit the symbol's sides. A full circle leaves the outer module
// column after one row and the fitted sides tilt, so the outer ring of a
// circle eye is a rounded square with this corner radius (as a share of its
// side): 1.4 modules of straight edge per side still read, and it looks round.
constexpr double circleEyeRingCornerFraction = 0.4;
// Leaf corners as a share of each square's side. Half the side bent every edge
// of the finder and threw off readers that trace those edges to place the
// alignment pattern; 0.4 keeps a fifth of each edge straight and the leaf look.
constexpr double leafCornerFraction = 0.4;
// With dot and diamond modules an alignment pattern falls apart into sixteen
// marks round a dot, and readers that check its 1:1:1 runs along the
// diagonals lock onto wrong candidates. It is drawn as one ring 5 modules
// wide round a dot instead, rounded like a small eye (ring and hole with the
// eye's outer and hole fractions).
constexpr double alignmentRingCornerFraction = 0.28;
constexpr double alignmentHoleCornerFraction = 0.24;

// The corners of an outline, named as seen (y points up, so "bottom" is minY).
enum class Corner {
    bottomRight,
    topRight,
    topLeft,
    bottomLeft,
};

struct Edges {
    double minX, maxX, minY, maxY;
    explicit Edges(const QRectF &square)
        : minX(square.left())
        , maxX(square.left() + square.width())
        , minY(square.top())
        , maxY(square.top() + square.height())
    {
    }
};

// A quarter circle of radius r round one corner point, from the point r
// before the corner to the point r past it, going counter-clockwise in the
// y-up space. QPainterPath measures angles as if y pointed down, so in our
// numbers its angle a sits at (cx + r cos a, cy - r sin a) and every quarter
// sweeps -90.
void arcRound(PathSink &path, double x, double y, Corner corner, double r)
{
    double cx = 0, cy = 0, startAngle = 0;
    switch (corner) {
    // clang-format off
    case Corner::bottomRight: cx = x - r; cy = y + r; startAngle = 90; break;
    case Corner::topRight: cx = x - r; cy = y - r; startAngle = 0; break;
    case Corner::topLeft: cx = x + r; cy = y - r; startAngle = 270; break;
    case Corner::bottomLeft: cx = x + r; cy = y + r; startAngle = 180; break;
        // clang-format on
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
        arcRound(path, e.maxX, e.minY, Corner::bottomRight, r);
    path.lineTo(e.maxX, e.maxY - (round.topRight ? r : 0));
    if (round.topRight)
        arcRound(path, e.maxX, e.maxY, Corner::topRight, r);
    path.lineTo(e.minX + (round.topLeft ? r : 0), e.maxY);
    if (round.topLeft)
        arcRound(path, e.minX, e.maxY, Corner::topLeft, r);
    path.lineTo(e.minX, e.minY + (round.bottomLeft ? r : 0));
    if (round.bottomLeft)
        arcRound(path, e.minX, e.minY, Corner::bottomLeft, r);
    path.closeSubpath();
}

// Four corners from the lower left; closing the subpath draws the left edge.
void addPlainSquare(PathSink &path, const QRectF &square)
{
    const Edges e(square);
    path.moveTo(e.minX, e.minY);
    path.lineTo(e.maxX, e.minY);
    path.lineTo(e.maxX, e.maxY);
    path.lineTo(e.minX, e.maxY);
    path.closeSubpath();
}

double roundedModuleRadius(double cell)
{
    return std::min(cell / 2, 0.42 * cell);
}

void addModule(PathSink &path, ModuleShape shape, const QRectF &square, double cell,
               const NeighborMask &neighbors)
{
    switch (shape) {
    case ModuleShape::square:
        addPlainSquare(path, square);
        return;
    case ModuleShape::rounded: {
        const double r = roundedModuleRadius(cell);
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
    const double q = quietZone;
    return QRectF(rect.x() + c * (column + q), rect.y() + c * (n - row - 1 + q), c, c);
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
        const double r = leafCornerFraction * side;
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

namespace {

// The module grid of one outline, sized from the matrix itself so that it
// always matches the modules drawn even if a caller's layout carries a
// different matrix. Vertex (X, Y) is the grid corner X modules right of the
// symbol's left edge and Y modules up from its bottom edge.
struct Grid {
    int n = 0;
    double q = 0; // floating point, as in RenderLayout::total()
    double cell = 0, x0 = 0, y0 = 0;

    double x(int X) const { return x0 + cell * (X + q); }
    double y(int Y) const { return y0 + cell * (Y + q); }
    QRectF square(int column, int row) const { return QRectF(x(column), y(n - row - 1), cell, cell); }
};

std::optional<Grid> gridFor(const QRMatrix &matrix, const RenderLayout &layout)
{
    const int n = matrix.size;
    if (n <= 0 || matrix.modules.size() != static_cast<std::size_t>(n) * n)
        return std::nullopt;
    const double q = std::max(layout.quietZone, 0);
    return Grid{n, q, layout.rect.width() / (n + 2 * q), layout.rect.x(), layout.rect.y()};
}

bool isDataModule(const QRMatrix &matrix, int column, int row)
{
    return matrix.isDark(column, row) && !matrix.isFinderModule(column, row);
}

// Centres (column, row) of the alignment patterns drawn as rings: only with
// dot and diamond modules, only in a matrix of a QR symbol's width, and only
// where the matrix really holds the pattern (dark ring, light ring, dark centre).
std::vector<std::pair<int, int>> alignmentRings(const QRMatrix &matrix, ModuleShape shape)
{
    std::vector<std::pair<int, int>> rings;
    if (shape != ModuleShape::dot && shape != ModuleShape::diamond)
        return rings;
    const std::optional<int> version = symbolVersion(matrix.size);
    if (!version)
        return rings;
    for (const auto &[cx, cy] : alignmentCentres(*version)) {
        bool intact = true;
        for (int dy = -2; dy <= 2 && intact; ++dy)
            for (int dx = -2; dx <= 2 && intact; ++dx) {
                const bool dark = std::max(std::abs(dx), std::abs(dy)) != 1;
                intact = matrix.isDark(cx + dx, cy + dy) == dark;
            }
        if (intact)
            rings.emplace_back(cx, cy);
    }
    return rings;
}

bool insideRing(const std::vector<std::pair<int, int>> &rings, int column, int row)
{
    for (const auto &[cx, cy] : rings)
        if (std::abs(column - cx) <= 2 && std::abs(row - cy) <= 2)
            return true;
    return false;
}

// The ring (rounded outer square and hole) and the dot-module centre of one
// alignment pattern.
void addAlignmentRing(PathSink &path, int cx, int cy, const Grid &grid)
{
    const double c = grid.cell;
    eyeShapePath(EyeShape::rounded, QRectF(grid.x(cx - 2), grid.y(grid.n - cy - 3), 5 * c, 5 * c),
                 alignmentRingCornerFraction, path);
    eyeShapePath(EyeShape::rounded, QRectF(grid.x(cx - 1), grid.y(grid.n - cy - 2), 3 * c, 3 * c),
                 alignmentHoleCornerFraction, path);
    addModule(path, ModuleShape::dot, grid.square(cx, cy), c, {});
}

void addModulesOneByOne(PathSink &path, const QRMatrix &matrix, ModuleShape shape, const Grid &grid)
{
    const std::vector<std::pair<int, int>> rings = alignmentRings(matrix, shape);
    for (int row = 0; row < grid.n; ++row) {
        for (int column = 0; column < grid.n; ++column) {
            if (!isDataModule(matrix, column, row))
                continue;
            if (!rings.empty() && insideRing(rings, column, row))
                continue;
            const NeighborMask neighbors =
                shape == ModuleShape::rounded ? neighborMask(matrix, column, row) : NeighborMask{};
            addModule(path, shape, grid.square(column, row), grid.cell, neighbors);
        }
    }
    for (const auto &[cx, cy] : rings)
        addAlignmentRing(path, cx, cy, grid);
}

// Directions along a region's boundary in the y-up space, numbered so that a
// left turn adds one. Walking with the dark modules on the left goes round
// each region counter-clockwise, the way addRoundedSquare walks a module.
enum Direction : int {
    east,
    north,
    west,
    south,
};
constexpr int stepX[4] = {1, 0, -1, 0};
constexpr int stepY[4] = {0, 1, 0, -1};

struct Turn {
    int x, y;
    int in, out;
    bool convex() const { return out == (in + 1) % 4; }
};

// How a region's boundary is written: as it is, with its convex corners
// rounded by the module radius (0 keeps them sharp), or as its core, every
// edge moved inwards by the radius, straight lines only.
enum class RegionOutline {
    boundary,
    core,
};

// One region's boundary from its list of turns. Convex corners are exactly
// the module corners whose two edge neighbours are both light, the corners
// a rounded module rounds; concave ones are where a neighbour continues an
// edge, which a rounded module keeps sharp.
void addRegionBoundary(PathSink &path, const std::vector<Turn> &turns, double r,
                       RegionOutline outline, const Grid &grid)
{
    if (outline == RegionOutline::core) {
        // Each corner moves inwards along both of its edges' inner normals,
        // the left of the direction walked.
        const auto corner = [&](const Turn &t) {
            const int nx = stepX[(t.in + 1) % 4] + stepX[(t.out + 1) % 4];
            const int ny = stepY[(t.in + 1) % 4] + stepY[(t.out + 1) % 4];
            return QPointF(grid.x(t.x) + r * nx, grid.y(t.y) + r * ny);
        };
        const QPointF start = corner(turns.front());
        path.moveTo(start.x(), start.y());
        for (std::size_t i = 1; i < turns.size(); ++i) {
            const QPointF p = corner(turns[i]);
            path.lineTo(p.x(), p.y());
        }
        path.closeSubpath();
        return;
    }
    const auto rounded = [r](const Turn &t) { return r > 0 && t.convex(); };
    const auto toCorner = [&](const Turn &t) {
        if (!rounded(t)) {
            path.lineTo(grid.x(t.x), grid.y(t.y));
            return;
        }
        path.lineTo(grid.x(t.x) - r * stepX[t.in], grid.y(t.y) - r * stepY[t.in]);
        // A left turn arriving eastwards rounds a bottom-right corner, and so on round.
        arcRound(path, grid.x(t.x), grid.y(t.y), static_cast<Corner>(t.in), r);
    };
    const Turn &first = turns.front();
    const double offset = rounded(first) ? r : 0;
    path.moveTo(grid.x(first.x) + offset * stepX[first.out],
                grid.y(first.y) + offset * stepY[first.out]);
    for (std::size_t i = 1; i < turns.size(); ++i)
        toCorner(turns[i]);
    if (rounded(first))
        toCorner(first);
    path.closeSubpath();
}

// Square or rounded modules as the boundaries of the regions they form: the
// same area as drawing them one by one, with no edges between neighbours and
// so a fraction of the segments. Regions with holes get one boundary per
// hole, which the even-odd fill leaves open.
void addModuleRegions(PathSink &path, const QRMatrix &matrix, double r, RegionOutline outline,
                      const Grid &grid)
{
    const int side = grid.n + 1;
    // For every grid vertex, the boundary edges that leave it (one bit per
    // direction; two where modules touch only at the corner).
    std::vector<std::uint8_t> leaving(static_cast<std::size_t>(side) * side, 0);
    const auto mark = [&](int X, int Y, Direction d) {
        leaving[static_cast<std::size_t>(Y) * side + X] |= static_cast<std::uint8_t>(1u << d);
    };
    for (int row = 0; row < grid.n; ++row) {
        const int bottom = grid.n - 1 - row;
        for (int column = 0; column < grid.n; ++column) {
            if (!isDataModule(matrix, column, row))
                continue;
            if (!isDataModule(matrix, column, row + 1))
                mark(column, bottom, east);
            if (!isDataModule(matrix, column + 1, row))
                mark(column + 1, bottom, north);
            if (!isDataModule(matrix, column, row - 1))
                mark(column + 1, bottom + 1, west);
            if (!isDataModule(matrix, column - 1, row))
                mark(column, bottom + 1, south);
        }
    }

    std::vector<Turn> turns;
    for (int start = 0; start < side * side; ++start) {
        while (leaving[start] != 0) {
            const int firstDirection = std::countr_zero(static_cast<unsigned>(leaving[start]));
            int X = start % side;
            int Y = start / side;
            int d = firstDirection;
            turns.clear();
            for (;;) {
                leaving[static_cast<std::size_t>(Y) * side + X] &= static_cast<std::uint8_t>(~(1u << d));
                X += stepX[d];
                Y += stepY[d];
                const int vertex = Y * side + X;
                const unsigned open =
                    leaving[vertex] | (vertex == start ? 1u << firstDirection : 0u);
                // Left first: where two modules meet only at a corner, each
                // boundary keeps to its own module and rounds that corner.
                int next = (d + 1) % 4;
                if (!(open & (1u << next)))
                    next = d;
                if (!(open & (1u << next)))
                    next = (d + 3) % 4;
                if (next != d)
                    turns.push_back({X, Y, d, next});
                if (vertex == start && next == firstDirection)
                    break;
                d = next;
            }
            addRegionBoundary(path, turns, r, outline, grid);
        }
    }
}

void addEyes(PathSink &path, EyeShape shape, const Grid &grid)
{
    const int n = grid.n;
    const int eyeOrigins[3][2] = {{0, 0}, {n - 7, 0}, {0, n - 7}};
    const double c = grid.cell;
    for (const auto &origin : eyeOrigins) {
        const int ex = origin[0];
        const int ey = origin[1];
        const QRectF outer(grid.x(ex), grid.y(n - ey - 7), 7 * c, 7 * c);
        if (shape == EyeShape::circle)
            addRoundedSquare(path, outer, circleEyeRingCornerFraction * outer.width(),
                             {true, true, true, true});
        else
            eyeShapePath(shape, outer, 0.28, path);
        eyeShapePath(shape, QRectF(grid.x(ex + 1), grid.y(n - ey - 6), 5 * c, 5 * c), 0.24, path);
        eyeShapePath(shape, QRectF(grid.x(ex + 2), grid.y(n - ey - 5), 3 * c, 3 * c), 0.3, path);
    }
}

} // namespace

void modulePath(const QRMatrix &matrix, const QRStyle &style, const RenderLayout &layout,
                PathSink &path)
{
    const std::optional<Grid> grid = gridFor(matrix, layout);
    if (!grid)
        return;
    addModulesOneByOne(path, matrix, style.moduleShape, *grid);
    addEyes(path, style.eyeShape, *grid);
}

void mergedModulePath(const QRMatrix &matrix, const QRStyle &style, const RenderLayout &layout,
                      PathSink &path)
{
    const std::optional<Grid> grid = gridFor(matrix, layout);
    if (!grid)
        return;
    switch (style.moduleShape) {
    case ModuleShape::square:
        addModuleRegions(path, matrix, 0, RegionOutline::boundary, *grid);
        break;
    case ModuleShape::rounded:
        addModuleRegions(path, matrix, roundedModuleRadius(grid->cell), RegionOutline::boundary,
                         *grid);
        break;
    case ModuleShape::dot:
    case ModuleShape::diamond:
        // Dots stand apart and diamonds overlap on purpose: nothing to join.
        addModulesOneByOne(path, matrix, style.moduleShape, *grid);
        break;
    }
    addEyes(path, style.eyeShape, *grid);
}

double roundedModuleCores(const QRMatrix &matrix, const RenderLayout &layout, PathSink &sink)
{
    const std::optional<Grid> grid = gridFor(matrix, layout);
    if (!grid)
        return 0;
    const double r = roundedModuleRadius(grid->cell);
    if (!(r > 0))
        return 0;
    addModuleRegions(sink, matrix, r, RegionOutline::core, *grid);
    return r;
}

void eyesPath(const QRMatrix &matrix, const QRStyle &style, const RenderLayout &layout,
              PathSink &sink)
{
    if (const std::optional<Grid> grid = gridFor(matrix, layout))
        addEyes(sink, style.eyeShape, *grid);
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

double drawnLogoFraction(double fraction)
{
    return std::isfinite(fraction) ? std::clamp(fraction, -1.0, 1.0) : 0.0;
}

LogoPlate logoPlate(const RenderLayout &layout, const QRStyle &style)
{
    const double span = layout.span();
    const double scale = drawnLogoFraction(style.logoScale);
    const double padding = drawnLogoFraction(style.logoPadding);
    // Negative scales or paddings come only from hand-edited files; an inside-out
    // square would flip the plate, so such a plate collapses to nothing instead.
    const double side = std::max(0.0, span * (scale + 2 * padding));
    const double imageSide = std::max(0.0, span * scale);
    const QPointF centre = layout.rect.center();

    LogoPlate result;
    result.plate = QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side);
    result.cornerRadius = std::max(0.0, std::min(side / 2, side * style.logoCornerRadius));
    result.imageSquare =
        QRectF(centre.x() - imageSide / 2, centre.y() - imageSide / 2, imageSide, imageSide);
    return result;
}

} // namespace velmora
