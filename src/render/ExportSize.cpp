/*
 * Turns an ExportSize into the side each format is drawn at and into the export's bytes.
 * parseExportSize reads the text a person types; points() and pixels() convert a printed length,
 * pixels() through effectiveDotsPerInch(), and exportData picks one of them per format before
 * handing off to the png, svg or pdf writer.
 */
#include "render/ExportSize.h"

#include "render/PdfWriter.h"
#include "png/PngData.h"
#include "render/RasterRenderer.h"
#include "render/SvgWriter.h"

#include <QRegularExpression>

#include <climits>
#include <cmath>

namespace velmora {

namespace {

constexpr double millimetresPerInch = 25.4;
constexpr double pointsPerInch = 72;

} // namespace

double ExportSize::effectiveDotsPerInch() const
{
    // A non-positive resolution, including the 0 that means "not given", falls back to the
    // defaults.
    if (dotsPerInch > 0)
        return dotsPerInch;
    return isPrinted() ? defaultPrintDotsPerInch : screenDotsPerInch;
}

double ExportSize::points() const
{
    switch (unit) {
    case SizeUnit::pixels: return value;
    // E.g. 25.4 mm is one inch, so 72 points.
    case SizeUnit::millimetres: return value / millimetresPerInch * pointsPerInch;
    case SizeUnit::inches: return value * pointsPerInch;
    }
    return value;
}

double ExportSize::pixels() const
{
    switch (unit) {
    case SizeUnit::pixels: return std::round(value);
    // E.g. 30 mm at the default 300 dpi: 30 / 25.4 * 300 = 354.33, rounded to 354.
    case SizeUnit::millimetres: return std::round(value / millimetresPerInch * effectiveDotsPerInch());
    case SizeUnit::inches: return std::round(value * effectiveDotsPerInch());
    }
    return std::round(value);
}

double exportSide(ExportFormat format, const ExportSize &size)
{
    // A pixel size is returned as typed and unrounded, even for png.
    if (!size.isPrinted())
        return size.value;
    return format == ExportFormat::png ? size.pixels() : size.points();
}

std::optional<ExportSize> parseExportSize(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*([0-9]*\\.?[0-9]+(?:[eE][-+]?[0-9]+)?)\\s*(px|mm|in)?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    ExportSize size;
    size.value = match.captured(1).toDouble(&ok);
    // An overflowing number such as 1e400 stops here, through ok or isfinite.
    if (!ok || !std::isfinite(size.value) || size.value <= 0)
        return std::nullopt;
    if (match.hasCaptured(2))
        size.unit = *fromStoredValue<SizeUnit>(match.captured(2).toLower());
    return size;
}

std::optional<QByteArray> exportData(ExportFormat format, const QRMatrix &matrix,
                                     const QRStyle &style, const ExportSize &size)
{
    switch (format) {
    case ExportFormat::png: {
        const double side = size.pixels();
        // The negated comparison also refuses a side that is not a number.
        if (!(side <= maxRenderPixels))
            return std::nullopt;
        PngOptions encoding;
        encoding.dotsPerInch = size.effectiveDotsPerInch();
        return renderPng(matrix, style, static_cast<int>(std::max(side, double(INT_MIN))), encoding);
    }
    case ExportFormat::svg:
        if (!size.isPrinted())
            return svgString(matrix, style, size.value).toUtf8();
        return svgString(matrix, style, size.points(),
                         svgNumber(size.value) + storedValue(size.unit))
            .toUtf8();
    case ExportFormat::pdf:
        return pdfData(matrix, style, size.points());
    }
    return std::nullopt;
}

} // namespace velmora
