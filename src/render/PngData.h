#pragma once

#include <QByteArray>
#include <QImage>

#include <functional>
#include <optional>
#include <vector>

namespace velmora {

/// The resolution a PNG records unless told otherwise: one pixel per point.
inline constexpr double screenDotsPerInch = 72;

/// How pngData lays out and compresses the pixels, and the resolution it
/// records. The layout defaults are what every caller uses; the choices are
/// there so a benchmark can weigh them. Printed sizes set the resolution.
struct PngEncoding {
    /// The filter types as the format numbers them.
    enum class Filter {
        none = 0,
        sub = 1,
        up = 2,
        average = 3,
        paeth = 4,
    };
    /// Row filter for RGB and RGBA images. Palette images are always
    /// up-filtered: rows repeat inside a module, so most bytes become zero.
    /// True-colour gradients compress best unfiltered: at most angles a row is
    /// the row above shifted, which the match search finds and filters hide.
    Filter trueColorFilter = Filter::none;
    /// Compression level of true-colour images, 1 (fastest) to 12 (smallest);
    /// 0 chooses 6 up to 4 million pixels and 4 above, where level 6 took a
    /// quarter longer for a fifth fewer bytes.
    int level = 0;
    /// The resolution recorded in the file (as whole dots per metre, which
    /// is how the format stores it), whatever the image says, so the same
    /// pixels always give the same bytes.
    double dotsPerInch = screenDotsPerInch;
    bool operator==(const PngEncoding &) const = default;
};

/// PNG file bytes of one image with no extra properties but its resolution
/// (72 dots per inch unless the encoding says otherwise); nothing when the
/// image is null, the resolution is not a number above 0, or encoding fails.
/// The layout fits
/// the image: an exact palette (with transparency entries when needed) for at
/// most 256 colours, else RGB when every pixel is opaque, else RGBA. The
/// colours read back are those of the image converted to straight
/// (non-premultiplied) ARGB32 by Qt.
std::optional<QByteArray> pngData(const QImage &image, const PngEncoding &encoding = {});

/// The PNG of an image given by its distinct rows: row y of the image is row
/// rowOf[y] of `rows` (premultiplied ARGB32), and a row whose index equals
/// the one above is taken as repeating it without a look at its pixels; rows
/// of `rows` that no index names are never read.
/// Nothing when an index is out of range, the rows are not in that format or
/// hold more than 256 colours (the caller then encodes the whole image), or
/// the resolution is not a number above 0.
std::optional<QByteArray> pngDataOfRows(const QImage &rows, const std::vector<int> &rowOf,
                                        const PngEncoding &encoding = {});

/// Rows [firstRow, firstRow + rowCount) of an image as a premultiplied ARGB32
/// QImage of the full width; nothing when they cannot be made.
using ImageBand = std::function<std::optional<QImage>(int firstRow, int rowCount)>;

/// The PNG of a width x height image made `bandRows` rows at a time, for
/// images too large to hold whole: each band is asked for up to twice (once
/// to choose the layout, once to encode), and only one is held at a time. The
/// pixels read back as pngData's would; with `knownOpaque` the caller
/// promises every pixel is opaque, which spares the first pass when the
/// colours overflow a palette early. Nothing when a band cannot be made.
std::optional<QByteArray> pngDataInBands(int width, int height, int bandRows, const ImageBand &band,
                                         bool knownOpaque = false, const PngEncoding &encoding = {});

} // namespace velmora
