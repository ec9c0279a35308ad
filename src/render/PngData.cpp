#include "render/PngData.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace velmora {

namespace {

constexpr double metresPerInch = 0.0254;

enum ColorType : std::uint8_t { rgbType = 2, paletteType = 3, rgbaType = 6 };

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
    case Filter::paeth:
        for (std::size_t i = 0; i < bpp && i < length; ++i)
            out[i] = static_cast<std::uint8_t>(row[i] - previous[i]);
        for (std::size_t i = bpp; i < length; ++i)
            out[i] = static_cast<std::uint8_t>(row[i] - paeth(row[i - bpp], previous[i], previous[i - bpp]));
        return;
    }
}

/// The palette of an image with at most 256 colours and each pixel's index
/// into it, in order of first appearance. Rows that repeat the row above
/// (most rows of a symbol: every module is many pixels tall) are only marked.
struct IndexedPixels {
    std::vector<std::uint32_t> colors;
    std::unique_ptr<std::uint8_t[]> indices;
    std::vector<bool> repeatsRowAbove;
};

std::optional<IndexedPixels> indexedPixels(const QImage &image)
{
    const int width = image.width();
    const int height = image.height();
    IndexedPixels result;
    result.colors.reserve(256);
    result.indices.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(width) * height]);
    if (!result.indices)
        return std::nullopt;
    // Open addressing over 1024 table for at most 256 colours; the previous
    // pixel answers most look-ups on its own, since runs are long.
    std::array<std::int16_t, 1024> table;
    table.fill(-1);
    std::uint32_t last = 0;
    std::uint8_t lastIndex = 0;
    bool haveLast = false;
    result.repeatsRowAbove.assign(static_cast<std::size_t>(height), false);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        const auto *row = reinterpret_cast<const std::uint32_t *>(image.constScanLine(y));
        std::uint8_t *out = result.indices.get() + static_cast<std::size_t>(y) * width;
        if (y > 0 && std::memcmp(row, image.constScanLine(y - 1), rowBytes) == 0) {
            result.repeatsRowAbove[static_cast<std::size_t>(y)] = true;
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = row[x];
            if (haveLast && pixel == last) {
                *out++ = lastIndex;
                continue;
            }
            std::uint32_t slot = (pixel * 2654435761u) >> 22;
            while (table[slot] >= 0 && result.colors[static_cast<std::size_t>(table[slot])] != pixel)
                slot = (slot + 1) & 1023;
            if (table[slot] < 0) {
                if (result.colors.size() == 256)
                    return std::nullopt;
                table[slot] = static_cast<std::int16_t>(result.colors.size());
                result.colors.push_back(pixel);
            }
            last = pixel;
            lastIndex = static_cast<std::uint8_t>(table[slot]);
            haveLast = true;
            *out++ = lastIndex;
        }
    }
    return result;
}

bool allOpaque(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const std::uint32_t *>(image.constScanLine(y));
        std::uint32_t all = 0xff000000u;
        for (int x = 0; x < image.width(); ++x)
            all &= row[x];
        if (all != 0xff000000u)
            return false;
    }
    return true;
}

// Palette images, up-filtered, are mostly runs of zeros: zlib's run-length
// strategy finds those as well as a full match search at a fraction of the
// cost, and gives the smallest files of all the settings tried.
constexpr int runLengthOnly = 0;

std::size_t deflateRuns(const std::vector<std::uint8_t> &data, std::vector<std::uint8_t> &stream)
{
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK)
        return 0;
    stream.resize(deflateBound(&z, static_cast<uLong>(data.size())));
    z.next_in = const_cast<Bytef *>(data.data());
    z.next_out = stream.data();
    // zlib counts in 32 bits; feed it in pieces.
    constexpr std::size_t piece = std::size_t(1) << 30;
    std::size_t fed = 0;
    int result = Z_OK;
    while (result == Z_OK) {
        const std::size_t in = std::min(piece, data.size() - fed);
        z.avail_in = static_cast<uInt>(in);
        z.avail_out = static_cast<uInt>(std::min<std::size_t>(piece, stream.size() - z.total_out));
        fed += in;
        result = deflate(&z, fed == data.size() ? Z_FINISH : Z_NO_FLUSH);
    }
    const std::size_t size = result == Z_STREAM_END ? z.total_out : 0;
    deflateEnd(&z);
    return size;
}

/// libdeflate compresses a whole buffer at once, several times faster than
/// zlib at the same ratio, which is what true-colour images need.
std::size_t deflateWhole(const std::vector<std::uint8_t> &data, int level, std::vector<std::uint8_t> &stream)
{
    libdeflate_compressor *compressor = compressorFor(level);
    if (!compressor)
        return 0;
    const std::size_t bound = libdeflate_zlib_compress_bound(compressor, data.size());
    stream.resize(bound);
    return libdeflate_zlib_compress(compressor, data.data(), data.size(), stream.data(), bound);
}

struct Header {
    int width = 0;
    int height = 0;
    std::uint8_t bitDepth = 8;
    ColorType colorType = rgbaType;
    std::uint32_t dotsPerMeter = 2835;
};

/// Signature, IHDR, pHYs and whatever `beforeData` adds (PLTE, tRNS), then
/// the zlib stream of `filtered` in IDAT chunks, then IEND.
template<typename BeforeData>
std::optional<QByteArray> assemble(const Header &header, const std::vector<std::uint8_t> &filtered,
                                   int level, BeforeData beforeData)
{
    std::vector<std::uint8_t> stream;
    const std::size_t streamSize =
        level == runLengthOnly ? deflateRuns(filtered, stream) : deflateWhole(filtered, level, stream);
    if (streamSize == 0)
        return std::nullopt;

    QByteArray out;
    out.reserve(static_cast<qsizetype>(streamSize + 2048));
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
    for (std::size_t at = 0; at < streamSize; at += maxChunk)
        appendChunk(out, "IDAT", stream.data() + at, std::min(maxChunk, streamSize - at));
    appendChunk(out, "IEND", nullptr, 0);
    return out;
}

std::optional<QByteArray> encodePalette(const QImage &image, IndexedPixels &indexed, bool premultiplied,
                                        std::uint32_t dotsPerMeter)
{
    const int width = image.width();
    const int height = image.height();
    const std::size_t count = indexed.colors.size();

    // Straight colours, converted by Qt itself so that they are exactly the
    // ones its own conversion gives for the whole image.
    QImage entries(static_cast<int>(count), 1,
                   premultiplied ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32);
    if (entries.isNull())
        return std::nullopt;
    std::memcpy(entries.bits(), indexed.colors.data(), count * 4);
    if (premultiplied)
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

    Header header{width, height, 8, paletteType, dotsPerMeter};
    header.bitDepth = count <= 2 ? 1 : count <= 4 ? 2 : count <= 16 ? 4 : 8;
    const int perByte = 8 / header.bitDepth;
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + perByte - 1) / perByte;
    std::vector<std::uint8_t> filtered(static_cast<std::size_t>(height) * (rowBytes + 1));
    std::vector<std::uint8_t> row(rowBytes), previous(rowBytes, 0);
    const std::uint8_t *indices = indexed.indices.get();
    for (int y = 0; y < height; ++y) {
        std::uint8_t *target = filtered.data() + static_cast<std::size_t>(y) * (rowBytes + 1);
        if (indexed.repeatsRowAbove[static_cast<std::size_t>(y)]) {
            // Up-filtered, a repeated row is all zeros; `previous` still holds it.
            *target = static_cast<std::uint8_t>(Filter::up);
            continue;
        }
        const std::uint8_t *in = indices + static_cast<std::size_t>(y) * width;
        if (header.bitDepth == 8) {
            for (int x = 0; x < width; ++x)
                row[static_cast<std::size_t>(x)] = remap[in[x]];
        } else {
            std::fill(row.begin(), row.end(), 0);
            for (int x = 0; x < width; ++x) {
                const int shift = 8 - header.bitDepth * (x % perByte + 1);
                row[static_cast<std::size_t>(x / perByte)] |= static_cast<std::uint8_t>(remap[in[x]] << shift);
            }
        }
        filterRow(Filter::up, row.data(), previous.data(), rowBytes, 1, target);
        row.swap(previous);
    }
    return assemble(header, filtered, runLengthOnly, [&](QByteArray &out) {
        appendChunk(out, "PLTE", plte.data(), plte.size());
        if (!trns.empty())
            appendChunk(out, "tRNS", trns.data(), trns.size());
    });
}

/// RGB (alpha dropped; every pixel opaque) or RGBA from straight ARGB32.
std::optional<QByteArray> encodeTrueColor(const QImage &straight, bool withAlpha, Filter filter, int level,
                                          std::uint32_t dotsPerMeter)
{
    const int width = straight.width();
    const int height = straight.height();
    const std::size_t bpp = withAlpha ? 4 : 3;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * bpp;
    std::vector<std::uint8_t> filtered(static_cast<std::size_t>(height) * (rowBytes + 1));
    std::vector<std::uint8_t> row(rowBytes), previous(rowBytes, 0);
    for (int y = 0; y < height; ++y) {
        const auto *in = reinterpret_cast<const std::uint32_t *>(straight.constScanLine(y));
        std::uint8_t *o = row.data();
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = in[x];
            *o++ = static_cast<std::uint8_t>(c >> 16);
            *o++ = static_cast<std::uint8_t>(c >> 8);
            *o++ = static_cast<std::uint8_t>(c);
            if (withAlpha)
                *o++ = static_cast<std::uint8_t>(c >> 24);
        }
        filterRow(filter, row.data(), previous.data(), rowBytes, bpp,
                  filtered.data() + static_cast<std::size_t>(y) * (rowBytes + 1));
        row.swap(previous);
    }
    const Header header{width, height, 8, withAlpha ? rgbaType : rgbType, dotsPerMeter};
    return assemble(header, filtered, level, [](QByteArray &) {});
}

} // namespace

std::optional<QByteArray> pngData(const QImage &image, const PngEncoding &encoding)
{
    const double dotsPerMeter = std::round(encoding.dotsPerInch / metresPerInch);
    if (image.isNull() || !(dotsPerMeter >= 1 && dotsPerMeter <= double(UINT32_MAX >> 1)))
        return std::nullopt;
    const auto physical = static_cast<std::uint32_t>(dotsPerMeter);
    QImage source = image;
    const bool premultiplied = source.format() == QImage::Format_ARGB32_Premultiplied;
    if (!premultiplied && source.format() != QImage::Format_ARGB32 && source.format() != QImage::Format_RGB32)
        source.convertTo(source.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (source.isNull())
        return std::nullopt;
    if (source.format() == QImage::Format_RGB32) {
        // The unused byte of RGB32 is 0xff by Qt's contract; make it so.
        source.convertTo(QImage::Format_ARGB32);
    }

    if (std::optional<IndexedPixels> indexed = indexedPixels(source))
        return encodePalette(source, *indexed, premultiplied, physical);
    if (allOpaque(source))
        return encodeTrueColor(source, false, encoding.trueColorFilter, std::clamp(encoding.level, 1, 12), physical);
    if (premultiplied)
        source.convertTo(QImage::Format_ARGB32);
    if (source.isNull())
        return std::nullopt;
    return encodeTrueColor(source, true, encoding.trueColorFilter, std::clamp(encoding.level, 1, 12), physical);
}

} // namespace velmora
