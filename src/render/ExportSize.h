#pragma once

// An export size as a person states it: a number of pixels (points for the
// vector formats), or a printed length in millimetres or inches with the
// resolution a bitmap is printed at. The quiet zone is part of the size.

#include "render/ExportFormat.h"
#include "style/QRStyle.h"
#include "symbol/QRMatrix.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace velmora {

enum class SizeUnit {
    pixels, ///< pixels for png, points for svg and pdf
    millimetres,
    inches,
};

template <>
inline constexpr StoredValueTable<SizeUnit, 3> storedValueTable<SizeUnit>{{
    {SizeUnit::pixels, "px"},
    {SizeUnit::millimetres, "mm"},
    {SizeUnit::inches, "in"},
}};

/// The resolution of a printed size when none is given.
inline constexpr double defaultPrintDotsPerInch = 300;

struct ExportSize {
    double value = 1024;
    SizeUnit unit = SizeUnit::pixels;
    /// Dots per inch: how many pixels a printed length makes in a png, and
    /// the resolution the png records. 0 when not given: 300 for a printed
    /// length, 72 (one pixel per point) for a pixel size.
    double dotsPerInch = 0;

    bool operator==(const ExportSize &) const = default;

    /// True for millimetres and inches.
    bool isPrinted() const { return unit != SizeUnit::pixels; }
    /// The resolution in effect, with the defaults above.
    double effectiveDotsPerInch() const;
    /// The side in points (1/72 inch): the value itself for a pixel size.
    double points() const;
    /// The png side in pixels: the pixel value, or the printed length at the
    /// resolution, rounded to the nearest whole pixel (halves away from zero).
    double pixels() const;
};

/// "512", "512px", "30mm", "1.5in" (case and spaces around the unit do not
/// matter) with no resolution set; nothing unless the number is finite and
/// above 0.
std::optional<ExportSize> parseExportSize(const QString &text);

/// The side an export of `size` has in `format`: pixels for PNG, points for
/// SVG and PDF (a printed size converted).
double exportSide(ExportFormat format, const ExportSize &size);

/// The bytes of one export at a size: png at size.pixels() recording the
/// resolution; pdf with a page of size.points(); svg drawn in size.points()
/// user units whose root states the printed length ("30mm") for a printed
/// size. Nothing when the output cannot be made (a png side the renderer
/// refuses or that is not a number, a non-positive PDF page).
std::optional<QByteArray> exportData(ExportFormat format, const QRMatrix &matrix,
                                     const QRStyle &style, const ExportSize &size);

/// The same at a plain side: round(side) pixels for png (halves away from
/// zero), `side` user units for svg, a page of `side` points for pdf.
inline std::optional<QByteArray> exportData(ExportFormat format, const QRMatrix &matrix,
                                            const QRStyle &style, double side)
{
    return exportData(format, matrix, style, ExportSize{side});
}

} // namespace velmora
