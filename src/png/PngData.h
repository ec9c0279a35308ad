#pragma once

// PNG files of the bitmaps Velmora draws: exports, the clipboard, the logo an
// SVG embeds. The layout fits the pixels: an exact palette (1, 2, 4 or 8 bits
// a pixel, with transparency entries when needed) for at most 256 colours,
// else RGB when every pixel is opaque, else RGBA; the colours read back are
// those of the image converted to straight ARGB32 by Qt, and the same pixels
// always give the same bytes. A whole image goes through encodePng; one too
// large to hold whole is drawn band by band by a PngRowSource and goes through
// encodePngInBands; a flat symbol whose rows repeat goes through
// encodePngOfRows, which never looks at a repeated row.
// Compression: palette rows by a run-length deflate writer (RunLengthDeflate_p.h),
// which codes a repeated row without reading it; whole true-colour images by
// libdeflate in parts on pool threads, joined into one stream
// (DeflateJoin_p.h); true-colour bands streamed through zlib. The
// benchmark figures behind these choices are in docs/ARCHITECTURE.md.

#include <QByteArray>
#include <QImage>

#include <optional>
#include <vector>

namespace velmora {

/// The resolution a PNG records unless told otherwise: one pixel per point.
inline constexpr double screenDotsPerInch = 72;

/// How the encoder lays out and compresses the pixels, and the resolution it
/// records. The layout defaults are what every caller uses; the choices are
/// there so a benchmark can weigh them. Printed sizes set the resolution.
struct PngOptions {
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
    /// Compression level of whole true-colour images, 1 (fastest) to 12
    /// (smallest); 0 chooses 5 up to 4 million pixels and 4 above, where
    /// level 5 took a quarter longer for a twentieth fewer bytes.
    int level = 0;
    /// The resolution recorded in the file (as whole dots per metre, which
    /// is how the format stores it), whatever the image says, so the same
    /// pixels always give the same bytes.
    double dotsPerInch = screenDotsPerInch;
    bool operator==(const PngOptions &) const = default;
};

/// An image handed to the encoder in bands of rows, top to bottom, for images
/// too large to hold whole: only one band is held at a time.
class PngRowSource {
public:
    virtual ~PngRowSource() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    /// Rows a band holds (the last may hold fewer); height() or more when the
    /// image is held whole, which lets the encoder compress it on several
    /// threads.
    virtual int bandRows() const = 0;
    /// Whether every pixel is promised to be opaque, which spares a pass over
    /// the image when its colours overflow a palette early.
    virtual bool knownOpaque() const { return false; }
    /// Rows [firstRow, firstRow + rowCount) as a premultiplied ARGB32 image of
    /// the full width; nothing when they cannot be made. Each band is asked
    /// for at most twice (once to choose the layout, once to encode), in order.
    virtual std::optional<QImage> band(int firstRow, int rowCount) = 0;
};

/// The PNG of `image`, with no extra properties but its resolution; nothing
/// when the image is null, the resolution is not a number above 0, or
/// encoding fails.
std::optional<QByteArray> encodePng(const QImage &image, const PngOptions &options = {});

/// The PNG of the image `source` draws, reading back as encodePng's would.
/// Nothing when the source is empty, a band cannot be made or is not of the
/// size and format promised, or the resolution is not a number above 0.
std::optional<QByteArray> encodePngInBands(PngRowSource &source, const PngOptions &options = {});

/// The PNG of an image given by its distinct rows: row y of the image is row
/// rowOf[y] of `rows` (premultiplied ARGB32), and a row whose index equals
/// the one above is taken as repeating it without a look at its pixels; rows
/// of `rows` that no index names are never read.
/// Nothing when an index is out of range, the rows are not in that format or
/// hold more than 256 colours (the caller then encodes the whole image), or
/// the resolution is not a number above 0.
std::optional<QByteArray> encodePngOfRows(const QImage &rows, const std::vector<int> &rowOf,
                                          const PngOptions &options = {});

} // namespace velmora
