#include "render/ModuleGeometry_p.h"

#include "render/ModuleGrid_p.h"
#include "render/OutlineShapes_p.h"
#include "render/RegionTracer_p.h"
#include "symbol/SymbolLayout.h"

#include <algorithm>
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
// alignment pattern; at 0.4 the rounded corners still cut the diagonal that
// zxing-cpp and jsQR cross-check through an eye's centre, and dense codes at
// about 3 pixels per module went unread. 0.3 keeps two fifths of each edge
// straight and the leaf look.
constexpr double leafCornerFraction = 0.3;
// Corner radii of a rounded eye, as a share of each square's side: the outer
// 7-module square, the 5-module hole inside it and the 3-module pupil.
constexpr double eyeOuterCornerFraction = 0.28;
constexpr double eyeHoleCornerFraction = 0.24;
constexpr double eyePupilCornerFraction = 0.3;
// With dot and diamond modules an alignment pattern falls apart into sixteen
// marks round a dot, and readers that check its 1:1:1 runs along the
// diagonals lock onto wrong candidates. It is drawn as one ring 5 modules
// wide round a dot instead, rounded like a small eye.
constexpr double alignmentRingCornerFraction = eyeOuterCornerFraction;
constexpr double alignmentHoleCornerFraction = eyeHoleCornerFraction;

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
        const SquareEdges e(square.adjusted(-0.08 * cell, -0.08 * cell, 0.08 * cell, 0.08 * cell));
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
    const int n = symbolSize;
    const double q = quietZone;
    return QRectF(rect.x() + c * (column + q), rect.y() + c * (n - row - 1 + q), c, c);
}

RenderLayout squareLayout(const QRMatrix &matrix, const QRStyle &style, double side)
{
    return RenderLayout{QRectF(0, 0, side, side), matrix.size, std::max(style.quietZone, 0)};
}

NeighborMask neighborMask(const QRMatrix &matrix, int column, int row)
{
    const auto counts = [&matrix](int c, int r) { return isDataModule(matrix, c, r); };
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
            addRoundedSquare(path, square, r, allCornersRounded);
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
void addAlignmentRing(PathSink &path, int cx, int cy, const ModuleGrid &grid)
{
    const double c = grid.cell;
    eyeShapePath(EyeShape::rounded, QRectF(grid.x(cx - 2), grid.y(grid.n - cy - 3), 5 * c, 5 * c),
                 alignmentRingCornerFraction, path);
    eyeShapePath(EyeShape::rounded, QRectF(grid.x(cx - 1), grid.y(grid.n - cy - 2), 3 * c, 3 * c),
                 alignmentHoleCornerFraction, path);
    addModule(path, ModuleShape::dot, grid.square(cx, cy), c, {});
}

void addModulesOneByOne(PathSink &path, const QRMatrix &matrix, ModuleShape shape, const ModuleGrid &grid)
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

void addEyes(PathSink &path, EyeShape shape, const ModuleGrid &grid)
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
                             allCornersRounded);
        else
            eyeShapePath(shape, outer, eyeOuterCornerFraction, path);
        eyeShapePath(shape, QRectF(grid.x(ex + 1), grid.y(n - ey - 6), 5 * c, 5 * c),
                     eyeHoleCornerFraction, path);
        eyeShapePath(shape, QRectF(grid.x(ex + 2), grid.y(n - ey - 5), 3 * c, 3 * c),
                     eyePupilCornerFraction, path);
    }
}

} // namespace

void modulePath(const QRMatrix &matrix, const QRStyle &style, const RenderLayout &layout,
                PathSink &path)
{
    const std::optional<ModuleGrid> grid = moduleGridFor(matrix, layout);
    if (!grid)
        return;
    addModulesOneByOne(path, matrix, style.moduleShape, *grid);
    addEyes(path, style.eyeShape, *grid);
}

void mergedModulePath(const QRMatrix &matrix, const QRStyle &style, const RenderLayout &layout,
                      PathSink &path)
{
    const std::optional<ModuleGrid> grid = moduleGridFor(matrix, layout);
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
    const std::optional<ModuleGrid> grid = moduleGridFor(matrix, layout);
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
    if (const std::optional<ModuleGrid> grid = moduleGridFor(matrix, layout))
        addEyes(sink, style.eyeShape, *grid);
}

QPainterPath modulePath(const QRMatrix &matrix, const QRStyle &style, const RenderLayout &layout)
{
    QPainterPath path;
    PainterPathSink sink(path);
    modulePath(matrix, style, layout, sink);
    return path;
}

} // namespace velmora
