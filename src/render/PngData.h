#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace velmora {

/// PNG file bytes of one image with no extra properties (8-bit RGBA), or
/// nothing when the image is null or encoding fails.
std::optional<QByteArray> pngData(const QImage &image);

} // namespace velmora
