/*
 * Reads a bitmap back into a QR module grid. matrixFromBitmap chains the steps: lay the image over
 * white, convert it to 8-bit grey, threshold each pixel into a PixelMask, crop to the dark
 * bounding box, then reverse the rows if the symbol was mirrored top to bottom. A step that cannot
 * read its input returns nothing and the chain stops there. Nothing is scaled, so each pixel
 * becomes one module.
 */
#include "symbol/MatrixReadBack.h"

#include <QHashFunctions>
#include <QPainter>

#include <algorithm>

namespace velmora {

namespace {

constexpr int smallestSymbolSide = 21;
constexpr int finderSide = 7;

// The finder pattern, row by row: outer dark ring, light ring, dark 3x3 centre.
constexpr bool finderDark(int column, int row)
{
    // ring is the distance to the nearest edge of the 7x7 block: 0 is the outer ring, 1 the light
    // ring, 2 and 3 the centre. For example, (1, 3) gives min(1, 3, 5, 3) = 1, so it is light.
    const int ring = std::min({column, row, finderSide - 1 - column, finderSide - 1 - row});
    return ring != 1;
}

} // namespace

std::size_t qHash(const PixelMask &mask, std::size_t seed) noexcept
{
    // The range hash is combined with both dimensions, so masks with the same flags but a
    // different width hash differently.
    return qHashMulti(seed, mask.width, mask.height,
                      qHashRange(mask.dark.cbegin(), mask.dark.cend(), seed));
}

std::optional<PixelMask> readGrayModules(const QImage &gray)
{
    if (gray.format() != QImage::Format_Grayscale8 || gray.width() <= 0 || gray.height() <= 0)
        return std::nullopt;
    PixelMask mask;
    mask.width = gray.width();
    mask.height = gray.height();
    mask.dark.resize(static_cast<std::size_t>(mask.width) * mask.height);
    std::size_t index = 0;
    for (int y = 0; y < mask.height; ++y) {
        // Scan lines are padded to 32 bits; read only the pixels.
        const uchar *line = gray.constScanLine(y);
        for (int x = 0; x < mask.width; ++x)
            mask.dark[index++] = line[x] < 128;
    }
    return mask;
}

std::optional<QRMatrix> cropToSymbol(const PixelMask &mask)
{
    if (mask.width <= 0 || mask.height <= 0
        || mask.dark.size() != static_cast<std::size_t>(mask.width) * mask.height)
        return std::nullopt;

    // left starts at width so that the first std::min takes that row's first dark column.
    int top = -1, bottom = -1, left = mask.width, right = -1;
    for (int y = 0; y < mask.height; ++y) {
        const auto row = mask.dark.begin() + static_cast<std::ptrdiff_t>(y) * mask.width;
        const auto first = std::find(row, row + mask.width, true);
        if (first == row + mask.width)
            continue;
        const auto last = std::find(std::make_reverse_iterator(row + mask.width),
                                    std::make_reverse_iterator(row), true);
        if (top < 0)
            top = y;
        bottom = y;
        left = std::min(left, static_cast<int>(first - row));
        // last.base() points one past the last dark pixel. For a row dark from column 3 to 10,
        // first - row is 3, last.base() - row is 11, and right becomes 10.
        right = std::max(right, static_cast<int>(last.base() - row) - 1);
    }
    if (top < 0)
        return std::nullopt;

    const int side = right - left + 1;
    // The box must be square: a box 25 wide and 24 high is refused.
    if (side < smallestSymbolSide || side != bottom - top + 1)
        return std::nullopt;

    QRMatrix grid;
    grid.size = side;
    grid.modules.reserve(static_cast<std::size_t>(side) * side);
    for (int y = top; y <= bottom; ++y) {
        const auto row = mask.dark.begin() + static_cast<std::ptrdiff_t>(y) * mask.width;
        // Every pixel between left and right is copied, so light modules inside the symbol are
        // kept.
        grid.modules.insert(grid.modules.end(), row + left, row + right + 1);
    }
    return grid;
}

bool hasFinderPattern(const QRMatrix &grid, int column, int row)
{
    if (column < 0 || row < 0 || column + finderSide > grid.size || row + finderSide > grid.size)
        return false;
    for (int y = 0; y < finderSide; ++y)
        for (int x = 0; x < finderSide; ++x)
            if (grid.isDark(column + x, row + y) != finderDark(x, y))
                return false;
    return true;
}

QRMatrix uprightGrid(QRMatrix grid)
{
    const int corner = grid.size - finderSide;
    // An upright symbol has a finder at the top-right and none at the bottom-right, so it returns
    // here unchanged. For size 21, the corner block starts at (14, 14).
    if (!hasFinderPattern(grid, corner, corner) || hasFinderPattern(grid, corner, 0))
        return grid;
    const auto side = static_cast<std::ptrdiff_t>(grid.size);
    // Rows are swapped pairwise from both ends inward; the middle row of an odd-sized grid stays
    // in place.
    for (std::ptrdiff_t top = 0, bottom = side - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(grid.modules.begin() + top * side, grid.modules.begin() + (top + 1) * side,
                         grid.modules.begin() + bottom * side);
    return grid;
}

QImage onWhite(const QImage &image)
{
    QImage paper(image.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, image);
    return paper;
}

std::optional<QRMatrix> matrixFromBitmap(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    // Images without an alpha channel skip the composite over white.
    const QImage opaque = image.hasAlphaChannel() ? onWhite(image) : image;
    // ThresholdDither maps each pixel on its own, without spreading error to its neighbours, so
    // module edges stay sharp.
    const QImage gray = opaque.convertToFormat(QImage::Format_Grayscale8, Qt::ThresholdDither);
    const std::optional<PixelMask> mask = readGrayModules(gray);
    if (!mask)
        return std::nullopt;
    std::optional<QRMatrix> grid = cropToSymbol(*mask);
    if (!grid)
        return std::nullopt;
    return uprightGrid(std::move(*grid));
}

} // namespace velmora
