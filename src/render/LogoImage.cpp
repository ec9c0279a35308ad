#include "render/LogoImage_p.h"

#include "render/SymbolPainter_p.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QMutex>

#include <cmath>
#include <csetjmp>
#include <memory>
#include <cstring>
#include <new>
#include <vector>

#include <png.h>

namespace velmora {

namespace {

const cairo_user_data_key_t logoImageKey{};

// libpng reports a broken file through its error callback, and without one
// prints the report on standard error itself; the image plugin installs
// none. So a PNG logo is first read once here, quietly, row by row (one row
// of memory), and only handed on when it reads to its end without an error.
void quietPngError(png_structp png, png_const_charp)
{
    std::longjmp(png_jmpbuf(png), 1);
}

void quietPngWarning(png_structp, png_const_charp)
{
}

struct PngSource {
    const png_byte *data;
    size_t size;
    size_t at;
};

void readFromSource(png_structp png, png_bytep out, size_t length)
{
    auto *source = static_cast<PngSource *>(png_get_io_ptr(png));
    if (length > source->size - source->at)
        png_error(png, "truncated");
    std::memcpy(out, source->data + source->at, length);
    source->at += length;
}

// Each step that may end in a jump back gets a frame of its own holding no
// object with a destructor.
bool readPngInfo(png_structp png, png_infop info, int *passes)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    *passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
}

bool readPngRows(png_structp png, png_infop info, png_bytep row, int passes)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    const png_uint_32 height = png_get_image_height(png, info);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, row, nullptr);
    png_read_end(png, nullptr);
    return true;
}

/// False for PNG bytes that libpng cannot read to their end; true for any
/// other bytes (other formats report through Qt's message log).
bool pngReadsCleanly(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const png_byte *>(bytes.constData());
    if (bytes.size() < 8 || png_sig_cmp(data, 0, 8) != 0)
        return true;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quietPngError, quietPngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngSource source{data, size_t(bytes.size()), 0};
    png_set_read_fn(png, &source, readFromSource);
    int passes = 1;
    bool clean = readPngInfo(png, info, &passes);
    if (clean) {
        std::vector<png_byte> row;
        try {
            row.resize(png_get_rowbytes(png, info));
        } catch (const std::bad_alloc &) {
            clean = false;
        }
        clean = clean && readPngRows(png, info, row.data(), passes);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return clean;
}

std::optional<QImage> decodeLogoBytes(const QByteArray &bytes)
{
    if (!pngReadsCleanly(bytes))
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    reader.setAutoTransform(true); // honour the camera's orientation tag
    // A logo never covers more than a few hundred pixels of an export, so a
    // large one is decoded straight to at most maxLogoPixels a side: formats
    // that can do so decode it scaled, without the full image in memory,
    // which would exceed the decoder's allocation limit for large photos.
    const QSize full = reader.size();
    if (full.isValid() && (full.width() > maxLogoPixels || full.height() > maxLogoPixels)) {
        QSize scaled = full.scaled(maxLogoPixels, maxLogoPixels, Qt::KeepAspectRatio);
        reader.setScaledSize(scaled.expandedTo(QSize(1, 1)));
    }
    QImage image = reader.read();
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return std::nullopt;
    if (image.width() > maxLogoPixels || image.height() > maxLogoPixels)
        image = image.scaled(maxLogoPixels, maxLogoPixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Our outputs are sRGB; a logo tagged with a wider space is converted so
    // its colours keep their look.
    if (image.colorSpace().isValid() && image.colorSpace() != QColorSpace(QColorSpace::SRgb))
        image.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace

// Wraps the image's pixels as a cairo surface that keeps its own reference to
// the image: a PDF surface may hold the source until the document is finished.
CairoSurface surfaceForImage(const QImage &image)
{
    auto holder = std::make_unique<QImage>(image);
    // cairo only reads source surfaces, so the shared pixels are not detached.
    CairoSurface surface(cairo_image_surface_create_for_data(
        const_cast<uchar *>(holder->constBits()), CAIRO_FORMAT_ARGB32, holder->width(),
        holder->height(), static_cast<int>(holder->bytesPerLine())));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS
        || cairo_surface_set_user_data(surface.get(), &logoImageKey, holder.get(),
                                       [](void *p) { delete static_cast<QImage *>(p); })
               != CAIRO_STATUS_SUCCESS)
        return nullptr;
    holder.release(); // the surface owns it now
    return surface;
}

// The logo shrunk to the pixels it covers when it is larger: Qt's
// area-averaging reduction does the shrinking, which leaves placing it at a
// fractional position, a step the bilinear filter does at full quality. The
// best filter on the full image cost more than all the modules (and half a
// second for a 3000-pixel logo). Logos no larger than their square are scaled
// up with the best filter as they are. Vector targets keep the full image.
BitmapLogo reducedForBitmap(cairo_t *cr, const QImage &logo, const QRectF &target)
{
    double width = target.width();
    double height = target.height();
    cairo_user_to_device_distance(cr, &width, &height);
    // In floating point until it is known to fit an int: a logo square from
    // a hand-edited file may be far larger than any bitmap.
    const double wide = std::ceil(std::abs(width));
    const double high = std::ceil(std::abs(height));
    if (!(wide < maxLogoPixels * 4.0) || !(high < maxLogoPixels * 4.0))
        return {logo, false};
    const int pixelsWide = static_cast<int>(wide);
    const int pixelsHigh = static_cast<int>(high);
    if (pixelsWide < 1 || pixelsHigh < 1 || logo.width() <= pixelsWide
        || logo.height() <= pixelsHigh)
        return {logo, false};
    return {logo.scaled(pixelsWide, pixelsHigh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_ARGB32_Premultiplied),
            true};
}

std::optional<QImage> decodeLogo(const QRStyle &style)
{
    if (!style.logoData || style.logoData->isEmpty())
        return std::nullopt;
    // The preview repaints the same logo on every keystroke; decoding it took
    // a tenth of a render. The last bytes and their image are kept, and since
    // the image follows from the bytes alone, callers see no difference.
    static QMutex mutex;
    static QByteArray lastBytes;
    static std::optional<QImage> lastImage;
    {
        const QMutexLocker locker(&mutex);
        if (!lastBytes.isNull() && lastBytes == *style.logoData)
            return lastImage;
    }
    std::optional<QImage> image = decodeLogoBytes(*style.logoData);
    const QMutexLocker locker(&mutex);
    lastBytes = *style.logoData;
    lastImage = image;
    return image;
}

} // namespace velmora
