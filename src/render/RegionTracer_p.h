#pragma once

// Traces the regions that touching data modules form and writes each as one
// outline: square and rounded modules joined, so that vector targets write a
// fraction of the segments that drawing module by module would.

#include "render/ModuleGeometry_p.h"
#include "render/ModuleGrid_p.h"
#include "symbol/QRMatrix.h"

#include <functional>
#include <vector>

namespace velmora {

/// Directions along a region's boundary in the y-up space, numbered so that
/// a left turn adds one. Walking with the dark modules on the left goes round
/// each region counter-clockwise and round each hole clockwise.
enum Direction : int {
    east,
    north,
    west,
    south,
};

/// A corner of a boundary: grid vertex (x, y) (see ModuleGrid), reached
/// walking `in` and left walking `out`.
struct Turn {
    int x, y;
    int in, out;
    /// A left turn: a module corner whose two edge neighbours are both light.
    bool convex() const { return out == (in + 1) % 4; }
    bool operator==(const Turn &) const = default;
};

/// Hands `boundary` every boundary of the regions of touching data modules
/// (dark, not finder), one at a time as its corners in walking order, the
/// corner the walk started from last. Boundaries start from the lowest
/// vertex, then leftmost, not yet walked. Modules meeting only at a corner
/// belong to separate boundaries, each turning left round its own module.
/// A region with holes has one boundary more per hole. The matrix must be
/// well formed (size x size flags).
void traceRegions(const QRMatrix &matrix, const std::function<void(const std::vector<Turn> &)> &boundary);

/// How a region's boundary is written: as it is, with its convex corners
/// rounded by the module radius (0 keeps them sharp), or as its core, every
/// edge moved inwards by the radius, straight lines only.
enum class RegionOutline {
    boundary,
    core,
};

/// Writes one traced boundary to `path` as one closed subpath on `grid`.
/// Rounding only convex corners rounds exactly the corners a rounded module
/// rounds: a concave corner is where a neighbour continues an edge, which a
/// rounded module keeps sharp.
void addRegionOutline(PathSink &path, const std::vector<Turn> &turns, double r,
                      RegionOutline outline, const ModuleGrid &grid);

/// Every region of `matrix` traced and written in the given outline: the
/// same area as drawing square (r = 0) or rounded modules one by one; the
/// even-odd fill leaves the holes open.
void addModuleRegions(PathSink &path, const QRMatrix &matrix, double r, RegionOutline outline,
                      const ModuleGrid &grid);

} // namespace velmora
