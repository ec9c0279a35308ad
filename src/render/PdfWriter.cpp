#include "render/PdfWriter.h"

#include "render/CairoHandles_p.h"
#include "render/SymbolPainter_p.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>
#include <cstddef>

namespace velmora {

namespace {

cairo_status_t appendToBuffer(void *closure, const unsigned char *data, unsigned int length)
{
    static_cast<QByteArray *>(closure)->append(reinterpret_cast<const char *>(data),
                                               static_cast<qsizetype>(length));
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

std::optional<QByteArray> pdfData(const QRMatrix &matrix, const QRStyle &style, double size)
{
    // A page without positive finite extent is not a readable document.
    if (!std::isfinite(size) || size <= 0)
        return std::nullopt;
    if (matrix.size < 1
        || matrix.modules.size() != static_cast<std::size_t>(matrix.size) * matrix.size)
        return std::nullopt;

    QByteArray bytes;
    const CairoSurface surface(cairo_pdf_surface_create_for_stream(appendToBuffer, &bytes, size, size));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return std::nullopt;
    // An empty creation date leaves it out, so equal inputs give equal bytes.
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATE_DATE, "");

    CairoContext cr(cairo_create(surface.get()));
    paintSymbol(cr.get(), matrix, style, size);
    const bool drawn = cairo_status(cr.get()) == CAIRO_STATUS_SUCCESS;
    cr.reset();
    cairo_surface_finish(surface.get()); // writes the page and closes the document
    const bool finished = cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS;
    if (!drawn || !finished)
        return std::nullopt;
    return bytes;
}

} // namespace velmora
