#pragma once

// A styled symbol as a standalone SVG document, written in a fixed layout so
// the same inputs always give the same bytes: background, one even-odd path
// for every module and eye, an optional gradient, and an optional logo (PNG
// data URI) over a plate, or over a masked cut-out on a transparent background.

#include "style/QRStyle.h"
#include "symbol/QRMatrix.h"

#include <QString>

namespace velmora {

/// The whole document for a square of side `size` user units (points in
/// exports), y growing downwards. Always produced; a logo that does not decode
/// is left out together with its plate and mask. A non-empty `printedSide`
/// (a length with its unit, e.g. "30mm") becomes the root's width and height
/// in place of `size`, so the drawing keeps its viewBox and prints at that
/// size.
QString svgString(const QRMatrix &matrix, const QRStyle &style, double size,
                  const QString &printedSide = {});

/// One number as the document writes it: rounded to thousandths, halves away
/// from zero; whole values as plain integers ("512", "0", "-3"), others with
/// exactly three decimals ("12.500", "0.250").
QString svgNumber(double x);

} // namespace velmora
