#pragma once

// Reading a plain rendering of a QR symbol back into a matrix: dark modules
// black (or any grey below 128), light modules white, one or more pixels per
// module only when the caller scales first, any light margin around it.
// Tests use it to prove that a rendering holds exactly the generated modules.

#include "symbol/QRMatrix.h"

#include <QImage>

#include <cstddef>
#include <optional>
#include <vector>

namespace velmora {

/// One flag per pixel of a bitmap, row-major from the top-left; true = dark.
struct PixelMask {
    int width = 0;          ///< pixels per row
    int height = 0;         ///< rows
    std::vector<bool> dark; ///< width * height entries
    bool operator==(const PixelMask &) const = default;
};

std::size_t qHash(const PixelMask &mask, std::size_t seed = 0) noexcept;

/// Dark flags of an 8-bit grey bitmap (QImage::Format_Grayscale8): dark when
/// the grey value is below 128. Nothing for an empty image or another format.
std::optional<PixelMask> readGrayModules(const QImage &gray);

/// The bounding box of the dark pixels as a square grid, removing a light
/// margin of any width. Nothing when there is no dark pixel, when the box is
/// not square or when it is narrower than 21 pixels (the smallest symbol).
std::optional<QRMatrix> cropToSymbol(const PixelMask &mask);

/// True when the 7x7 block with its top-left module at (column, row) is a
/// finder pattern: dark ring, light ring, dark 3x3 centre. A block reaching
/// past the grid is not one.
bool hasFinderPattern(const QRMatrix &grid, int column, int row);

/// The grid upright: when a finder stands at the bottom-right and none at the
/// top-right, the grid was mirrored top to bottom and its rows are reversed.
/// Columns are never mirrored. Any other grid comes back unchanged.
QRMatrix uprightGrid(QRMatrix grid);

/// What a reader sees on paper: the image laid over white at its own size
/// (no scaling, so no smoothing), as an opaque 32-bit image.
QImage onWhite(const QImage &image);

/// The matrix a plain one-pixel-per-module rendering shows, read as above.
/// Any format is accepted: the image is converted to 8-bit grey without
/// smoothing; pixels that are not opaque are first laid over white, so a
/// transparent background counts as light. Nothing when no square symbol of
/// side 21 or more is found.
std::optional<QRMatrix> matrixFromBitmap(const QImage &image);

} // namespace velmora
