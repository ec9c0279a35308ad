/*
 * Paints a matrix one pixel at a time. The image starts white, and a pixel is set to 0 only when
 * isDark reports its module dark; margin pixels map to module coordinates below 0 or at size and
 * above.
 */
#include "support/MatrixBitmap.h"

namespace velmora::test {

QImage drawMatrix(const QRMatrix &matrix, int pixelsPerModule, int marginModules)
{
    if (matrix.size <= 0 || pixelsPerModule < 1 || marginModules < 0)
        return {};
    // For example, size 21, margin 4 and 3 pixels per module give (21 + 8) * 3 = 87 pixels square.
    const int side = (matrix.size + 2 * marginModules) * pixelsPerModule;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < side; ++y) {
        uchar *line = image.scanLine(y);
        const int row = y / pixelsPerModule - marginModules;
        for (int x = 0; x < side; ++x) {
            if (matrix.isDark(x / pixelsPerModule - marginModules, row))
                line[x] = 0;
        }
    }
    return image;
}

} // namespace velmora::test
