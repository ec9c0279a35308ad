#pragma once

// Plain drawings of a matrix for tests: what a scanner or the read-back sees
// when nothing but the modules is drawn.

#include "symbol/QRMatrix.h"

#include <QImage>

namespace velmora::test {

/// Black modules on white, `pixelsPerModule` (>= 1) pixels per module side,
/// with a white margin of `marginModules` (>= 0) modules on every side. The
/// image is (size + 2 * margin) * pixelsPerModule pixels square, in
/// QImage::Format_Grayscale8. A null image when the matrix is empty or an
/// argument is out of range.
QImage drawMatrix(const QRMatrix &matrix, int pixelsPerModule, int marginModules);

} // namespace velmora::test
