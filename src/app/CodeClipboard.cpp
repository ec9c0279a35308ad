/*
 * Builds one clipboard item from an export size: pixelSide turns the size into a bitmap side, the
 * bitmap is rendered, then a PDF page and the PNG encoding are added. Only a failed size check or
 * render rejects the whole item; a PDF or PNG that cannot be made just leaves that format off.
 */
#include "app/CodeClipboard.h"

#include "render/PdfWriter.h"
#include "png/PngData.h"
#include "render/RasterRenderer.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cmath>

namespace velmora {

std::optional<int> pixelSide(double size)
{
    if (!std::isfinite(size))
        return std::nullopt;
    // 2.5 becomes 3 and 0.4 becomes 0, which the range check below rejects.
    const double rounded = std::round(size); // halves away from zero
    if (rounded < 1 || rounded > maxRenderPixels)
        return std::nullopt;
    return static_cast<int>(rounded);
}

std::unique_ptr<QMimeData> codeMimeData(const QRMatrix &matrix, const QRStyle &style,
                                        const ExportSize &size)
{
    const std::optional<int> side = pixelSide(size.pixels());
    if (!side)
        return nullptr;
    const std::optional<QImage> image = renderImage(matrix, style, *side);
    if (!image)
        return nullptr;
    auto data = std::make_unique<QMimeData>();
    // Vector first: applications that take both prefer the first they can use.
    if (const std::optional<QByteArray> pdf = pdfData(matrix, style, size.points()))
        data->setData(QStringLiteral("application/pdf"), *pdf);
    if (const std::optional<QByteArray> png = encodePng(*image))
        data->setData(QStringLiteral("image/png"), *png);
    return data;
}

bool copyCodeToClipboard(const std::optional<QRMatrix> &matrix, const QRStyle &style,
                         const ExportSize &size)
{
    if (!matrix)
        return false;
    std::unique_ptr<QMimeData> data = codeMimeData(*matrix, style, size);
    if (!data)
        return false;
    // The clipboard takes ownership of the data, hence release.
    QGuiApplication::clipboard()->setMimeData(data.release());
    return true;
}

} // namespace velmora
