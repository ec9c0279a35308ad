#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace velmora {

/// How pngData lays out and compresses the pixels. The defaults are what every
/// caller uses; the choices are there so a benchmark can weigh them.
struct PngEncoding {
    enum class Filter { none, sub, up, paeth };
    /// Row filter for RGB and RGBA images. Palette images are always
    /// up-filtered: rows repeat inside a module, so most bytes become zero.
    /// True-colour gradients compress best unfiltered: at most angles a row is
    /// the row above shifted, which the match search finds and filters hide.
    Filter trueColorFilter = Filter::none;
    /// Compression level of true-colour images, 1 (fastest) to 12 (smallest).
    int level = 6;
    bool operator==(const PngEncoding &) const = default;
};

/// PNG file bytes of one image with no extra properties, its resolution
/// recorded as 72 dots per inch so the same pixels always give the same
/// bytes; nothing when the image is null or encoding fails. The layout fits
/// the image: an exact palette (with transparency entries when needed) for at
/// most 256 colours, else RGB when every pixel is opaque, else RGBA. The
/// colours read back are those of the image converted to straight
/// (non-premultiplied) ARGB32 by Qt.
std::optional<QByteArray> pngData(const QImage &image, const PngEncoding &encoding = {});

} // namespace velmora
