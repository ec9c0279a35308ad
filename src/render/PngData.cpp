#include "render/PngData.h"

#include "render/DeflateJoin_p.h"
#include "render/ParallelParts_p.h"
#include "render/RunLengthDeflate_p.h"

#include <libdeflate.h>
#include <zlib.h>

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <vector>

namespace velmora {

namespace {

constexpr double metresPerInch = 0.0254;

enum ColorType : std::uint8_t { rgbType = 2,
                                paletteType = 3,
                                rgbaType = 6 };

using Filter = PngEncoding::Filter;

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

/// Tells whether a row repeats the row above, also across band boundaries:
/// most rows of a symbol do, since every module is many pixels tall.
class RowRepeats {
public:
    bool repeats(const QImage &band, int y) const
    {
        const std::size_t bytes = static_cast<std::size_t>(band.width()) * 4;
        if (y > 0)
            return std::memcmp(band.constScanLine(y), band.constScanLine(y - 1), bytes) == 0;
        return !lastRow_.empty() && std::memcmp(band.constScanLine(0), lastRow_.data(), bytes) == 0;
    }
    void bandDone(const QImage &band)
    {
        const auto *last = reinterpret_cast<const std::uint32_t *>(band.constScanLine(band.height() - 1));
        lastRow_.assign(last, last + band.width());
    }

private:
    std::vector<std::uint32_t> lastRow_;
};

/// The image as a sequence of bands, top to bottom, each a QImage of the full
/// width in one of the 32-bit ARGB formats.
struct Bands {
    int width = 0;
    int height = 0;
    bool premultiplied = true;
    std::uint32_t dotsPerMeter = 2835;
    /// Calls `visit` with each band in turn until it returns false; false
    /// when a band could not be made.
    std::function<bool(const std::function<bool(const QImage &)> &visit)> forEach;
};

/// The image row by row, top to bottom: each row's pixels (in the bands'
/// format) and whether it repeats the row above.
using RowVisitor = std::function<void(const std::uint32_t *row, bool repeatsAbove)>;
using ForEachRow = std::function<bool(const RowVisitor &visit)>;

ForEachRow rowsOf(const Bands &bands)
{
    return [&bands](const RowVisitor &visit) {
        RowRepeats repeats;
        return bands.forEach([&](const QImage &band) {
            for (int y = 0; y < band.height(); ++y)
                visit(reinterpret_cast<const std::uint32_t *>(band.constScanLine(y)), repeats.repeats(band, y));
            repeats.bandDone(band);
            return true;
        });
    };
}

struct Analysis {
    std::optional<Palette> palette; ///< absent beyond 256 colours
    bool opaque = true;
};

std::optional<Analysis> analyse(const Bands &bands, bool knownOpaque)
{
    Analysis result;
    result.palette.emplace();
    result.opaque = true;
    RowRepeats repeats;
    std::uint32_t last = 0;
    bool haveLast = false;
    const bool made = bands.forEach([&](const QImage &band) {
        for (int y = 0; y < band.height(); ++y) {
            if (repeats.repeats(band, y))
                continue;
            const auto *row = reinterpret_cast<const std::uint32_t *>(band.constScanLine(y));
            if (result.palette) {
                for (int x = 0; x < band.width(); ++x) {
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
                for (int x = 0; x < band.width(); ++x)
                    all &= row[x];
                result.opaque = all == 0xff000000u;
            }
            if (!result.palette && (knownOpaque || !result.opaque))
                return false; // the layout is settled
        }
        repeats.bandDone(band);
        return true;
    });
    if (!made)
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
std::optional<QByteArray> encodePalette(const Bands &bands, const ForEachRow &forEachRow,
                                        const Palette &palette)
{
    const std::vector<std::uint32_t> &colors = palette.colors();
    const std::size_t count = colors.size();

    // Straight colours, converted by Qt itself so that they are exactly the
    // ones its own conversion gives for the whole image.
    QImage entries(static_cast<int>(count), 1,
                   bands.premultiplied ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32);
    if (entries.isNull())
        return std::nullopt;
    std::memcpy(entries.bits(), colors.data(), count * 4);
    if (bands.premultiplied)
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

    Header header{bands.width, bands.height, 8, paletteType, bands.dotsPerMeter};
    header.bitDepth = count <= 2 ? 1 : count <= 4 ? 2
                                   : count <= 16  ? 4
                                                  : 8;
    const int perByte = 8 / header.bitDepth;
    const std::size_t rowBytes = (static_cast<std::size_t>(bands.width) + perByte - 1) / perByte;
    RunLengthDeflate sink;
    std::vector<std::uint8_t> row(rowBytes), previous(rowBytes, 0), filtered(rowBytes + 1);
    const bool made = forEachRow([&](const std::uint32_t *in, bool repeatsAbove) {
        if (repeatsAbove) {
            // `previous` still holds this row.
            sink.addZeroRow(static_cast<std::uint8_t>(Filter::up), rowBytes);
            return;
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
            for (int x = 0, width = bands.width; x < width; ++x)
                out[x] = indexAt(x);
        } else {
            std::fill(row.begin(), row.end(), 0);
            for (int x = 0; x < bands.width; ++x) {
                const int shift = 8 - header.bitDepth * (x % perByte + 1);
                row[static_cast<std::size_t>(x / perByte)] |= static_cast<std::uint8_t>(indexAt(x) << shift);
            }
        }
        filterRow(Filter::up, row.data(), previous.data(), rowBytes, 1, filtered.data());
        sink.addRow(filtered.data(), filtered.size());
        row.swap(previous);
    });
    if (!made)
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
            if (filter_ == Filter::none) {
                // Nothing to filter: the pixels go straight where they belong.
                *out = static_cast<std::uint8_t>(Filter::none);
                packRow(in, width_, withAlpha_, out + 1);
                continue;
            }
            packRow(in, width_, withAlpha_, row_.data());
            filterRow(filter_, row_.data(), previous_.data(), rowBytes_, withAlpha_ ? 4 : 3, out);
            row_.swap(previous_);
        }
        return true;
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

/// RGB (alpha dropped; every pixel opaque) or RGBA. A whole image is
/// compressed at once by libdeflate; more bands are streamed through zlib at
/// its fastest level.
std::optional<QByteArray> encodeTrueColor(const Bands &bands, bool withAlpha, bool singleBand,
                                          const PngEncoding &encoding)
{
    const auto straightOf = [&](const QImage &band) {
        QImage straight = band;
        if (withAlpha && bands.premultiplied)
            straight.convertTo(QImage::Format_ARGB32);
        return straight;
    };
    std::vector<std::uint8_t> stream;
    if (singleBand) {
        // Level 5 gave the bytes of level 6 in an eighth less time; above 4
        // million pixels level 4 took a quarter less time for a twentieth more.
        const int level = encoding.level > 0                                      ? std::min(encoding.level, 12)
                          : qint64(bands.width) * bands.height <= 4 * 1024 * 1024 ? 5
                                                                                  : 4;
        QImage straight;
        const bool made = bands.forEach([&](const QImage &band) {
            straight = straightOf(band);
            return false;
        });
        if (!made || straight.isNull())
            return std::nullopt;
        const int parts = partsFor(qint64(bands.width) * bands.height);
        stream = compressImage(straight, withAlpha, encoding.trueColorFilter, level, parts);
        if (stream.empty() && parts > 1) // a part that could not be joined: at once, then
            stream = compressImage(straight, withAlpha, encoding.trueColorFilter, level, 1);
    } else {
        StreamedRows sink(1);
        TrueColorRows rows(bands.width, withAlpha, encoding.trueColorFilter);
        std::vector<std::uint8_t> filtered(static_cast<std::size_t>(bands.width) * (withAlpha ? 4 : 3) + 1);
        const bool made = bands.forEach([&](const QImage &band) {
            const QImage straight = straightOf(band);
            if (straight.isNull())
                return false;
            for (int y = 0; y < straight.height(); ++y) {
                rows.put(straight, y, y + 1, [&](std::size_t) { return filtered.data(); });
                sink.put(filtered.data(), filtered.size());
            }
            return true;
        });
        if (!made)
            return std::nullopt;
        stream = sink.finish();
    }
    const Header header{bands.width, bands.height, 8, withAlpha ? rgbaType : rgbType, bands.dotsPerMeter};
    return assemble(header, stream, [](QByteArray &) {});
}

std::optional<QByteArray> encode(const Bands &bands, bool singleBand, bool knownOpaque,
                                 const PngEncoding &encoding)
{
    const std::optional<Analysis> analysis = analyse(bands, knownOpaque);
    if (!analysis)
        return std::nullopt;
    if (analysis->palette)
        return encodePalette(bands, rowsOf(bands), *analysis->palette);
    return encodeTrueColor(bands, !analysis->opaque, singleBand, encoding);
}

/// The resolution in whole dots per metre; nothing when it is not a number
/// above 0 that the format can store.
std::optional<std::uint32_t> dotsPerMeter(const PngEncoding &encoding)
{
    const double perMetre = std::round(encoding.dotsPerInch / metresPerInch);
    if (!(perMetre >= 1 && perMetre <= double(UINT32_MAX >> 1)))
        return std::nullopt;
    return static_cast<std::uint32_t>(perMetre);
}

} // namespace

std::optional<QByteArray> pngData(const QImage &image, const PngEncoding &encoding)
{
    const std::optional<std::uint32_t> physical = dotsPerMeter(encoding);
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
    Bands bands{source.width(), source.height(), source.format() == QImage::Format_ARGB32_Premultiplied,
                *physical, [&](const std::function<bool(const QImage &)> &visit) {
                    visit(source);
                    return true;
                }};
    return encode(bands, true, false, encoding);
}

std::optional<QByteArray> pngDataOfRows(const QImage &rows, const std::vector<int> &rowOf,
                                        const PngEncoding &encoding)
{
    const std::optional<std::uint32_t> physical = dotsPerMeter(encoding);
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
    const Bands bands{rows.width(), static_cast<int>(rowOf.size()), true, *physical, {}};
    return encodePalette(
        bands,
        [&](const RowVisitor &visit) {
            for (std::size_t y = 0; y < rowOf.size(); ++y)
                visit(reinterpret_cast<const std::uint32_t *>(rows.constScanLine(rowOf[y])),
                      y > 0 && rowOf[y] == rowOf[y - 1]);
            return true;
        },
        palette);
}

std::optional<QByteArray> pngDataInBands(int width, int height, int bandRows, const ImageBand &band,
                                         bool knownOpaque, const PngEncoding &encoding)
{
    const std::optional<std::uint32_t> physical = dotsPerMeter(encoding);
    if (width < 1 || height < 1 || bandRows < 1 || !physical)
        return std::nullopt;
    Bands bands{width, height, true, *physical, [&](const std::function<bool(const QImage &)> &visit) {
                    for (int first = 0; first < height; first += bandRows) {
                        const int rows = std::min(bandRows, height - first);
                        const std::optional<QImage> image = band(first, rows);
                        if (!image || image->width() != width || image->height() != rows
                            || image->format() != QImage::Format_ARGB32_Premultiplied)
                            return false;
                        if (!visit(*image))
                            break;
                    }
                    return true;
                }};
    return encode(bands, bandRows >= height, knownOpaque, encoding);
}

} // namespace velmora
