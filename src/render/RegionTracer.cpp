/*
 * Finds the boundaries of connected data-module regions and writes each as a closed subpath.
 * traceRegions marks every module edge that borders a non-data neighbour at its starting grid
 * vertex, then walks those edges into closed loops, recording only the corners where the walk
 * turns. addRegionOutline writes one such loop either along the module edges, with convex corners
 * rounded, or shrunk inwards by the radius. addModuleRegions chains the two.
 */
#include "render/RegionTracer_p.h"

#include "render/OutlineShapes_p.h"

#include <QPointF>

#include <bit>
#include <cstddef>
#include <cstdint>

namespace velmora {

namespace {

// Unit steps per Direction, indexed east, north, west, south; the left normal of direction d is
// entry (d + 1) % 4.
constexpr int stepX[4] = {1, 0, -1, 0};
constexpr int stepY[4] = {0, 1, 0, -1};

} // namespace

void traceRegions(const QRMatrix &matrix, const std::function<void(const std::vector<Turn> &)> &boundary)
{
    const int n = matrix.size;
    const int side = n + 1;
    // For every grid vertex, the boundary edges that leave it (one bit per
    // direction; two where modules touch only at the corner).
    std::vector<std::uint8_t> leaving(static_cast<std::size_t>(side) * side, 0);
    const auto mark = [&](int X, int Y, Direction d) {
        leaving[static_cast<std::size_t>(Y) * side + X] |= static_cast<std::uint8_t>(1u << d);
    };
    for (int row = 0; row < n; ++row) {
        const int bottom = n - 1 - row;
        for (int column = 0; column < n; ++column) {
            if (!isDataModule(matrix, column, row))
                continue;
            // Each exposed edge is marked at the vertex it starts from, in the direction that
            // keeps the module on the left: the bottom edge eastwards from the lower-left vertex,
            // the right edge north, the top edge west, the left edge south.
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
        // Where diagonal modules meet, a vertex holds two unwalked edges, so it is revisited until
        // both are cleared.
        while (leaving[start] != 0) {
            const int firstDirection = std::countr_zero(static_cast<unsigned>(leaving[start]));
            int X = start % side;
            int Y = start / side;
            int d = firstDirection;
            turns.clear();
            for (;;) {
                // Each edge is cleared as it is taken, so every edge ends up in exactly one
                // boundary.
                leaving[static_cast<std::size_t>(Y) * side + X] &= static_cast<std::uint8_t>(~(1u << d));
                X += stepX[d];
                Y += stepY[d];
                const int vertex = Y * side + X;
                // The first edge was cleared on leaving, so it is added back at the start vertex
                // to let the walk recognise the closing turn.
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
                // For a 1-module matrix the marks are (0,0) east, (1,0) north, (1,1) west and
                // (0,1) south; the walk records turns at (1,0), (1,1) and (0,1), and last at (0,0)
                // from south to east, where it stops.
                if (vertex == start && next == firstDirection)
                    break;
                d = next;
            }
            // turns is cleared and refilled for the next boundary, so the callback must not keep
            // the reference.
            boundary(turns);
        }
    }
}

void addRegionOutline(PathSink &path, const std::vector<Turn> &turns, double r,
                      RegionOutline outline, const ModuleGrid &grid)
{
    if (outline == RegionOutline::core) {
        // Each corner moves inwards along both of its edges' inner normals,
        // the left of the direction walked.
        const auto corner = [&](const Turn &t) {
            // Summing both left normals offsets the corner diagonally by r towards the dark side:
            // an east-to-north turn has normals north and west, so (nx, ny) = (-1, 1).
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
        // The straight edge stops r short of the vertex, measured against the walking direction,
        // where the arc begins.
        path.lineTo(grid.x(t.x) - r * stepX[t.in], grid.y(t.y) - r * stepY[t.in]);
        // A left turn arriving eastwards rounds a bottom-right corner, and so on round.
        arcRound(path, grid.x(t.x), grid.y(t.y), static_cast<SquareCorner>(t.in), r);
    };
    const Turn &first = turns.front();
    // A rounded first corner starts the subpath where its arc ends, r along the outgoing edge; its
    // approach and arc are drawn last, so the subpath closes exactly on that point.
    const double offset = rounded(first) ? r : 0;
    path.moveTo(grid.x(first.x) + offset * stepX[first.out],
                grid.y(first.y) + offset * stepY[first.out]);
    for (std::size_t i = 1; i < turns.size(); ++i)
        toCorner(turns[i]);
    if (rounded(first))
        toCorner(first);
    path.closeSubpath();
}

void addModuleRegions(PathSink &path, const QRMatrix &matrix, double r, RegionOutline outline,
                      const ModuleGrid &grid)
{
    traceRegions(matrix, [&](const std::vector<Turn> &turns) {
        addRegionOutline(path, turns, r, outline, grid);
    });
}

} // namespace velmora
