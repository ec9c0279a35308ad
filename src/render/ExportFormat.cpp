/*
 * Describes each export format by its title, MIME type, size unit and description, and turns a
 * matrix and style into that format's bytes by handing them to the PNG, SVG or PDF producer.
 * ExportDocument pairs those bytes with a content type. It is written to disk by atomic
 * replacement, read back with its type taken from the file suffix, and hashed over both fields.
 */
#include "render/ExportFormat.h"

#include "base/AtomicFile.h"

#include "render/PdfWriter.h"
#include "png/PngData.h"
#include "render/RasterRenderer.h"
#include "render/SvgWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>

#include <climits>
#include <cmath>

namespace velmora {

QString title(ExportFormat format)
{
    // The title is the stored value upper-cased, so it changes whenever the stored value does.
    return storedValue(format).toUpper();
}

QString contentType(ExportFormat format)
{
    switch (format) {
    case ExportFormat::png: return QStringLiteral("image/png");
    case ExportFormat::svg: return QStringLiteral("image/svg+xml");
    case ExportFormat::pdf: return QStringLiteral("application/pdf");
    }
    // Each listed format returns inside the switch, so this line runs only for a value outside the
    // enumerators; such a value falls back to the PNG type.
    return QStringLiteral("image/png");
}

QString unitLabel(ExportFormat format)
{
    // PNG sizes count pixels; SVG and PDF sizes count points.
    if (format == ExportFormat::png)
        return QCoreApplication::translate("ExportFormat", "px");
    return QCoreApplication::translate("ExportFormat", "pt");
}

QString description(ExportFormat format)
{
    switch (format) {
    case ExportFormat::png:
        return QCoreApplication::translate("ExportFormat", "Bitmap. Best for the web, chat and slides.");
    case ExportFormat::svg:
        return QCoreApplication::translate("ExportFormat", "Vector. Scales to any size; edit in a design app.");
    case ExportFormat::pdf:
        return QCoreApplication::translate("ExportFormat", "Vector. Best for print and large-format signage.");
    }
    return {};
}

QString sizeLabel(ExportFormat format, double size)
{
    // Adding 0.0 turns a rounded -0 into 0.
    const QString whole = QString::number(std::round(size) + 0.0, 'f', 0);
    return whole + QLatin1Char(' ') + unitLabel(format);
}

std::optional<QByteArray> exportData(ExportFormat format, const QRMatrix &matrix,
                                     const QRStyle &style, double size)
{
    switch (format) {
    case ExportFormat::png: {
        // Every comparison with NaN is false, so a NaN would fall through the clamps below into
        // static_cast<int>; it is refused here instead.
        if (std::isnan(size))
            return std::nullopt;
        // std::round takes halves away from zero; sizes beyond int are clamped
        // and then refused by the renderer (or drawn as 1 pixel when negative).
        const double rounded = std::round(size);
        // For example, 255.5 becomes 256 and 3e9 becomes INT_MAX.
        const int pixels = rounded >= double(INT_MAX)   ? INT_MAX
                           : rounded <= double(INT_MIN) ? INT_MIN
                                                        : static_cast<int>(rounded);
        return renderPng(matrix, style, pixels);
    }
    case ExportFormat::svg:
        // The SVG text is encoded as UTF-8, and its size is passed on unrounded.
        return svgString(matrix, style, size).toUtf8();
    case ExportFormat::pdf:
        return pdfData(matrix, style, size);
    }
    return std::nullopt;
}

// Unlike a library record, an export is not flushed to the disk before the
// rename: that cost up to a few milliseconds per file, and an export the
// power cut short can simply be made again.
bool ExportDocument::writeToFile(const QString &path, QString *errorMessage) const
{
    const std::optional<WriteError> error = writeFileAtomically(path, data, exportWrite);
    if (error && errorMessage)
        *errorMessage = error->message;
    return !error;
}

std::optional<ExportDocument> ExportDocument::readFromFile(const QString &path, QString *errorMessage)
{
    const QFileInfo info(path);
    // Missing paths and directories both fail here, before any open is tried.
    if (!info.isFile()) {
        if (errorMessage)
            *errorMessage = QCoreApplication::translate("ExportFormat", "“%1” is not a regular file.")
                                .arg(info.fileName());
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (errorMessage)
            *errorMessage = file.errorString();
        return std::nullopt;
    }
    ExportDocument document;
    document.data = file.readAll();
    // Checking the device error separates a failed read from a file that is simply empty.
    if (file.error() != QFileDevice::NoError) {
        if (errorMessage)
            *errorMessage = file.errorString();
        return std::nullopt;
    }
    // The suffix is lower-cased before it is matched to a format. An unknown or absent suffix
    // gives application/octet-stream.
    const std::optional<ExportFormat> format = fromStoredValue<ExportFormat>(info.suffix().toLower());
    document.contentType = format ? velmora::contentType(*format) : QStringLiteral("application/octet-stream");
    return document;
}

std::size_t qHash(const ExportDocument &document, std::size_t seed) noexcept
{
    // Two documents with the same bytes but different content types hash differently.
    return qHashMulti(seed, document.data, document.contentType);
}

ExportDocument exportDocument(ExportFormat format, const QByteArray &data)
{
    return ExportDocument{data, velmora::contentType(format)};
}

} // namespace velmora
