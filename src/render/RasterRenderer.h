#pragma once

// Styled symbols as bitmaps: the live preview, thumbnails, swatches and PNG
// export all come from renderImage.

#include "png/PngData.h"
#include "style/QRStyle.h"
#include "symbol/QRMatrix.h"

#include <QImage>

#include <optional>

namespace velmora {

/// Largest bitmap side in pixels the graphics library can draw.
inline constexpr int maxRenderPixels = 32767;

/// The styled symbol as a square bitmap of side max(pixels, 1), premultiplied
/// ARGB32 (QImage::Format_ARGB32_Premultiplied), first row at the visual top,
/// transparent wherever nothing is painted. The image owns its pixels.
/// Nothing when the side exceeds maxRenderPixels, memory runs out, or the
/// matrix is not a square grid (modules.size() != size * size, or size < 1).
std::optional<QImage> renderImage(const QRMatrix &matrix, const QRStyle &style, int pixels);

/// Rows [firstRow, firstRow + rowCount) of renderImage(matrix, style, pixels),
/// drawn on their own: the same pixels, in a bitmap `rowCount` rows high.
/// Nothing when the rows are not inside the image or renderImage would give
/// nothing.
std::optional<QImage> renderBand(const QRMatrix &matrix, const QRStyle &style, int pixels, int firstRow,
                                 int rowCount);

/// encodePng(renderImage(matrix, style, pixels)), drawn and encoded `bandRows`
/// rows at a time when the side exceeds that, so that a large export never
/// holds the whole bitmap; 0 chooses bands of about 64 MB (4096 rows at 4096
/// pixels: one band). The pixels read back are the same either way.
std::optional<QByteArray> renderPng(const QRMatrix &matrix, const QRStyle &style, int pixels,
                                    const PngOptions &encoding = {}, int bandRows = 0);

} // namespace velmora
