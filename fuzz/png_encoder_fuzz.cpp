// The PNG encoder against the decoders: an image built from the bytes (size,
// format, how many colours, which filter, how tall the bands are) is encoded
// whole and in bands, and both files must read back through libpng and Qt as
// the pixels Qt gives the image. The hand-written deflate pieces are checked
// on their own as well: the run-length writer's stream and streams joined by
// DeflateJoin must inflate through zlib to the bytes given.

#include "FuzzSupport.h"

#include "png/DeflateJoin_p.h"
#include "png/PngData.h"
#include "png/RunLengthDeflate_p.h"

#include <QImage>

#include <libdeflate.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using namespace velmora;

/// The fuzz bytes read front to back; zeros once they run out.
class Reader {
public:
    Reader(const uint8_t *data, size_t size)
        : data_(data)
        , size_(size)
    {
    }
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    size_t left() const { return size_ - at_; }
    const uint8_t *rest() const { return data_ + at_; }

private:
    const uint8_t *data_;
    size_t size_;
    size_t at_ = 0;
};

/// Straight ARGB32 pixels as libpng reads them; a null image when it cannot.
QImage libpngDecoded(const QByteArray &png)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.constData(), static_cast<png_size_t>(png.size())))
        return {};
    image.format = PNG_FORMAT_BGRA;
    QImage out(static_cast<int>(image.width), static_cast<int>(image.height), QImage::Format_ARGB32);
    if (out.isNull()
        || !png_image_finish_read(&image, nullptr, out.bits(), static_cast<png_int_32>(out.bytesPerLine()), nullptr)) {
        png_image_free(&image);
        return {};
    }
    return out;
}

bool samePixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (!std::equal(reinterpret_cast<const QRgb *>(a.constScanLine(y)),
                        reinterpret_cast<const QRgb *>(a.constScanLine(y)) + a.width(),
                        reinterpret_cast<const QRgb *>(b.constScanLine(y))))
            return false;
    return true;
}

/// Both decoders read `png` as `expected`.
void checkReadsBackAs(const std::optional<QByteArray> &png, const QImage &expected)
{
    VELMORA_FUZZ_CHECK(png);
    VELMORA_FUZZ_CHECK(samePixels(libpngDecoded(*png), expected));
    VELMORA_FUZZ_CHECK(samePixels(QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_ARGB32), expected));
}

class Bands final : public PngRowSource {
public:
    Bands(const QImage &image, int bandRows)
        : image_(image.convertToFormat(QImage::Format_ARGB32_Premultiplied))
        , bandRows_(bandRows)
    {
    }
    int width() const override { return image_.width(); }
    int height() const override { return image_.height(); }
    int bandRows() const override { return bandRows_; }
    std::optional<QImage> band(int firstRow, int rowCount) override
    {
        return image_.copy(0, firstRow, image_.width(), rowCount);
    }

private:
    QImage image_;
    int bandRows_;
};

void checkImage(Reader &in)
{
    const int width = 1 + in.byte() % 40;
    const int height = 1 + in.byte() % 40;
    const uint8_t shape = in.byte();
    static const QImage::Format formats[] = {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied,
                                             QImage::Format_RGB32, QImage::Format_RGB888};
    const QImage::Format format = formats[shape % 4];
    // Few colours (a palette of any size up to 256 and beyond) or any.
    const int colors = 1 + in.byte() + (shape & 4 ? 200 : 0);
    const bool repeatRows = shape & 8;
    PngOptions options;
    options.trueColorFilter = PngOptions::Filter((shape >> 4) % 5);
    std::vector<QRgb> palette(static_cast<size_t>(colors));
    for (QRgb &c : palette)
        c = qRgba(in.byte(), in.byte(), in.byte(), in.byte() | (shape & 0x80 ? 0 : 0xff));
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, y > 0 && repeatRows && in.byte() % 4 ? image.pixel(x, y - 1) : palette[in.byte() % palette.size()]);
    image.convertTo(format);
    // The pixels Qt gives the image, as the encoder promises.
    const QImage expected = image.convertToFormat(QImage::Format_ARGB32);
    checkReadsBackAs(encodePng(image, options), expected);
    Bands bands(image, 1 + in.byte() % height);
    const QImage premultiplied =
        image.convertToFormat(QImage::Format_ARGB32_Premultiplied).convertToFormat(QImage::Format_ARGB32);
    checkReadsBackAs(encodePngInBands(bands, options), premultiplied);
}

/// The bytes a zlib (`windowBits` 15) or raw (-15) stream inflates to;
/// nothing when it is not one complete stream with nothing after it.
std::optional<std::vector<uint8_t>> inflated(const std::vector<uint8_t> &stream, size_t expected, int windowBits)
{
    std::vector<uint8_t> out(expected + 16);
    z_stream z{};
    if (inflateInit2(&z, windowBits) != Z_OK)
        return std::nullopt;
    z.next_in = const_cast<Bytef *>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const bool whole = inflate(&z, Z_FINISH) == Z_STREAM_END && z.avail_in == 0;
    out.resize(z.total_out);
    inflateEnd(&z);
    if (!whole)
        return std::nullopt;
    return out;
}

void checkRunLength(Reader &in)
{
    RunLengthDeflate writer;
    std::vector<uint8_t> expected;
    for (int rows = in.byte() % 16; rows > 0; --rows) {
        const uint8_t kind = in.byte();
        const size_t length = size_t(in.byte()) * (kind & 1 ? 5 : 1);
        if (kind & 2) {
            writer.addZeroRow(kind >> 5, length);
            expected.push_back(kind >> 5);
            expected.insert(expected.end(), length, 0);
            continue;
        }
        // Runs of bytes, so that matches of every length come up.
        std::vector<uint8_t> row;
        while (row.size() < length)
            row.insert(row.end(), std::min<size_t>(1 + in.byte() % 64, length - row.size()), in.byte() % 4);
        writer.addRow(row.data(), row.size());
        expected.insert(expected.end(), row.begin(), row.end());
    }
    const std::optional<std::vector<uint8_t>> bytes = inflated(writer.finish(), expected.size(), 15);
    VELMORA_FUZZ_CHECK(bytes && *bytes == expected);
}

void checkJoin(Reader &in)
{
    const int level = 1 + in.byte() % 12;
    libdeflate_compressor *compressor = libdeflate_alloc_compressor(level);
    VELMORA_FUZZ_CHECK(compressor);
    std::vector<uint8_t> joined, whole;
    const int parts = 1 + in.byte() % 4;
    for (int part = 0; part < parts; ++part) {
        // The length byte is taken before what is left is counted: as two
        // arguments of one call their order would be unspecified.
        const size_t wanted = size_t(in.byte()) * 16;
        const size_t size = std::min<size_t>(in.left(), wanted);
        const std::vector<uint8_t> data(in.rest(), in.rest() + size);
        for (size_t i = 0; i < size; ++i)
            in.byte();
        whole.insert(whole.end(), data.begin(), data.end());
        std::vector<uint8_t> stream(libdeflate_deflate_compress_bound(compressor, size));
        stream.resize(libdeflate_deflate_compress(compressor, data.data(), size, stream.data(), stream.size()));
        if (part + 1 < parts)
            VELMORA_FUZZ_CHECK(appendAsNotFinal(joined, stream.data(), stream.size()));
        else
            joined.insert(joined.end(), stream.begin(), stream.end());
    }
    libdeflate_free_compressor(compressor);
    const std::optional<std::vector<uint8_t>> bytes = inflated(joined, whole.size(), -15);
    VELMORA_FUZZ_CHECK(bytes && *bytes == whole);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    velmora::fuzz::ensureApplication();
    Reader in(data, size);
    switch (in.byte() % 3) {
    case 0:
        checkImage(in);
        break;
    case 1:
        checkRunLength(in);
        break;
    default:
        checkJoin(in);
        break;
    }
    return 0;
}
