#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace velmora {

/// PNG file bytes of one image with no extra properties (8-bit RGBA), its
/// resolution recorded as 72 dots per inch so the same pixels always give the
/// same bytes; nothing when the image is null or encoding fails.
std::optional<QByteArray> pngData(const QImage &image);

} // namespace velmora
