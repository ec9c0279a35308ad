#pragma once

// The three export formats, the bytes of each, and the document the save
// dialog writes.

#include "base/AtomicFile.h"
#include "style/QRStyle.h"
#include "symbol/QRMatrix.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

namespace velmora {

enum class ExportFormat {
    png,
    svg,
    pdf,
};

/// Also the file-name extension.
template <>
inline constexpr StoredValueTable<ExportFormat, 3> storedValueTable<ExportFormat>{{
    {ExportFormat::png, "png"},
    {ExportFormat::svg, "svg"},
    {ExportFormat::pdf, "pdf"},
}};

inline constexpr auto allExportFormats = allValues<ExportFormat>();
/// The stored value in upper case: "PNG", "SVG", "PDF".
QString title(ExportFormat format);
/// MIME type: "image/png", "image/svg+xml", "application/pdf".
QString contentType(ExportFormat format);
/// Localised unit of the export size: "px" for png, "pt" for the vector formats.
QString unitLabel(ExportFormat format);
/// Localised one-line description shown beside the format picker.
QString description(ExportFormat format);
/// The size as a whole number (halves away from zero), a space and the unit
/// label, e.g. "1024 px".
QString sizeLabel(ExportFormat format, double size);

/// A finished export as the save dialog writes it.
struct ExportDocument {
    QByteArray data;     ///< the file's complete bytes
    QString contentType; ///< MIME type of `data`, from contentType(format)

    /// Writes `data` unchanged to `path`, atomically: the file is either the
    /// complete new bytes or left as it was. On failure, the system's
    /// description of it.
    std::optional<WriteError> writeToFile(const QString &path) const;

    /// For tests: the contents of a regular file, typed by its extension
    /// (png, svg, pdf, else application/octet-stream). Nothing for a missing
    /// or non-regular file, or one that cannot be read; `errorMessage` then
    /// says why.
    static std::optional<ExportDocument> readFromFile(const QString &path,
                                                      QString *errorMessage = nullptr);

    bool operator==(const ExportDocument &) const = default;
};

std::size_t qHash(const ExportDocument &document, std::size_t seed = 0) noexcept;

/// The document holding `data` with the format's content type.
ExportDocument exportDocument(ExportFormat format, const QByteArray &data);

} // namespace velmora
