#pragma once

// Copying a code: one clipboard item offering the same code as a PDF page
// (vector) and as a PNG bitmap, whatever export format is chosen.

#include "render/ExportSize.h"
#include "style/QRStyle.h"
#include "symbol/QRMatrix.h"

#include <QMimeData>

#include <memory>
#include <optional>

namespace velmora {

/// A bitmap side for an export size: `size` rounded to the nearest whole
/// number, halves away from zero. Nothing for a size that is not finite or
/// lies outside 1...maxRenderPixels after rounding.
std::optional<int> pixelSide(double size);

/// The clipboard item for `matrix` in `style`: "application/pdf" with a page
/// of size.points() (left off when it cannot be made) and "image/png" with a
/// bitmap of pixelSide(size.pixels()) (left off when it cannot be encoded).
/// A printed size thus copies a page of its printed length and a bitmap at its
/// resolution. Null when the bitmap cannot be rendered: then nothing should
/// be copied at all.
std::unique_ptr<QMimeData> codeMimeData(const QRMatrix &matrix, const QRStyle &style,
                                        const ExportSize &size);

/// Replaces the clipboard's contents with codeMimeData. Returns false, and
/// leaves the clipboard alone, without a matrix or when rendering fails.
bool copyCodeToClipboard(const std::optional<QRMatrix> &matrix, const QRStyle &style,
                         const ExportSize &size);

} // namespace velmora
