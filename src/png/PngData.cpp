#include "png/PngData.h"

#include "png/DeflateJoin_p.h"
#include "png/ParallelParts.h"
#include "png/RunLengthDeflate_p.h"

#include <libdeflate.h>
#include <zlib.h>

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace velmora {

namespace {

constexpr double metresPerInch = 0.0254;

enum ColorType : std::uint8_t { rgbType = 2,
                                paletteType = 3,
                                rgbaType = 6 };

using Filter = PngOptions::Filter;

// One compressor per level and thread: allocating one costs more than
// compressing a small image.
libdeflate_compressor *compressorFor(int level)
{
    struct Compressors {
        std::array<libdeflate_compressor *, 13> byLevel{};
        ~Compressors()
        {
            for (libdeflate_compressor *c : byLevel)
                if (c)
                    libdeflate_free_compressor(c);
        }
    };
    thread_local Compressors compressors;
    level = std::clamp(level, 1, 12);
    libdeflate_compressor *&c = compressors.byLevel[static_cast<std::size_t>(level)];
    if (!c)
        c = libdeflate_alloc_compressor(level);
    return c;
}

void putBigEndian(std::uint8_t *p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

void appendChunk(QByteArray &out, const char (&type)[5], const std::uint8_t *data, std::size_t size)
{
    std::uint8_t head[8];
    putBigEndian(head, static_cast<std::uint32_t>(size));
    std::memcpy(head + 4, type, 4);
    out.append(reinterpret_cast<const char *>(head), 8);
    if (size)
        out.append(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    std::uint32_t crc = libdeflate_crc32(0, head + 4, 4);
    if (size)
        crc = libdeflate_crc32(crc, data, size);
    std::uint8_t tail[4];
    putBigEndian(tail, crc);
    out.append(reinterpret_cast<const char *>(tail), 4);
}

std::uint8_t paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return static_cast<std::uint8_t>(a);
    return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

/// Writes filter byte and filtered `row` (with `previous` the unfiltered row
/// above, all zero for the first) to `out`; `bpp` is bytes per pixel.
void filterRow(Filter filter, const std::uint8_t *row, const std::uint8_t *previous,
               std::size_t length, std::size_t bpp, std::uint8_t *out)
{
    *out++ = static_cast<std::uint8_t>(filter);
    switch (filter) {
    case Filter::none:
        std::memcpy(out, row, length);
        return;
    case Filter::sub:
        for (std::size_t i = 0; i < length; ++i)
            out[i] = static_cast<std::uint8_t>(row[i] - (i >= bpp ? row[i - bpp] : 0));
        return;
    case Filter::up:
        for (std::size_t i = 0; i < length; ++i)
            out[i] = static_cast<std::uint8_t>(row[i] - previous[i]);
        return;
    case Filter::average:
        for (std::size_t i = 0; i < length; ++i)
            out[i] = static_cast<std::uint8_t>(row[i] - ((i >= bpp ? row[i - bpp] : 0) + previous[i]) / 2);
        return;
    case Filter::paeth:
        for (std::size_t i = 0; i < bpp && i < length; ++i)
            out[i] = static_cast<std::uint8_t>(row[i] - previous[i]);
        for (std::size_t i = bpp; i < length; ++i)
            out[i] = static_cast<std::uint8_t>(row[i] - paeth(row[i - bpp], previous[i], previous[i - bpp]));
        return;
    }
}

/// Up to 256 distinct pixel values, in order of first appearance, found
/// through open addressing over 1024 slots.
class Palette {
public:
    Palette() { slots_.fill(-1); }

    /// Adds `pixel` unless it is there already; false when it is new and the
    /// palette is full.
    bool add(std::uint32_t pixel)
    {
        const std::uint32_t slot = slotOf(pixel);
        if (slots_[slot] >= 0)
            return true;
        if (colors_.size() == 256)
            return false;
        slots_[slot] = static_cast<std::int16_t>(colors_.size());
        colors_.push_back(pixel);
        return true;
    }

    /// Index of a pixel that was added.
    std::uint8_t indexOf(std::uint32_t pixel) const
    {
        return static_cast<std::uint8_t>(slots_[slotOf(pixel)]);
    }

    const std::vector<std::uint32_t> &colors() const { return colors_; }

private:
    std::uint32_t slotOf(std::uint32_t pixel) const
    {
        std::uint32_t slot = (pixel * 2654435761u) >> 22;
        while (slots_[slot] >= 0 && colors_[static_cast<std::size_t>(slots_[slot])] != pixel)
            slot = (slot + 1) & 1023;
        return slot;
    }

    std::array<std::int16_t, 1024> slots_;
    std::vector<std::uint32_t> colors_;
};

/// The size, pixel format and resolution of the image being encoded.
struct Shape {
    int width = 0;
    int height = 0;
    /// Premultiplied ARGB32 pixels; else straight ARGB32 (a whole image only).
    bool premultiplied = true;
    std::uint32_t dotsPerMeter = 2835;
};

/// The rows of a PngRowSource top to bottom, pulled one at a time, its bands
/// asked for as the rows are reached; straight ARGB32 when asked for, else as
/// the source gives them.
class BandRows {
public:
    BandRows(PngRowSource &source, const Shape &shape, bool straight)
        : source_(source)
        , shape_(shape)
        , straight_(straight && shape.premultiplied)
    {
    }

    /// The next row's pixels; nullptr after the last row or when a band could
    /// not be made (failed() tells which).
    const std::uint32_t *next()
    {
        if (failed_ || row_ + 1 >= shape_.height)
            return nullptr;
        ++row_;
        if (row_ >= first_ + band_.height()) {
            if (!band_.isNull())
                keepLastRow();
            first_ = row_;
            if (!fetch(std::min(source_.bandRows(), shape_.height - first_)))
                return nullptr;
        }
        return current();
    }

    /// Whether the row last given repeats the one above it, also across bands:
    /// most rows of a symbol do, since every module is many pixels tall.
    bool repeatsAbove() const
    {
        const std::size_t bytes = static_cast<std::size_t>(shape_.width) * 4;
        if (row_ > first_)
            return std::memcmp(current(), current() - band_.bytesPerLine() / 4, bytes) == 0;
        return !lastRow_.empty() && std::memcmp(current(), lastRow_.data(), bytes) == 0;
    }

    bool failed() const { return failed_; }

private:
    const std::uint32_t *current() const
    {
        return reinterpret_cast<const std::uint32_t *>(band_.constScanLine(row_ - first_));
    }
    void keepLastRow()
    {
        const auto *last = reinterpret_cast<const std::uint32_t *>(band_.constScanLine(band_.height() - 1));
        lastRow_.assign(last, last + shape_.width);
    }
    bool fetch(int rows)
    {
        band_ = QImage(); // let go of the band above before the next is drawn
        std::optional<QImage> band = source_.band(first_, rows);
        const QImage::Format format =
            shape_.premultiplied ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32;
        if (!band || band->width() != shape_.width || band->height() != rows || band->format() != format) {
            failed_ = true;
            band_ = QImage();
            return false;
        }
        band_ = std::move(*band);
        if (straight_)
            band_.convertTo(QImage::Format_ARGB32);
        failed_ = band_.isNull();
        return !failed_;
    }

    PngRowSource &source_;
    Shape shape_;
    bool straight_;
    QImage band_;
    int first_ = 0; ///< the band's first row
    int row_ = -1;  ///< the row last given
    bool failed_ = false;
    std::vector<std::uint32_t> lastRow_;
};

/// The rows of encodePngOfRows pulled one at a time, as BandRows gives them.
class IndexedRows {
public:
    IndexedRows(const QImage &rows, const std::vector<int> &rowOf)
        : rows_(rows)
        , rowOf_(rowOf)
    {
    }
    const std::uint32_t *next()
    {
        if (++y_ >= rowOf_.size())
            return nullptr;
        return reinterpret_cast<const std::uint32_t *>(rows_.constScanLine(rowOf_[y_]));
    }
    bool repeatsAbove() const { return y_ > 0 && rowOf_[y_] == rowOf_[y_ - 1]; }
    bool failed() const { return false; }

private:
    const QImage &rows_;
    const std::vector<int> &rowOf_;
    std::size_t y_ = std::size_t(-1);
};

struct Analysis {
    std::optional<Palette> palette; ///< absent beyond 256 colours
    bool opaque = true;
};

/// The colours (up to a palette's worth) and whether all are opaque, read
/// only as far as it takes to settle the layout; nothing when a band could
/// not be made.
std::optional<Analysis> analyse(PngRowSource &source, const Shape &shape)
{
    const bool knownOpaque = source.knownOpaque();
    Analysis result;
    result.palette.emplace();
    result.opaque = true;
    BandRows rows(source, shape, false);
    std::uint32_t last = 0;
    bool haveLast = false;
    while (const std::uint32_t *row = rows.next()) {
        if (rows.repeatsAbove())
            continue;
        if (result.palette) {
            for (int x = 0; x < shape.width; ++x) {
                const std::uint32_t pixel = row[x];
                if (haveLast && pixel == last)
                    continue;
                if (!result.palette->add(pixel)) {
                    result.palette.reset();
                    break;
                }
                last = pixel;
                haveLast = true;
            }
        }
        if (result.opaque && !knownOpaque) {
            std::uint32_t all = 0xff000000u;
            for (int x = 0; x < shape.width; ++x)
                all &= row[x];
            result.opaque = all == 0xff000000u;
        }
        if (!result.palette && (knownOpaque || !result.opaque))
            break; // the layout is settled
    }
    if (rows.failed())
        return std::nullopt;
    return result;
}

/// An uninitialised byte buffer of fixed capacity. Large ones ask the kernel
/// for huge pages: a 4096-px image is 50 MB of filtered rows, and faulting
/// that in 4 KB pages cost a sixth of its encoding.
class RawBuffer {
public:
    explicit RawBuffer(std::size_t capacity)
        : capacity_(capacity)
    {
        constexpr std::size_t hugePage = std::size_t(2) << 20;
        if (capacity >= 4 * hugePage) {
            const std::size_t rounded = (capacity + hugePage - 1) / hugePage * hugePage;
            data_.reset(static_cast<std::uint8_t *>(std::aligned_alloc(hugePage, rounded)));
            if (data_)
                ::madvise(data_.get(), rounded, MADV_HUGEPAGE);
        } else if (capacity > 0) {
            data_.reset(static_cast<std::uint8_t *>(std::malloc(capacity)));
        }
    }
    bool ok() const { return capacity_ == 0 || data_ != nullptr; }
    /// Room for the next `size` bytes, counted as written; nullptr beyond the
    /// capacity.
    std::uint8_t *extend(std::size_t size)
    {
        if (!data_ || size > capacity_ - size_)
            return nullptr;
        std::uint8_t *room = data_.get() + size_;
        size_ += size;
        return room;
    }
    const std::uint8_t *data() const { return data_.get(); }
    std::size_t size() const { return size_; }

private:
    struct Free {
        void operator()(std::uint8_t *p) const { std::free(p); }
    };
    std::unique_ptr<std::uint8_t, Free> data_;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
};

/// Filtered rows streamed through zlib, so that only the compressed bytes are
/// held: for images drawn in bands, too large to hold whole.
class StreamedRows {
public:
    explicit StreamedRows(int level)
    {
        ok_ = deflateInit2(&z_, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        started_ = ok_;
    }
    ~StreamedRows()
    {
        if (started_)
            deflateEnd(&z_);
    }
    StreamedRows(const StreamedRows &) = delete;
    StreamedRows &operator=(const StreamedRows &) = delete;

    void put(const std::uint8_t *data, std::size_t size) { ok_ = ok_ && pump(data, size, Z_NO_FLUSH); }

    /// The zlib stream; empty on failure.
    std::vector<std::uint8_t> finish()
    {
        if (!ok_ || !pump(nullptr, 0, Z_FINISH))
            return {};
        return std::move(stream_);
    }

private:
    bool pump(const std::uint8_t *data, std::size_t size, int flush)
    {
        z_.next_in = const_cast<Bytef *>(data);
        z_.avail_in = static_cast<uInt>(size); // one row: far below 4 GB
        for (;;) {
            if (stream_.size() - used_ < 65536)
                stream_.resize(std::max<std::size_t>(stream_.size() * 2, used_ + 262144));
            z_.next_out = stream_.data() + used_;
            z_.avail_out = static_cast<uInt>(std::min<std::size_t>(stream_.size() - used_, 1u << 30));
            const uInt before = z_.avail_out;
            const int result = deflate(&z_, flush);
            used_ += before - z_.avail_out;
            if (result == Z_STREAM_END) {
                stream_.resize(used_);
                return true;
            }
            if (result != Z_OK && result != Z_BUF_ERROR)
                return false;
            if (flush == Z_NO_FLUSH && z_.avail_in == 0 && z_.avail_out > 0)
                return true;
        }
    }

    z_stream z_{};
    bool ok_ = true;
    bool started_ = false;
    std::vector<std::uint8_t> stream_;
    std::size_t used_ = 0;
};

struct Header {
    int width = 0;
    int height = 0;
    std::uint8_t bitDepth = 8;
    ColorType colorType = rgbaType;
    std::uint32_t dotsPerMeter = 2835;
};

/// Signature, IHDR, pHYs and whatever `beforeData` adds (PLTE, tRNS), the
/// zlib stream in IDAT chunks, then IEND.
template <typename BeforeData>
std::optional<QByteArray> assemble(const Header &header, const std::vector<std::uint8_t> &stream,
                                   BeforeData beforeData)
{
    if (stream.empty())
        return std::nullopt;
    QByteArray out;
    out.reserve(static_cast<qsizetype>(stream.size() + 2048));
    out.append("\x89PNG\r\n\x1a\n", 8);
    std::uint8_t ihdr[13];
    putBigEndian(ihdr, static_cast<std::uint32_t>(header.width));
    putBigEndian(ihdr + 4, static_cast<std::uint32_t>(header.height));
    ihdr[8] = header.bitDepth;
    ihdr[9] = header.colorType;
    ihdr[10] = ihdr[11] = ihdr[12] = 0; // deflate, adaptive filtering, no interlace
    appendChunk(out, "IHDR", ihdr, sizeof ihdr);
    std::uint8_t phys[9];
    putBigEndian(phys, header.dotsPerMeter);
    putBigEndian(phys + 4, header.dotsPerMeter);
    phys[8] = 1; // per metre
    appendChunk(out, "pHYs", phys, sizeof phys);
    beforeData(out);
    constexpr std::size_t maxChunk = std::size_t(1) << 30;
    for (std::size_t at = 0; at < stream.size(); at += maxChunk)
        appendChunk(out, "IDAT", stream.data() + at, std::min(maxChunk, stream.size() - at));
    appendChunk(out, "IEND", nullptr, 0);
    return out;
}

// Palette rows are up-filtered: inside a module every row repeats the one
// above and becomes all zeros, which the run-length writer codes without
// reading it; run-length matches alone also gave the smallest files of the
// zlib settings tried.
template <typename Rows>
std::optional<QByteArray> encodePalette(const Shape &shape, Rows &rows, const Palette &palette)
{
    const std::vector<std::uint32_t> &colors = palette.colors();
    const std::size_t count = colors.size();

    // Straight colours, converted by Qt itself so that they are exactly the
    // ones its own conversion gives for the whole image.
    QImage entries(static_cast<int>(count), 1,
                   shape.premultiplied ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32);
    if (entries.isNull())
        return std::nullopt;
    std::memcpy(entries.bits(), colors.data(), count * 4);
    if (shape.premultiplied)
        entries.convertTo(QImage::Format_ARGB32);
    const auto *straight = reinterpret_cast<const std::uint32_t *>(entries.constBits());

    // Entries with transparency first, so tRNS lists only them.
    std::vector<std::uint8_t> order(count);
    for (std::size_t i = 0; i < count; ++i)
        order[i] = static_cast<std::uint8_t>(i);
    std::stable_sort(order.begin(), order.end(), [&](std::uint8_t a, std::uint8_t b) {
        return (straight[a] >> 24 != 0xff) > (straight[b] >> 24 != 0xff);
    });
    std::array<std::uint8_t, 256> remap{};
    std::vector<std::uint8_t> plte(count * 3);
    std::vector<std::uint8_t> trns;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t c = straight[order[i]];
        remap[order[i]] = static_cast<std::uint8_t>(i);
        plte[i * 3] = static_cast<std::uint8_t>(c >> 16);
        plte[i * 3 + 1] = static_cast<std::uint8_t>(c >> 8);
        plte[i * 3 + 2] = static_cast<std::uint8_t>(c);
        if (c >> 24 != 0xff)
            trns.push_back(static_cast<std::uint8_t>(c >> 24));
    }

    Header header{shape.width, shape.height, 8, paletteType, shape.dotsPerMeter};
    header.bitDepth = count <= 2 ? 1 : count <= 4 ? 2
                                   : count <= 16  ? 4
                                                  : 8;
    const int perByte = 8 / header.bitDepth;
    const std::size_t rowBytes = (static_cast<std::size_t>(shape.width) + perByte - 1) / perByte;
    RunLengthDeflate sink;
    std::vector<std::uint8_t> row(rowBytes), previous(rowBytes, 0), filtered(rowBytes + 1);
    while (const std::uint32_t *in = rows.next()) {
        if (rows.repeatsAbove()) {
            // `previous` still holds this row.
            sink.addZeroRow(static_cast<std::uint8_t>(Filter::up), rowBytes);
            continue;
        }
        std::uint32_t last = in[0];
        std::uint8_t lastIndex = remap[palette.indexOf(last)];
        const auto indexAt = [&](int x) {
            if (in[x] != last) {
                last = in[x];
                lastIndex = remap[palette.indexOf(last)];
            }
            return lastIndex;
        };
        if (header.bitDepth == 8) {
            std::uint8_t *out = row.data();
            for (int x = 0, width = shape.width; x < width; ++x)
                out[x] = indexAt(x);
        } else {
            std::fill(row.begin(), row.end(), 0);
            for (int x = 0; x < shape.width; ++x) {
                const int shift = 8 - header.bitDepth * (x % perByte + 1);
                row[static_cast<std::size_t>(x / perByte)] |= static_cast<std::uint8_t>(indexAt(x) << shift);
            }
        }
        filterRow(Filter::up, row.data(), previous.data(), rowBytes, 1, filtered.data());
        sink.addRow(filtered.data(), filtered.size());
        row.swap(previous);
    }
    if (rows.failed())
        return std::nullopt;
    return assemble(header, sink.finish(), [&](QByteArray &out) {
        appendChunk(out, "PLTE", plte.data(), plte.size());
        if (!trns.empty())
            appendChunk(out, "tRNS", trns.data(), trns.size());
    });
}

/// One row of straight ARGB32 pixels as RGB (alpha dropped) or RGBA bytes.
void packRow(const std::uint32_t *in, int width, bool withAlpha, std::uint8_t *out)
{
    if (withAlpha) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = in[x];
            *out++ = static_cast<std::uint8_t>(c >> 16);
            *out++ = static_cast<std::uint8_t>(c >> 8);
            *out++ = static_cast<std::uint8_t>(c);
            *out++ = static_cast<std::uint8_t>(c >> 24);
        }
        return;
    }
    for (int x = 0; x < width; ++x) {
        const std::uint32_t c = in[x];
        *out++ = static_cast<std::uint8_t>(c >> 16);
        *out++ = static_cast<std::uint8_t>(c >> 8);
        *out++ = static_cast<std::uint8_t>(c);
    }
}

/// Packs and filters true-colour rows a run at a time, the first row of a run
/// against the row above it.
class TrueColorRows {
public:
    TrueColorRows(int width, bool withAlpha, Filter filter)
        : width_(width)
        , withAlpha_(withAlpha)
        , filter_(filter)
        , rowBytes_(static_cast<std::size_t>(width) * (withAlpha ? 4 : 3))
        , row_(rowBytes_)
        , previous_(rowBytes_, 0)
    {
    }

    /// Writes the filtered rows [first, last) of `straight` (straight ARGB32)
    /// to `room(bytes)`, which gives where each row goes; false when it gives
    /// nothing.
    template <typename Room>
    bool put(const QImage &straight, int first, int last, Room room)
    {
        for (int y = first; y < last; ++y) {
            const auto *in = reinterpret_cast<const std::uint32_t *>(straight.constScanLine(y));
            std::uint8_t *out = room(rowBytes_ + 1);
            if (!out)
                return false;
            putRow(in, out);
        }
        return true;
    }

    /// Writes one filtered row of straight ARGB32 pixels, the filter byte
    /// first, to `out`.
    void putRow(const std::uint32_t *in, std::uint8_t *out)
    {
        if (filter_ == Filter::none) {
            // Nothing to filter: the pixels go straight where they belong.
            *out = static_cast<std::uint8_t>(Filter::none);
            packRow(in, width_, withAlpha_, out + 1);
            return;
        }
        packRow(in, width_, withAlpha_, row_.data());
        filterRow(filter_, row_.data(), previous_.data(), rowBytes_, withAlpha_ ? 4 : 3, out);
        row_.swap(previous_);
    }

    /// Takes row y of `straight` as the row above the next one put.
    void follow(const QImage &straight, int y)
    {
        packRow(reinterpret_cast<const std::uint32_t *>(straight.constScanLine(y)), width_, withAlpha_,
                previous_.data());
    }

private:
    int width_;
    bool withAlpha_;
    Filter filter_;
    std::size_t rowBytes_;
    std::vector<std::uint8_t> row_, previous_;
};

/// A run of an image's rows, filtered and compressed on its own into raw
/// deflate blocks, the last marked final only for the image's last rows.
struct CompressedRows {
    std::vector<std::uint8_t> deflate; ///< empty on failure
    std::uint32_t adler = 1;           ///< Adler-32 of the filtered rows
    std::size_t filteredSize = 0;
};

CompressedRows compressRows(const QImage &straight, int first, int last, bool withAlpha, Filter filter,
                            int level)
{
    // Rows before the last are made ready to be followed here, on the part's
    // own thread, rather than when the parts are joined.
    CompressedRows result;
    TrueColorRows rows(straight.width(), withAlpha, filter);
    const std::size_t rowBytes = static_cast<std::size_t>(straight.width()) * (withAlpha ? 4 : 3) + 1;
    RawBuffer raw(static_cast<std::size_t>(last - first) * rowBytes);
    if (!raw.ok())
        return result;
    if (first > 0)
        rows.follow(straight, first - 1);
    if (!rows.put(straight, first, last, [&raw](std::size_t size) { return raw.extend(size); }))
        return result;
    libdeflate_compressor *compressor = compressorFor(level);
    if (!compressor)
        return result;
    // Left uninitialised: the bound is about the size of the input, the
    // stream a small part of it, and only what is written is ever given memory.
    const std::size_t bound = libdeflate_deflate_compress_bound(compressor, raw.size());
    const std::unique_ptr<std::uint8_t[]> out(new (std::nothrow) std::uint8_t[bound]);
    if (!out)
        return result;
    const std::size_t size = libdeflate_deflate_compress(compressor, raw.data(), raw.size(), out.get(), bound);
    if (last == straight.height())
        result.deflate.assign(out.get(), out.get() + size);
    else if (!appendAsNotFinal(result.deflate, out.get(), size))
        return result;
    result.adler = libdeflate_adler32(1, raw.data(), raw.size());
    result.filteredSize = raw.size();
    return result;
}

/// The zlib stream of a whole image's filtered rows. Parts of it are
/// compressed at once on pool threads by libdeflate, several times faster
/// than zlib at the same ratio, and joined into one stream; only the first
/// row of each part cannot refer back to the rows above it.
std::vector<std::uint8_t> compressImage(const QImage &straight, bool withAlpha, Filter filter, int level, int parts)
{
    const int height = straight.height();
    std::vector<CompressedRows> compressed(static_cast<std::size_t>(parts));
    runParts(parts, [&](int part) {
        compressed[static_cast<std::size_t>(part)] =
            compressRows(straight, height * part / parts, height * (part + 1) / parts, withAlpha, filter, level);
    });

    // The zlib header libdeflate writes for the level (deflate, 32 KB window,
    // a hint of the effort, a check value), the parts, the Adler-32 of all rows.
    const unsigned effort = level < 2 ? 0 : level < 6 ? 1
                                        : level < 8   ? 2
                                                      : 3;
    unsigned header = 0x7800 | effort << 6;
    header += 31 - header % 31;
    std::vector<std::uint8_t> stream = {static_cast<std::uint8_t>(header >> 8), static_cast<std::uint8_t>(header)};
    std::uint32_t adler = 1;
    for (int part = 0; part < parts; ++part) {
        const CompressedRows &rows = compressed[static_cast<std::size_t>(part)];
        if (rows.deflate.empty())
            return {};
        stream.insert(stream.end(), rows.deflate.begin(), rows.deflate.end());
        adler = static_cast<std::uint32_t>(adler32_combine(adler, rows.adler, static_cast<z_off_t>(rows.filteredSize)));
    }
    const std::size_t end = stream.size();
    stream.resize(end + 4);
    putBigEndian(stream.data() + end, adler);
    return stream;
}

/// RGB (alpha dropped; every pixel opaque) or RGBA. An image held whole is
/// compressed at once by libdeflate; one in more bands is streamed through
/// zlib at its fastest level.
std::optional<QByteArray> encodeTrueColor(PngRowSource &source, const Shape &shape, bool withAlpha,
                                          const PngOptions &options)
{
    std::vector<std::uint8_t> stream;
    if (source.bandRows() >= shape.height) {
        // Level 5 gave the bytes of level 6 in an eighth less time; above 4
        // million pixels level 4 took a quarter less time for a twentieth more.
        const int level = options.level > 0                                       ? std::min(options.level, 12)
                          : qint64(shape.width) * shape.height <= 4 * 1024 * 1024 ? 5
                                                                                  : 4;
        std::optional<QImage> straight = source.band(0, shape.height);
        const QImage::Format format =
            shape.premultiplied ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32;
        if (!straight || straight->width() != shape.width || straight->height() != shape.height
            || straight->format() != format)
            return std::nullopt;
        if (withAlpha && shape.premultiplied)
            straight->convertTo(QImage::Format_ARGB32);
        if (straight->isNull())
            return std::nullopt;
        const int parts = partsFor(qint64(shape.width) * shape.height);
        stream = compressImage(*straight, withAlpha, options.trueColorFilter, level, parts);
        if (stream.empty() && parts > 1) // a part that could not be joined: at once, then
            stream = compressImage(*straight, withAlpha, options.trueColorFilter, level, 1);
    } else {
        StreamedRows sink(1);
        TrueColorRows packer(shape.width, withAlpha, options.trueColorFilter);
        std::vector<std::uint8_t> filtered(static_cast<std::size_t>(shape.width) * (withAlpha ? 4 : 3) + 1);
        BandRows rows(source, shape, withAlpha);
        while (const std::uint32_t *row = rows.next()) {
            packer.putRow(row, filtered.data());
            sink.put(filtered.data(), filtered.size());
        }
        if (rows.failed())
            return std::nullopt;
        stream = sink.finish();
    }
    const Header header{shape.width, shape.height, 8, withAlpha ? rgbaType : rgbType, shape.dotsPerMeter};
    return assemble(header, stream, [](QByteArray &) {});
}

std::optional<QByteArray> encode(PngRowSource &source, const Shape &shape, const PngOptions &options)
{
    const std::optional<Analysis> analysis = analyse(source, shape);
    if (!analysis)
        return std::nullopt;
    if (analysis->palette) {
        BandRows rows(source, shape, false);
        return encodePalette(shape, rows, *analysis->palette);
    }
    return encodeTrueColor(source, shape, !analysis->opaque, options);
}

/// The resolution in whole dots per metre; nothing when it is not a number
/// above 0 that the format can store.
std::optional<std::uint32_t> dotsPerMeter(const PngOptions &options)
{
    const double perMetre = std::round(options.dotsPerInch / metresPerInch);
    if (!(perMetre >= 1 && perMetre <= double(UINT32_MAX >> 1)))
        return std::nullopt;
    return static_cast<std::uint32_t>(perMetre);
}

/// A whole image as one band.
class WholeImage final : public PngRowSource {
public:
    explicit WholeImage(const QImage &image)
        : image_(image)
    {
    }
    int width() const override { return image_.width(); }
    int height() const override { return image_.height(); }
    int bandRows() const override { return image_.height(); }
    std::optional<QImage> band(int, int) override { return image_; }

private:
    const QImage &image_;
};

} // namespace

std::optional<QByteArray> encodePng(const QImage &image, const PngOptions &options)
{
    const std::optional<std::uint32_t> physical = dotsPerMeter(options);
    if (image.isNull() || !physical)
        return std::nullopt;
    QImage source = image;
    const QImage::Format format = source.format();
    if (format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_ARGB32)
        // RGB32 too: its unused byte is 0xff by Qt's contract, not by force.
        source.convertTo(source.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (source.format() == QImage::Format_RGB32)
        source.convertTo(QImage::Format_ARGB32);
    if (source.isNull())
        return std::nullopt;
    WholeImage whole(source);
    const Shape shape{source.width(), source.height(), source.format() == QImage::Format_ARGB32_Premultiplied,
                      *physical};
    return encode(whole, shape, options);
}

std::optional<QByteArray> encodePngOfRows(const QImage &rows, const std::vector<int> &rowOf,
                                          const PngOptions &options)
{
    const std::optional<std::uint32_t> physical = dotsPerMeter(options);
    if (!physical || rows.isNull() || rows.format() != QImage::Format_ARGB32_Premultiplied || rowOf.empty()
        || !std::all_of(rowOf.begin(), rowOf.end(), [&](int r) { return r >= 0 && r < rows.height(); }))
        return std::nullopt;
    Palette palette;
    const int width = rows.width();
    for (std::size_t y = 0; y < rowOf.size(); ++y) {
        if (y > 0 && rowOf[y] == rowOf[y - 1])
            continue;
        const auto *row = reinterpret_cast<const std::uint32_t *>(rows.constScanLine(rowOf[y]));
        std::uint32_t last = ~row[0];
        for (int x = 0; x < width; ++x) {
            if (row[x] == last)
                continue;
            last = row[x];
            if (!palette.add(last))
                return std::nullopt;
        }
    }
    const Shape shape{rows.width(), static_cast<int>(rowOf.size()), true, *physical};
    IndexedRows indexed(rows, rowOf);
    return encodePalette(shape, indexed, palette);
}

std::optional<QByteArray> encodePngInBands(PngRowSource &source, const PngOptions &options)
{
    const std::optional<std::uint32_t> physical = dotsPerMeter(options);
    if (source.width() < 1 || source.height() < 1 || source.bandRows() < 1 || !physical)
        return std::nullopt;
    const Shape shape{source.width(), source.height(), true, *physical};
    return encode(source, shape, options);
}

} // namespace velmora
