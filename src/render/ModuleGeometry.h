#pragma once

// The vector outline every output fills: dark data modules in the style's
// module shape, then the three finder eyes. Built in a y-up drawing space
// (minimum y is the visual bottom edge); the bitmap and PDF painters flip it
// once, the SVG writer flips it while writing. Fill with the even-odd rule:
// the eye rings rely on it.

#include "render/QRStyle.h"
#include "symbol/QRMatrix.h"

#include <QPainterPath>
#include <QRectF>

namespace velmora {

/// Where the symbol plus its quiet zone is drawn. `rect` is the target square
/// in output units (pixels or points); `quietZone` is already clamped to >= 0.
struct RenderLayout {
    QRectF rect;
    QRMatrix matrix;
    int quietZone = 0;

    int total() const { return matrix.size + 2 * quietZone; } ///< module widths across
    double cell() const { return rect.width() / total(); }    ///< one module width
    double span() const { return cell() * matrix.size; }      ///< symbol side, no quiet zone
    /// Lower-left corner and side of the module at (column, row).
    QRectF moduleSquare(int column, int row) const;
};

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

/// One square of an eye (outer square, hole or pupil) in the given shape.
QPainterPath eyeShapePath(EyeShape shape, const QRectF &square, double cornerFraction);

/// The whole outline: modules row by row, then each eye (top-left, top-right,
/// bottom-left) as outer square, hole and pupil. Reads only the style's shapes.
QPainterPath modulePath(const QRMatrix &matrix, const QRStyle &style, const RenderLayout &layout);

/// The logo plate and the square the logo image is fitted into.
struct LogoPlate {
    QRectF plate;        ///< centred on the target square
    double cornerRadius; ///< 0 means square corners
    QRectF imageSquare;  ///< the plate inset by the padding
    QPainterPath platePath() const;
    /// Where an image of the given pixel size lands: aspect-fitted and centred
    /// in the image square (the whole square when a side is below 1 pixel).
    QRectF imageRect(QSizeF pixelSize) const;
};

LogoPlate logoPlate(const RenderLayout &layout, const QRStyle &style);

} // namespace velmora
