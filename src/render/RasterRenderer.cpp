#include "render/RasterRenderer.h"

#include "render/CairoHandles_p.h"
#include "render/ModuleGeometry_p.h"
#include "png/ParallelParts.h"
#include "png/PngData.h"
#include "render/SymbolPainter_p.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <vector>

namespace velmora {

namespace {

/// For a symbol of square modules and square eyes in one flat colour, which
/// pixel rows are distinct: every horizontal edge lies on a module boundary,
/// so a row that no boundary crosses shows the same pixels as the rows above
/// it down to the last boundary. rowOf[y] is the first row showing row y's
/// pixels; an edge row is always a row of its own. Empty when the style has
/// edges elsewhere.
std::vector<int> distinctSquareRows(const QRMatrix &matrix, const QRStyle &style, int side)
{
    if (style.moduleShape != ModuleShape::square || style.eyeShape != EyeShape::square
        || style.gradientEnabled || style.hasLogo() || matrix.size < 1
        || matrix.modules.size() != static_cast<std::size_t>(matrix.size) * matrix.size)
        return {};
    const RenderLayout layout = squareLayout(matrix, style, side);
    const double cell = layout.cell();
    const int boundaries = static_cast<int>(layout.total());
    // Far wider than the rounding of a boundary to the rasteriser's 1/256
    // pixel grid and than any difference in how the geometry computes it.
    constexpr double margin = 1.0 / 64;
    std::vector<char> edge(static_cast<std::size_t>(side), 0);
    for (int k = 0; k <= boundaries; ++k) {
        const double y = side - k * cell;
        const int first = std::max(0, static_cast<int>(std::floor(y - margin)));
        const int last = std::min(side - 1, static_cast<int>(std::floor(y + margin)));
        for (int row = first; row <= last; ++row)
            edge[static_cast<std::size_t>(row)] = 1;
    }
    std::vector<int> rowOf(static_cast<std::size_t>(side));
    for (std::size_t y = 0; y < rowOf.size(); ++y)
        rowOf[y] = edge[y] || y == 0 || edge[y - 1] ? static_cast<int>(y) : rowOf[y - 1];
    return rowOf;
}

/// One 8-bit component times a weight of 0-255, divided by 255 with the
/// rounding offset the rasteriser uses on that path (0x80 for pixman's
/// compositing, 0x7f for cairo's own blend of an opaque ink).
std::uint32_t times(std::uint32_t component, std::uint32_t weight, std::uint32_t half)
{
    const std::uint32_t t = component * weight + half;
    return (t + (t >> 8)) >> 8;
}

/// Each component of a premultiplied ARGB32 pixel times `weight`.
std::uint32_t timesPixel(std::uint32_t pixel, std::uint32_t weight, std::uint32_t half)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= times((pixel >> shift) & 0xff, weight, half) << shift;
    return out;
}

/// Component-wise sum, each capped at 255.
std::uint32_t saturatedSum(std::uint32_t a, std::uint32_t b)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= std::min<std::uint32_t>(255, ((a >> shift) & 0xff) + ((b >> shift) & 0xff)) << shift;
    return out;
}

/// Runs `paint` on a cairo context over `pixels`, then finishes the surface
/// so that every pixel is written. False when cairo cannot wrap the pixels,
/// `paint` says it did not paint, or cairo reports an error.
bool paintOnPixels(unsigned char *pixels, cairo_format_t format, int width, int height, int stride,
                   const std::function<bool(cairo_t *)> &paint)
{
    const CairoSurface surface(cairo_image_surface_create_for_data(pixels, format, width, height, stride));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return false;
    CairoContext cr(cairo_create(surface.get()));
    const bool painted = paint(cr.get()) && cairo_status(cr.get()) == CAIRO_STATUS_SUCCESS;
    cr.reset();
    cairo_surface_finish(surface.get());
    return painted;
}

/// The premultiplied ARGB32 pixel cairo paints for `color`.
std::optional<std::uint32_t> cairoPixel(const RGBAColor &color)
{
    std::uint32_t pixel = 0;
    const bool painted = paintOnPixels(reinterpret_cast<unsigned char *>(&pixel), CAIRO_FORMAT_ARGB32, 1, 1, 4,
                                       [&color](cairo_t *cr) {
                                           const DeviceColor c = deviceColor(color);
                                           cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
                                           cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
                                           cairo_paint(cr);
                                           return true;
                                       });
    if (!painted)
        return std::nullopt;
    return pixel;
}

/// The pixel for each coverage of a flat ink over its background, composed
/// exactly as cairo composes a solid fill on a bitmap: an opaque ink is
/// blended with the background by coverage, rounding with 0x7f; any other
/// ink goes through pixman, the ink times the coverage over the background
/// times what that leaves, rounding with 0x80 (both premultiplied).
std::optional<std::array<std::uint32_t, 256>> inkOverBackground(const QRStyle &style)
{
    const std::optional<std::uint32_t> ink = cairoPixel(style.foreground);
    const std::optional<std::uint32_t> paper = style.transparentBackground ? 0u : cairoPixel(style.background);
    if (!ink || !paper)
        return std::nullopt;
    const bool opaqueInk = *ink >> 24 == 0xff;
    std::array<std::uint32_t, 256> pixels{};
    for (std::uint32_t coverage = 0; coverage < 256; ++coverage) {
        if (coverage == 255) {
            pixels[coverage] = opaqueInk ? *ink : saturatedSum(*ink, timesPixel(*paper, 255 - (*ink >> 24), 0x80));
        } else if (opaqueInk) {
            pixels[coverage] = saturatedSum(timesPixel(*ink, coverage, 0x7f), timesPixel(*paper, 255 - coverage, 0x7f));
        } else {
            const std::uint32_t source = timesPixel(*ink, coverage, 0x80);
            pixels[coverage] = saturatedSum(source, timesPixel(*paper, 255 - (source >> 24), 0x80));
        }
    }
    return pixels;
}

/// The PNG of a flat square-module symbol, encoded from its distinct rows
/// alone: no row is compared with another or converted to palette indices
/// twice. Nothing when the style does not allow that or the colours do not
/// fit a palette.
/// cairo draws only the coverage of the ink, a byte a pixel, and the distinct
/// rows are composed from it as cairo would compose them; the whole bitmap
/// is still rasterised, since clipping cairo to the distinct rows changes
/// how it rasterises the module edges.
std::optional<QByteArray> renderDistinctRowsPng(const QRMatrix &matrix, const QRStyle &style, int side,
                                                const PngOptions &encoding)
{
    const std::vector<int> rowOf = distinctSquareRows(matrix, style, side);
    if (rowOf.empty())
        return std::nullopt;
    const std::optional<std::array<std::uint32_t, 256>> pixelOf = inkOverBackground(style);
    if (!pixelOf)
        return std::nullopt;

    QImage coverage(side, side, QImage::Format_Alpha8);
    if (coverage.isNull())
        return std::nullopt;
    coverage.fill(0);
    const bool drawn = paintOnPixels(coverage.bits(), CAIRO_FORMAT_A8, side, side,
                                     static_cast<int>(coverage.bytesPerLine()), [&](cairo_t *cr) {
                                         return paintInkCoverage(cr, matrix, style, side);
                                     });
    if (!drawn)
        return std::nullopt;

    // rowOf names a row's first occurrence; the distinct rows are packed in
    // order of appearance.
    std::vector<int> packedRowOf(rowOf.size());
    int distinct = 0;
    for (std::size_t y = 0; y < rowOf.size(); ++y)
        packedRowOf[y] = y > 0 && rowOf[y] == rowOf[y - 1] ? packedRowOf[y - 1] : distinct++;
    QImage rows(side, distinct, QImage::Format_ARGB32_Premultiplied);
    if (rows.isNull())
        return std::nullopt;
    for (std::size_t y = 0; y < rowOf.size(); ++y) {
        if (y > 0 && rowOf[y] == rowOf[y - 1])
            continue;
        const uchar *in = coverage.constScanLine(rowOf[y]);
        auto *out = reinterpret_cast<std::uint32_t *>(rows.scanLine(packedRowOf[y]));
        for (int x = 0; x < side; ++x)
            out[x] = (*pixelOf)[in[x]];
    }
    return encodePngOfRows(rows, packedRowOf, encoding);
}

/// The bitmap for rows [firstRow, firstRow + rowCount) of a symbol of side
/// `side`, before drawing: transparent unless an opaque background will cover
/// every pixel. Nothing when the matrix is not a square grid, the rows are not
/// inside the image, or memory runs out.
std::optional<QImage> blankBand(const QRMatrix &matrix, const QRStyle &style, int side, int firstRow, int rowCount)
{
    if (matrix.size < 1
        || matrix.modules.size() != static_cast<std::size_t>(matrix.size) * matrix.size)
        return std::nullopt;
    // Refuse before allocating: cairo would reject the surface anyway, and a
    // QImage that large could exhaust memory first.
    if (side > maxRenderPixels || firstRow < 0 || rowCount < 1 || rowCount > side - firstRow)
        return std::nullopt;

    // cairo draws straight into the QImage's own buffer: both use native-endian
    // premultiplied 32-bit ARGB, so no copy is needed and the image owns its
    // memory once cairo lets go.
    QImage image(side, rowCount, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    // An opaque background covers every pixel; only otherwise must the
    // bitmap start out transparent.
    if (style.transparentBackground || deviceColor(style.background).alpha < 1)
        image.fill(Qt::transparent);
    // One pixel per point; set now so encoding never has to copy the pixels
    // to change it.
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    return image;
}

/// Draws rows [firstRow, firstRow + rowCount) of the symbol of side `side`
/// into `pixels` (premultiplied ARGB32, `stride` bytes a row, the rows' first
/// pixel first). False when cairo cannot draw there.
bool paintRows(uchar *pixels, int stride, const QRMatrix &matrix, const QRStyle &style, int side, int firstRow,
               int rowCount, SymbolLayers layers = SymbolLayers::all)
{
    return paintOnPixels(pixels, CAIRO_FORMAT_ARGB32, side, rowCount, stride, [&](cairo_t *cr) {
        // Whole rows only, so every pixel sees the same geometry as in the
        // whole bitmap; cairo leaves out what falls outside the band.
        cairo_translate(cr, 0, -firstRow);
        paintSymbol(cr, matrix, style, side, layers);
        return true;
    });
}

} // namespace

namespace {

/// The symbol for the PNG encoder: the bitmap drawn whole beforehand, or
/// drawn band by band as the encoder asks.
class SymbolRows final : public PngRowSource {
public:
    SymbolRows(const QRMatrix &matrix, const QRStyle &style, int side, int bandRows, bool opaque,
               std::optional<QImage> whole = std::nullopt)
        : matrix_(matrix)
        , style_(style)
        , side_(side)
        , bandRows_(bandRows)
        , opaque_(opaque)
        , whole_(std::move(whole))
    {
    }
    int width() const override { return side_; }
    int height() const override { return side_; }
    int bandRows() const override { return bandRows_; }
    bool knownOpaque() const override { return opaque_; }
    std::optional<QImage> band(int firstRow, int rowCount) override
    {
        if (whole_)
            return whole_;
        return renderBand(matrix_, style_, side_, firstRow, rowCount);
    }

private:
    const QRMatrix &matrix_;
    const QRStyle &style_;
    int side_;
    int bandRows_;
    bool opaque_;
    std::optional<QImage> whole_;
};

} // namespace

std::optional<QImage> renderImage(const QRMatrix &matrix, const QRStyle &style, int pixels)
{
    const int side = std::max(pixels, 1);
    std::optional<QImage> image = blankBand(matrix, style, side, 0, side);
    if (!image)
        return std::nullopt;
    // Large bitmaps are drawn in bands of rows on several threads at once,
    // each into its own rows of the one bitmap. The geometry is rasterised in
    // whole pixels, the same in any band; the logo image is not, so it is
    // painted last over the whole bitmap, as one drawing would paint it.
    const int parts = partsFor(qint64(side) * side);
    uchar *bits = image->bits(); // taken once: each call may count a detach
    const auto stride = static_cast<int>(image->bytesPerLine());
    const SymbolLayers layers = parts > 1 ? SymbolLayers::withoutLogoImage : SymbolLayers::all;
    std::vector<char> drawn(static_cast<std::size_t>(parts), 0);
    runParts(parts, [&](int part) {
        const int first = side * part / parts;
        drawn[static_cast<std::size_t>(part)] =
            paintRows(bits + std::ptrdiff_t(first) * stride, stride, matrix, style, side, first,
                      side * (part + 1) / parts - first, layers);
    });
    if (std::find(drawn.begin(), drawn.end(), 0) != drawn.end())
        return std::nullopt;
    if (layers == SymbolLayers::withoutLogoImage && style.hasLogo()
        && !paintRows(bits, stride, matrix, style, side, 0, side, SymbolLayers::logoImageOnly))
        return std::nullopt;
    return image;
}

std::optional<QImage> renderBand(const QRMatrix &matrix, const QRStyle &style, int pixels, int firstRow,
                                 int rowCount)
{
    const int side = std::max(pixels, 1);
    std::optional<QImage> image = blankBand(matrix, style, side, firstRow, rowCount);
    if (!image
        || !paintRows(image->bits(), static_cast<int>(image->bytesPerLine()), matrix, style, side, firstRow,
                      rowCount))
        return std::nullopt;
    return image;
}

std::optional<QByteArray> renderPng(const QRMatrix &matrix, const QRStyle &style, int pixels,
                                    const PngOptions &encoding, int bandRows)
{
    const int side = std::max(pixels, 1);
    if (side > maxRenderPixels)
        return std::nullopt;
    // Up to 4096 pixels a side the whole bitmap is drawn once (64 MB); larger
    // ones are drawn in bands of that size, twice over, so memory stays bounded.
    constexpr qint64 bandBytes = qint64(64) << 20;
    if (bandRows < 1)
        bandRows = static_cast<int>(std::max<qint64>(1, bandBytes / (qint64(side) * 4)));
    const bool opaque = !style.transparentBackground && deviceColor(style.background).alpha >= 1;
    if (bandRows >= side) {
        if (std::optional<QByteArray> png = renderDistinctRowsPng(matrix, style, side, encoding))
            return png;
        std::optional<QImage> image = renderImage(matrix, style, side);
        if (!image)
            return std::nullopt;
        // One band, the whole bitmap: known to be opaque when the background
        // is, which spares looking for transparency in every pixel.
        SymbolRows rows(matrix, style, side, side, opaque, std::move(image));
        return encodePngInBands(rows, encoding);
    }
    SymbolRows rows(matrix, style, side, bandRows, opaque);
    return encodePngInBands(rows, encoding);
}

} // namespace velmora
