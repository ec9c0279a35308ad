#include "render/LogoImage_p.h"

#include "render/SymbolPainter_p.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace velmora {

namespace {

const cairo_user_data_key_t logoImageKey{};

// libpng reports a broken file through its error callback, and without one
// prints the report on standard error itself; the image plugin installs
// none. So a PNG logo is first read once here, quietly, row by row (one row
// of memory), once its header is within the limits, and only handed on when
// it reads to its end without an error.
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

/// What libpng, quietly, makes of bytes: no PNG at all (other formats report
/// through Qt's message log); a PNG whose header states more pixels than a
/// logo may have, whose rows are then left unread; one it cannot read to
/// its end; or a clean one. `size` receives the size the header states.
enum class PngVerdict {
    notPng,
    tooManyPixels,
    broken,
    clean,
};

PngVerdict checkPngQuietly(const QByteArray &bytes, QSize *size)
{
    const auto *data = reinterpret_cast<const png_byte *>(bytes.constData());
    if (bytes.size() < 8 || png_sig_cmp(data, 0, 8) != 0)
        return PngVerdict::notPng;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quietPngError, quietPngWarning);
    if (!png)
        return PngVerdict::broken;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return PngVerdict::broken;
    }
    PngSource source{data, size_t(bytes.size()), 0};
    png_set_read_fn(png, &source, readFromSource);
    int passes = 1;
    PngVerdict verdict = readPngInfo(png, info, &passes) ? PngVerdict::clean : PngVerdict::broken;
    if (verdict == PngVerdict::clean) {
        // libpng takes no side over 2^31 - 1, so both fit an int.
        *size = QSize(int(png_get_image_width(png, info)), int(png_get_image_height(png, info)));
        if (qint64(size->width()) * size->height() > maxLogoImagePixels)
            verdict = PngVerdict::tooManyPixels;
    }
    if (verdict == PngVerdict::clean) {
        std::vector<png_byte> row;
        try {
            row.resize(png_get_rowbytes(png, info));
        } catch (const std::bad_alloc &) {
            verdict = PngVerdict::broken;
        }
        if (verdict == PngVerdict::clean && !readPngRows(png, info, row.data(), passes))
            verdict = PngVerdict::broken;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return verdict;
}

// libjpeg reports through its error manager, whose default prints and
// exits the process; this one jumps back and prints nothing.
struct QuietJpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jumpOnJpegError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<QuietJpegErrors *>(info->err)->jump, 1);
}

void ignoreJpegMessage(j_common_ptr, int)
{
}

void ignoreJpegOutput(j_common_ptr)
{
}

bool readJpegHeader(jpeg_decompress_struct *info, const QByteArray &bytes)
{
    if (setjmp(reinterpret_cast<QuietJpegErrors *>(info->err)->jump))
        return false;
    jpeg_create_decompress(info);
    jpeg_mem_src(info, reinterpret_cast<const unsigned char *>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    return jpeg_read_header(info, TRUE) == JPEG_HEADER_OK;
}

void destroyJpeg(jpeg_decompress_struct *info)
{
    if (setjmp(reinterpret_cast<QuietJpegErrors *>(info->err)->jump))
        return;
    jpeg_destroy_decompress(info);
}

LogoDecode refused(LogoRefusal::Reason reason, QSize size)
{
    return {std::nullopt, LogoRefusal{reason, size}};
}

void holdReadersToTheLogoBudget()
{
    // A process-wide setting in Qt (0: no limit): no image reader allocates
    // more than this for one image, whatever size its header states. A
    // tighter limit set elsewhere is kept.
    const int budget = int(maxLogoDecoderBytes / (1024 * 1024));
    const int limit = QImageReader::allocationLimit();
    if (limit == 0 || limit > budget)
        QImageReader::setAllocationLimit(budget);
}

} // namespace

std::optional<qint64> jpegFrameBufferBytes(const QByteArray &bytes)
{
    jpeg_decompress_struct info{};
    QuietJpegErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jumpOnJpegError;
    errors.manager.emit_message = ignoreJpegMessage;
    errors.manager.output_message = ignoreJpegOutput;
    std::optional<qint64> held;
    if (readJpegHeader(&info, bytes)) {
        // As libjpeg's coefficient controller asks for it: every block of
        // every component, rounded up to whole units of its sampling.
        held = 0;
        if (info.progressive_mode || info.comps_in_scan < info.num_components) {
            for (int c = 0; c < info.num_components; ++c) {
                const jpeg_component_info &component = info.comp_info[c];
                const auto roundUp = [](qint64 blocks, int unit) { return (blocks + unit - 1) / unit * unit; };
                *held += roundUp(component.width_in_blocks, component.h_samp_factor)
                         * roundUp(component.height_in_blocks, component.v_samp_factor)
                         * qint64(sizeof(JBLOCK));
            }
        }
    }
    destroyJpeg(&info);
    return held;
}

qint64 jpegScanCount(const QByteArray &bytes)
{
    qint64 scans = 0;
    const QByteArrayView startOfScan("\xff\xda", 2);
    for (qsizetype at = bytes.indexOf(startOfScan); at >= 0; at = bytes.indexOf(startOfScan, at + 2))
        ++scans;
    return scans;
}

LogoDecode decodeLogoBytes(const QByteArray &bytes)
{
    holdReadersToTheLogoBudget();
    // A PNG is judged by libpng first, quietly: Qt's reader lets libpng
    // print its complaints about a broken header on standard error.
    QSize pngSize;
    switch (checkPngQuietly(bytes, &pngSize)) {
    case PngVerdict::tooManyPixels:
        return refused(LogoRefusal::Reason::tooManyPixels, pngSize);
    case PngVerdict::broken:
        return refused(LogoRefusal::Reason::notAnImage, pngSize);
    case PngVerdict::notPng:
    case PngVerdict::clean:
        break;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return refused(LogoRefusal::Reason::notAnImage, {});
    QImageReader reader(&buffer);
    reader.setAutoTransform(true); // honour the camera's orientation tag
    // Judged from the header, before a single pixel is decoded.
    const QSize full = reader.size();
    if (full.isValid() && qint64(full.width()) * full.height() > maxLogoImagePixels)
        return refused(LogoRefusal::Reason::tooManyPixels, full);
    if (reader.format() == "jpeg") {
        const std::optional<qint64> held = jpegFrameBufferBytes(bytes);
        if (held && *held > maxLogoDecoderBytes)
            return refused(LogoRefusal::Reason::tooMuchMemory, full);
        if (held && *held > 0) {
            const qint64 scans = jpegScanCount(bytes);
            if (scans * *held > maxLogoScanWorkBytes)
                return {std::nullopt, LogoRefusal{LogoRefusal::Reason::tooManyScans, full, scans}};
        }
    }
    // A logo never covers more than a few hundred pixels of an export, so a
    // large one is decoded straight to at most maxLogoPixels a side: formats
    // that can do so decode it scaled, without the full image in memory.
    if (full.isValid() && (full.width() > maxLogoPixels || full.height() > maxLogoPixels)) {
        QSize scaled = full.scaled(maxLogoPixels, maxLogoPixels, Qt::KeepAspectRatio);
        reader.setScaledSize(scaled.expandedTo(QSize(1, 1)));
    }
    QImage image = reader.read();
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return refused(LogoRefusal::Reason::notAnImage, full);
    if (image.width() > maxLogoPixels || image.height() > maxLogoPixels)
        image = image.scaled(maxLogoPixels, maxLogoPixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Our outputs are sRGB; a logo tagged with a wider space is converted so
    // its colours keep their look.
    if (image.colorSpace().isValid() && image.colorSpace() != QColorSpace(QColorSpace::SRgb))
        image.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return refused(LogoRefusal::Reason::notAnImage, full);
    return {std::move(image), std::nullopt};
}

namespace {

// The decoded logos of the last few distinct logo bytes. The preview, the
// scan check's worker and the sidebar's thumbnails draw the same logo over
// and over, often at once: each bytes are decoded once, and a drawing that
// asks while another is decoding them waits for that decoding.
struct CachedLogo {
    QByteArray bytes;
    std::shared_future<LogoDecode> decode;
    qint64 cost = 0; ///< bytes held, once decoded; 0 while decoding
};

constexpr std::size_t maxCachedLogos = 8;
constexpr qint64 maxCachedBytes = qint64(96) * 1024 * 1024;

std::mutex cacheMutex;
std::list<CachedLogo> cache; // the latest used first

qint64 costOf(const CachedLogo &entry, const LogoDecode &decoded)
{
    return entry.bytes.size() + (decoded.image ? decoded.image->sizeInBytes() : 0) + 1;
}

void trimCache()
{
    qint64 held = 0;
    for (const CachedLogo &entry : cache)
        held += entry.cost;
    // The newest stays whatever its size; entries still decoding stay too.
    for (auto at = std::prev(cache.end()); at != cache.begin();) {
        if (cache.size() <= maxCachedLogos && held <= maxCachedBytes)
            break;
        const auto before = std::prev(at);
        if (at->cost > 0) {
            held -= at->cost;
            cache.erase(at);
        }
        at = before;
    }
}

} // namespace

LogoDecode cachedLogoDecode(const QByteArray &bytes)
{
    std::unique_lock lock(cacheMutex);
    for (auto at = cache.begin(); at != cache.end(); ++at) {
        // The same array needs no comparing: the entry holds it, so its
        // bytes cannot have changed.
        if (at->bytes.size() == bytes.size()
            && (at->bytes.constData() == bytes.constData() || at->bytes == bytes)) {
            cache.splice(cache.begin(), cache, at);
            const std::shared_future<LogoDecode> decode = at->decode;
            lock.unlock();
            return decode.get();
        }
    }
    std::promise<LogoDecode> promise;
    // Bytes over memory the array does not own (QByteArray::fromRawData, no
    // capacity of its own) are copied: that memory may be reused for other
    // bytes.
    cache.push_front({bytes.capacity() > 0 ? bytes : QByteArray(bytes.constData(), bytes.size()),
                      promise.get_future().share(), 0});
    CachedLogo *entry = &cache.front();
    lock.unlock();
    LogoDecode decoded = decodeLogoBytes(bytes);
    promise.set_value(decoded);
    lock.lock();
    entry->cost = costOf(*entry, decoded);
    trimCache();
    return decoded;
}

std::optional<LogoRefusal> logoRefusal(const QByteArray &bytes)
{
    return cachedLogoDecode(bytes).refusal;
}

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
    return cachedLogoDecode(*style.logoData).image;
}

} // namespace velmora
