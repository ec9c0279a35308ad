#pragma once

// The vector outline every output fills: dark data modules in the style's
// module shape, then the three finder eyes. Built in a y-up drawing space
// (minimum y is the visual bottom edge); the bitmap and PDF painters flip it
// once, the SVG writer flips it while writing. Fill with the even-odd rule:
// the eye rings rely on it.

#include "style/QRStyle.h"
#include "symbol/QRMatrix.h"

#include <QPainterPath>
#include <QRectF>

namespace velmora {

/// Where the symbol plus its quiet zone is drawn. `rect` is the target square
/// in output units (pixels or points); `symbolSize` is the matrix's modules
/// per side (QRMatrix::size), the modules themselves are the drawing's
/// business; `quietZone` is already clamped to >= 0.
struct RenderLayout {
    QRectF rect;
    int symbolSize = 0;
    int quietZone = 0;
    bool operator==(const RenderLayout &) const = default;

    /// Module widths across. Counted in floating point: a hand-edited file may
    /// ask for a quiet zone near the largest int, which just shrinks the symbol.
    double total() const { return symbolSize + 2.0 * quietZone; }
    double cell() const { return rect.width() / total(); } ///< one module width
    double span() const { return cell() * symbolSize; }    ///< symbol side, no quiet zone
    /// The square of the module at (column, row): x() and y() are its
    /// lower-left corner (minimum x and y in the y-up space), side cell().
    QRectF moduleSquare(int column, int row) const;
};

/// The layout every output draws with: the symbol of `matrix` and the style's
/// quiet zone (none when negative) filling the square (0, 0, side, side).
RenderLayout squareLayout(const QRMatrix &matrix, const QRStyle &style, double side);

struct NeighborMask {
    bool up = false;
    bool down = false;
    bool left = false;
    bool right = false;
    bool operator==(const NeighborMask &) const = default;
};

/// Edge neighbours of (column, row) that are inside the matrix, dark and not
/// finder modules. Diagonals never count.
NeighborMask neighborMask(const QRMatrix &matrix, int column, int row);

/// Receives an outline segment by segment, so that the one geometry routine
/// feeds a QPainterPath (SVG, tests) and a drawing context (bitmaps, PDF)
/// alike. Coordinates are in the y-up drawing space, in output units.
class PathSink {
public:
    virtual ~PathSink() = default;
    virtual void moveTo(double x, double y) = 0;
    virtual void lineTo(double x, double y) = 0;
    /// Circular arc inside the square `bounds`, from `startAngle` sweeping
    /// `sweepLength` degrees (|sweep| <= 90), angles as QPainterPath::arcTo
    /// measures them; the arc starts where the current point already is.
    virtual void arcTo(const QRectF &bounds, double startAngle, double sweepLength) = 0;
    /// The circle inscribed in the square `bounds` as a closed subpath of its own.
    virtual void addCircle(const QRectF &bounds) = 0;
    virtual void closeSubpath() = 0;
};

/// The sink that builds a QPainterPath with QPainterPath's own arcs and ellipses.
class PainterPathSink final : public PathSink {
public:
    explicit PainterPathSink(QPainterPath &path)
        : m_path(path)
    {
    }
    void moveTo(double x, double y) override { m_path.moveTo(x, y); }
    void lineTo(double x, double y) override { m_path.lineTo(x, y); }
    void arcTo(const QRectF &bounds, double startAngle, double sweepLength) override
    {
        m_path.arcTo(bounds, startAngle, sweepLength);
    }
    void addCircle(const QRectF &bounds) override { m_path.addEllipse(bounds); }
    void closeSubpath() override { m_path.closeSubpath(); }

private:
    QPainterPath &m_path;
};

/// One square of an eye (outer square, hole or pupil) in the given shape, as
/// one closed subpath. `square` is in y-up units (y() is its bottom edge);
/// `cornerFraction` sets the `rounded` radius as a share of the side (capped
/// at half the side). `leaf` rounds the visual top-left and bottom-right corners.
QPainterPath eyeShapePath(EyeShape shape, const QRectF &square, double cornerFraction);
/// The same subpath written to `sink`.
void eyeShapePath(EyeShape shape, const QRectF &square, double cornerFraction, PathSink &sink);

/// The whole outline: modules row by row, then each eye (top-left, top-right,
/// bottom-left) as outer square, hole and pupil, every subpath closed. Reads
/// only the style's shapes; the grid is sized from `matrix` and the layout's
/// rect and quiet zone. Empty when the matrix has no modules or its flags do
/// not fill size x size entries.
QPainterPath modulePath(const QRMatrix &matrix, const QRStyle &style, const RenderLayout &layout);
/// The same outline written to `sink`, subpath by subpath in the same order;
/// nothing is written when the matrix is malformed.
void modulePath(const QRMatrix &matrix, const QRStyle &style, const RenderLayout &layout,
                PathSink &sink);

/// The same filled area as modulePath, with square and rounded modules joined
/// into one outline per region of touching modules (one more per hole) instead
/// of one per module; dot and diamond modules and the eyes are as in
/// modulePath. For vector targets, where every segment is written out.
void mergedModulePath(const QRMatrix &matrix, const QRStyle &style, const RenderLayout &layout,
                      PathSink &sink);

/// Rounded modules as the cores of the regions they form: each region's
/// boundary moved inwards by the module corner radius, as closed polygons.
/// Filled, and stroked with round joins at twice that radius, the cores cover
/// the same area as the rounded modules (convex corners rounded, concave
/// ones sharp) in a few numbers per corner. Returns the radius; writes
/// nothing and returns 0 when the matrix is malformed or the radius is not positive.
double roundedModuleCores(const QRMatrix &matrix, const RenderLayout &layout, PathSink &sink);

/// Only the three eyes of modulePath.
void eyesPath(const QRMatrix &matrix, const QRStyle &style, const RenderLayout &layout,
              PathSink &sink);

} // namespace velmora
