#pragma once

// The styled symbol as a one-page PDF document: modules and eyes as vector
// outlines, a gradient as a real linear shading, only the logo as an image.

#include "style/QRStyle.h"
#include "symbol/QRMatrix.h"

#include <QByteArray>

#include <optional>

namespace velmora {

/// PDF bytes of one square page of side `size` points, used exactly as given
/// (511.5 stays 511.5). Nothing when `size` is not a finite number above 0,
/// when the matrix is not a square grid, or when the document cannot be made.
std::optional<QByteArray> pdfData(const QRMatrix &matrix, const QRStyle &style, double size);

} // namespace velmora
