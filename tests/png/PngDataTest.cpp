// PNG encoding: the layout chosen for the pixels (palette, RGB, RGBA; bit
// depth), pixels that read back exactly as Qt's own writer gives them, and
// colours that match what the SVG writes.

#include "render/RasterFixtures.h"

#include "png/DeflateJoin_p.h"
#include "png/RunLengthDeflate_p.h"
#include "render/ExportFormat.h"
#include "png/PngData.h"
#include "render/ExportSize.h"
#include "render/RasterRenderer.h"
#include "render/SvgWriter.h"
#include "symbol/MatrixGenerator.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <libdeflate.h>
#include <zlib.h>

#include <png.h>

#include <memory>
#include <random>

namespace velmora {
namespace {

constexpr int colorTypePalette = 3, colorTypeRgb = 2, colorTypeRgba = 6;

struct Layout {
    int bitDepth = 0;
    int colorType = 0;
    bool operator==(const Layout &) const = default;
};

Layout layoutOf(const QByteArray &png)
{
    if (png.size() < 26 || !png.startsWith("\x89PNG\r\n\x1a\n") || png.mid(12, 4) != "IHDR")
        return {};
    return {static_cast<unsigned char>(png[24]), static_cast<unsigned char>(png[25])};
}

QByteArray qtWriterPng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

/// Straight ARGB32 pixels of a decoded PNG.
QImage decoded(const QByteArray &png)
{
    return QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32);
}

/// Index of the first pixel that differs, -1 when none does.
qsizetype firstDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return qsizetype(y) * a.width() + x;
    return -1;
}

TEST(PngData, EveryStyleReadsBackAsQtsWriterGivesIt)
{
    const QRMatrix matrix = test::smallSymbol();
    const QByteArray logo = test::twoToneLogo(40, 30);
    for (ModuleShape module : allModuleShapes)
        for (EyeShape eye : allEyeShapes)
            for (int variant = 0; variant < 8; ++variant) {
                QRStyle style;
                style.moduleShape = module;
                style.eyeShape = eye;
                style.gradientEnabled = variant & 1;
                style.transparentBackground = variant & 2;
                if (variant & 4)
                    style.logoData = logo;
                // Half-transparent ink puts partly transparent colours in the
                // palette, too.
                if (module == ModuleShape::dot)
                    style.foreground.alpha = 0.5;
                SCOPED_TRACE(testing::Message() << "module " << int(module) << " eye " << int(eye)
                                                << " variant " << variant);
                const std::optional<QImage> image = renderImage(matrix, style, 131);
                ASSERT_TRUE(image);
                const std::optional<QByteArray> png = encodePng(*image);
                ASSERT_TRUE(png);
                EXPECT_EQ(firstDifference(decoded(*png), decoded(qtWriterPng(*image))), -1);

                const Layout layout = layoutOf(*png);
                if (!style.gradientEnabled && !style.hasLogo()) {
                    EXPECT_EQ(layout.colorType, colorTypePalette);
                }
                if (!style.transparentBackground && style.foreground.alpha == 1) {
                    EXPECT_NE(layout.colorType, colorTypeRgba);
                }
            }
}

TEST(PngData, ExportsDrawnInBandsReadBackAsTheWholeBitmap)
{
    const QRMatrix matrix = test::smallSymbol();
    const QByteArray logo = test::twoToneLogo(40, 30);
    struct Row {
        const char *name;
        bool gradient, transparent, withLogo;
        double inkAlpha;
    };
    const Row rows[] = {
        {"plain", false, false, false, 1},
        {"gradient with logo", true, false, true, 1},
        {"transparent gradient with logo", true, true, true, 1},
        {"transparent, half-transparent ink", false, true, false, 0.5},
    };
    for (const Row &row : rows) {
        QRStyle style;
        style.moduleShape = ModuleShape::rounded;
        style.eyeShape = EyeShape::circle;
        style.gradientEnabled = row.gradient;
        style.transparentBackground = row.transparent;
        style.foreground.alpha = row.inkAlpha;
        if (row.withLogo)
            style.logoData = logo;
        const QImage whole = decoded(*encodePng(*renderImage(matrix, style, 131)));
        for (int bandRows : {1, 7, 130}) {
            SCOPED_TRACE(testing::Message() << row.name << ", bands of " << bandRows);
            const std::optional<QByteArray> png = renderPng(matrix, style, 131, {}, bandRows);
            ASSERT_TRUE(png);
            EXPECT_EQ(firstDifference(decoded(*png), whole), -1);
        }
    }
    EXPECT_FALSE(renderBand(matrix, QRStyle{}, 131, 130, 2)) << "rows past the bottom";
    EXPECT_FALSE(renderBand(matrix, QRStyle{}, 131, -1, 2));
    struct NoBands final : PngRowSource {
        int width() const override { return 10; }
        int height() const override { return 10; }
        int bandRows() const override { return 4; }
        std::optional<QImage> band(int, int) override { return std::nullopt; }
    } noBands;
    EXPECT_FALSE(encodePngInBands(noBands));
}

// Large true-colour images are compressed in parts on several threads and
// the parts joined into one stream; with every row filter, since each part's
// first row is filtered against the last row of the part above.
TEST(PngData, LargeTrueColourImagesReadBackExactly)
{
    const QRMatrix matrix = generateMatrix(QStringLiteral("https://velmora.example/parts?n=42"),
                                           Correction::high)
                                .value();
    QRStyle opaque;
    opaque.moduleShape = ModuleShape::rounded;
    opaque.gradientEnabled = true;
    QRStyle transparent = opaque;
    transparent.transparentBackground = true;
    transparent.logoData = test::twoToneLogo(60, 40);
    struct Row {
        const char *name;
        QRStyle style;
        int pixels;
        PngOptions::Filter filter;
        int colorType;
    };
    const Row rows[] = {
        {"opaque, unfiltered", opaque, 1024, PngOptions::Filter::none, colorTypeRgb},
        {"opaque, sub", opaque, 1100, PngOptions::Filter::sub, colorTypeRgb},
        {"transparent, up", transparent, 900, PngOptions::Filter::up, colorTypeRgba},
        {"transparent, average", transparent, 1031, PngOptions::Filter::average, colorTypeRgba},
        {"opaque, paeth", opaque, 1024, PngOptions::Filter::paeth, colorTypeRgb},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QImage image = *renderImage(matrix, row.style, row.pixels);
        PngOptions encoding;
        encoding.trueColorFilter = row.filter;
        const std::optional<QByteArray> png = encodePng(image, encoding);
        ASSERT_TRUE(png);
        EXPECT_EQ(layoutOf(*png).colorType, row.colorType);
        EXPECT_EQ(firstDifference(decoded(*png), decoded(qtWriterPng(image))), -1);
    }
}

// Whatever bit the last block of a part ends on, the joined stream inflates
// to the parts' bytes in order.
TEST(PngData, DeflateStreamsJoinIntoOne)
{
    std::mt19937 random(7);
    // The fastest, the default and a near-optimal level parse differently.
    const std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor *)> compressors[] = {
        {libdeflate_alloc_compressor(1), libdeflate_free_compressor},
        {libdeflate_alloc_compressor(5), libdeflate_free_compressor},
        {libdeflate_alloc_compressor(10), libdeflate_free_compressor},
    };
    int level = 0;
    const auto rawDeflate = [&](const std::vector<std::uint8_t> &data) {
        libdeflate_compressor *compressor = compressors[level % 3].get();
        std::vector<std::uint8_t> out(libdeflate_deflate_compress_bound(compressor, data.size()));
        out.resize(libdeflate_deflate_compress(compressor, data.data(), data.size(), out.data(), out.size()));
        return out;
    };
    // Runs (stored, fixed and dynamic blocks come out of these), noise (stored
    // blocks), long text-like data (several dynamic blocks).
    const auto partData = [&](int kind, std::size_t size) {
        std::vector<std::uint8_t> data(size);
        for (std::size_t i = 0; i < size; ++i)
            data[i] = kind == 0   ? std::uint8_t(i / 7 % 3)
                      : kind == 1 ? std::uint8_t(random())
                                  : std::uint8_t('a' + random() % 5 + (i / 4096) % 7);
        return data;
    };
    for (int trial = 0; trial < 60; ++trial) {
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        const int parts = 2 + trial % 3;
        level = trial / 4;
        std::vector<std::uint8_t> joined, whole;
        for (int part = 0; part < parts; ++part) {
            const std::size_t size = random() % (trial % 4 == 3 ? 400000 : 300);
            const std::vector<std::uint8_t> data = partData((trial + part) % 3, size);
            whole.insert(whole.end(), data.begin(), data.end());
            const std::vector<std::uint8_t> stream = rawDeflate(data);
            if (part + 1 < parts)
                ASSERT_TRUE(appendAsNotFinal(joined, stream.data(), stream.size()));
            else
                joined.insert(joined.end(), stream.begin(), stream.end());
        }
        z_stream z{};
        ASSERT_EQ(inflateInit2(&z, -15), Z_OK);
        std::vector<std::uint8_t> inflated(whole.size() + 16);
        z.next_in = joined.data();
        z.avail_in = static_cast<uInt>(joined.size());
        z.next_out = inflated.data();
        z.avail_out = static_cast<uInt>(inflated.size());
        EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
        EXPECT_EQ(z.avail_in, 0u) << "the whole joined stream is read";
        inflated.resize(z.total_out);
        inflateEnd(&z);
        EXPECT_TRUE(inflated == whole);
    }

    // A stream that is cut short, or followed by more, is refused untouched.
    const std::vector<std::uint8_t> stream = rawDeflate(partData(2, 5000));
    std::vector<std::uint8_t> out = {1, 2, 3};
    EXPECT_FALSE(appendAsNotFinal(out, stream.data(), stream.size() - 1));
    std::vector<std::uint8_t> longer = stream;
    longer.push_back(0);
    EXPECT_FALSE(appendAsNotFinal(out, longer.data(), longer.size()));
    EXPECT_EQ(out, (std::vector<std::uint8_t>{1, 2, 3}));
}

/// A 21 x 16 image (rows not a whole number of bytes at low bit depths)
/// with `colors` distinct colours, partly transparent ones among them when
/// asked.
QImage imageWithColors(int colors, bool transparent, QImage::Format format)
{
    QImage image(21, 16, QImage::Format_ARGB32);
    for (int i = 0; i < image.width() * image.height(); ++i) {
        const int c = i % colors;
        const int alpha = transparent && c % 3 == 0 ? 128 + c % 100 : 255;
        image.setPixel(i % image.width(), i / image.width(), qRgba(c % 256, c / 256 * 90, 200, alpha));
    }
    return image.convertToFormat(format);
}

// Flat square symbols are composed one distinct row at a time from the ink's
// coverage; every pixel must still be the one the whole bitmap has, in any
// colours, whatever fraction of a pixel the module edges fall on.
TEST(PngData, SquareSymbolsDrawnByDistinctRowsMatchTheWholeBitmap)
{
    const QRMatrix version3 = generateMatrix(QStringLiteral("https://velmora.example/rows?n=1234567"),
                                             Correction::medium)
                                  .value();
    struct Row {
        const char *name;
        QRMatrix matrix;
        int pixels, quietZone;
        bool transparent;
        RGBAColor ink;
        RGBAColor paper = {1, 1, 1, 1};
    };
    const RGBAColor black{0, 0, 0, 1};
    const RGBAColor plum{0.353, 0.161, 0.502, 1};
    const Row rows[] = {
        {"whole pixels per module", test::smallSymbol(), 290, 4, false, black},
        {"fractional edges", version3, 1024, 4, false, black},
        {"fractional edges, no quiet zone", version3, 997, 0, false, black},
        {"odd quiet zone, transparent", version3, 611, 7, true, black},
        {"half-transparent ink", version3, 333, 2, true, {0, 0, 0, 0.5}},
        {"under a pixel per module", version3, 23, 4, false, black},
        {"coloured ink on coloured paper", version3, 1000, 3, false, plum, {0.929, 0.918, 1.0, 1}},
        {"faint ink on half-transparent paper", version3, 701, 4, false, {0.8, 0.2, 0.1, 0.3}, {0.1, 0.6, 0.9, 0.5}},
        {"light ink on dark paper", version3, 517, 1, false, {0.99, 0.97, 0.2, 1}, {0.07, 0.07, 0.09, 1}},
        {"coloured ink, transparent", version3, 640, 4, true, plum},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QRStyle style;
        style.quietZone = row.quietZone;
        style.transparentBackground = row.transparent;
        style.foreground = row.ink;
        style.background = row.paper;
        const std::optional<QByteArray> png = renderPng(row.matrix, style, row.pixels);
        ASSERT_TRUE(png);
        EXPECT_EQ(layoutOf(*png).colorType, colorTypePalette);
        EXPECT_EQ(firstDifference(decoded(*png), decoded(qtWriterPng(*renderImage(row.matrix, style, row.pixels)))),
                  -1);
    }
    // Rows handed over by index: out of range, or more colours than a palette.
    EXPECT_FALSE(encodePngOfRows(QImage(4, 2, QImage::Format_ARGB32_Premultiplied), {0, 2}));
    const QImage manyColours = imageWithColors(300, false, QImage::Format_ARGB32_Premultiplied);
    std::vector<int> everyRow;
    for (int y = 0; y < manyColours.height(); ++y)
        everyRow.insert(everyRow.end(), {y, y});
    EXPECT_FALSE(encodePngOfRows(manyColours, everyRow));
}

TEST(PngData, LayoutFitsTheColoursAndPixelsSurvive)
{
    struct Row {
        int colors;
        bool transparent;
        QImage::Format format;
        Layout layout;
    };
    const Row rows[] = {
        {1, false, QImage::Format_ARGB32_Premultiplied, {1, colorTypePalette}},
        {2, true, QImage::Format_ARGB32_Premultiplied, {1, colorTypePalette}},
        {3, false, QImage::Format_ARGB32, {2, colorTypePalette}},
        {5, true, QImage::Format_ARGB32, {4, colorTypePalette}},
        {16, false, QImage::Format_RGB32, {4, colorTypePalette}},
        {17, true, QImage::Format_ARGB32_Premultiplied, {8, colorTypePalette}},
        {256, true, QImage::Format_ARGB32_Premultiplied, {8, colorTypePalette}},
        {257, false, QImage::Format_RGB32, {8, colorTypeRgb}},
        {300, false, QImage::Format_ARGB32_Premultiplied, {8, colorTypeRgb}},
        {300, true, QImage::Format_ARGB32_Premultiplied, {8, colorTypeRgba}},
        {300, true, QImage::Format_ARGB32, {8, colorTypeRgba}},
        {40, false, QImage::Format_RGB888, {8, colorTypePalette}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.colors << " colours, transparent " << row.transparent
                                        << ", format " << int(row.format));
        const QImage image = imageWithColors(row.colors, row.transparent, row.format);
        const std::optional<QByteArray> png = encodePng(image);
        ASSERT_TRUE(png);
        EXPECT_EQ(layoutOf(*png), row.layout);
        EXPECT_EQ(firstDifference(decoded(*png), decoded(qtWriterPng(image))), -1);
    }
    EXPECT_FALSE(encodePng(QImage()));
}

TEST(PngData, ColoursAreTheOnesTheSvgWrites)
{
    // Components whose 8-bit value depends on rounding versus truncation.
    // clang-format off
    const RGBAColor colors[] = {{0.07, 0.07, 0.09, 1}, {0.929, 0.918, 1.0, 1}, {0.353, 0.361, 0.902, 1},
                                {0.5, 0.9, 0.001, 1}};
    // clang-format on
    for (const RGBAColor &color : colors) {
        QRStyle style;
        style.background = color;
        style.foreground = color;
        SCOPED_TRACE(hexString(color).toStdString());
        const QImage image = decoded(*exportData(ExportFormat::png, test::smallSymbol(), style, 58));
        const QColor expected = QColor::fromString(hexString(color));
        EXPECT_EQ(image.pixel(1, 1), expected.rgba());   // quiet zone
        EXPECT_EQ(image.pixel(29, 29), expected.rgba()); // wherever the modules are
    }
}

/// The bytes a zlib stream inflates to; nothing when it is not one complete
/// stream with a matching Adler-32, or has bytes after its end.
std::optional<std::vector<std::uint8_t>> inflated(const std::vector<std::uint8_t> &stream, std::size_t expected)
{
    std::vector<std::uint8_t> out(expected + 16);
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return std::nullopt;
    z.next_in = const_cast<Bytef *>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&z, Z_FINISH);
    const bool whole = result == Z_STREAM_END && z.avail_in == 0;
    out.resize(z.total_out);
    inflateEnd(&z);
    if (!whole)
        return std::nullopt;
    return out;
}

// The run-length writer: every run length about the limits of a match (3 and
// 258 bytes, and the tails of one or two bytes after a long run), runs that
// continue across rows, rows of zeros given without their bytes, and enough
// rows to fill several blocks; each stream inflates to exactly the rows given,
// with the right check value.
TEST(PngData, RunLengthStreamsInflateToTheRowsGiven)
{
    struct Row {
        bool zeroRow; ///< given as a filter byte and a length
        std::uint8_t filter;
        std::vector<std::uint8_t> bytes; ///< after the filter byte
    };
    const auto run = [](std::size_t count, std::uint8_t byte) { return std::vector<std::uint8_t>(count, byte); };
    const auto concat = [](std::vector<std::uint8_t> a, const std::vector<std::uint8_t> &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    std::mt19937 random(11);
    std::vector<std::uint8_t> noise(3000);
    for (std::uint8_t &b : noise)
        b = static_cast<std::uint8_t>(random());
    struct Case {
        const char *name;
        std::vector<Row> rows;
        int repeat = 1; ///< the rows given this many times over
    };
    std::vector<Case> cases = {
        {"one empty row", {{false, 0, {}}}},
        {"one zero row of no length", {{true, 2, {}}}},
        {"zeros after a zero row of no length", {{true, 2, {}}, {false, 0, run(6, 0)}}},
        {"a single byte", {{false, 1, {7}}}},
        {"zero rows of lengths 1 to 4, filter none continuing the run", {{true, 0, run(1, 0)}, {true, 0, run(2, 0)}, {true, 0, run(3, 0)}, {true, 0, run(4, 0)}}},
        {"zero rows after a row ending in zero and in another byte",
         {{false, 2, {5, 0}}, {true, 2, run(7, 0)}, {false, 2, {0, 9}}, {true, 2, run(7, 0)}}},
    };
    for (std::size_t length : {2u, 3u, 4u, 257u, 258u, 259u, 260u, 261u, 262u, 516u, 517u, 1000u})
        cases.push_back({"runs about the match limits", {{false, 2, concat(run(length, 0xab), {1})}, {true, 2, run(length + 1, 0)}}});
    cases.push_back({"a run continuing from one row into the next", {{false, 9, run(300, 9)}, {false, 9, run(300, 9)}}});
    cases.push_back({"every byte value as a literal", {{false, 4, noise}}});
    // About 150,000 tokens of noise and runs: several blocks, with the last
    // rows zero rows.
    cases.push_back({"many blocks",
                     {{false, 1, noise}, {false, 2, concat(run(900, 3), noise)}, {true, 2, run(3000, 0)}},
                     50});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RunLengthDeflate writer;
        std::vector<std::uint8_t> expected;
        for (int r = 0; r < c.repeat; ++r)
            for (const Row &row : c.rows) {
                expected.push_back(row.filter);
                expected.insert(expected.end(), row.bytes.begin(), row.bytes.end());
                if (row.zeroRow) {
                    writer.addZeroRow(row.filter, row.bytes.size());
                } else {
                    const std::vector<std::uint8_t> whole = concat({row.filter}, row.bytes);
                    writer.addRow(whole.data(), whole.size());
                }
            }
        const std::optional<std::vector<std::uint8_t>> bytes = inflated(writer.finish(), expected.size());
        ASSERT_TRUE(bytes);
        EXPECT_TRUE(*bytes == expected);
    }
    // A row of no bytes adds nothing, also to the check value.
    RunLengthDeflate writer;
    const std::uint8_t first[] = {1, 2, 3}, last[] = {4, 5};
    writer.addRow(first, 3);
    writer.addRow(nullptr, 0);
    writer.addRow(last, 2);
    EXPECT_EQ(inflated(writer.finish(), 5), (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
    // Nothing added at all: an empty stream.
    EXPECT_EQ(inflated(RunLengthDeflate().finish(), 0), std::vector<std::uint8_t>());
}

/// Straight ARGB32 pixels of a PNG read by libpng, the other decoder; a null
/// image when it does not read.
QImage libpngDecoded(const QByteArray &png)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.constData(), static_cast<png_size_t>(png.size())))
        return {};
    image.format = PNG_FORMAT_BGRA; // the byte order of ARGB32 on a little-endian machine
    QImage out(static_cast<int>(image.width), static_cast<int>(image.height), QImage::Format_ARGB32);
    if (out.isNull()
        || !png_image_finish_read(&image, nullptr, out.bits(), static_cast<png_int_32>(out.bytesPerLine()), nullptr)) {
        png_image_free(&image);
        return {};
    }
    return out;
}

// Every palette size, each at the smallest bit depth that holds it, at widths
// that end a row on every bit of a byte; the smallest images; and both
// decoders agree with the pixels Qt gives the image.
TEST(PngData, EveryPaletteSizeAndTheSmallestImagesReadBackExactly)
{
    for (int colors = 1; colors <= 256; ++colors) {
        const int depth = colors <= 2 ? 1 : colors <= 4 ? 2
                                        : colors <= 16  ? 4
                                                        : 8;
        const int width = 1 + colors % 9;
        QImage image(width, (colors + width - 1) / width + 1, QImage::Format_ARGB32);
        for (int i = 0; i < image.width() * image.height(); ++i) {
            const int c = i % colors;
            image.setPixel(i % width, i / width, qRgba(c, 255 - c, c * 7 % 256, c % 5 == 1 ? 40 + c % 200 : 255));
        }
        SCOPED_TRACE(testing::Message() << colors << " colours, " << width << " wide");
        const std::optional<QByteArray> png = encodePng(image);
        ASSERT_TRUE(png);
        EXPECT_EQ(layoutOf(*png), (Layout{depth, colorTypePalette}));
        EXPECT_EQ(firstDifference(decoded(*png), image), -1);
        EXPECT_EQ(firstDifference(libpngDecoded(*png), image), -1);
    }

    struct Small {
        const char *name;
        QSize size;
        QRgb pixel;
    };
    const Small smalls[] = {
        {"one opaque pixel", {1, 1}, qRgb(10, 20, 30)},
        {"one transparent pixel", {1, 1}, qRgba(0, 0, 0, 0)},
        {"one half-transparent pixel", {1, 1}, qRgba(200, 100, 50, 128)},
        {"one row", {700, 1}, qRgba(1, 2, 3, 4)},
        {"one column", {1, 700}, qRgb(255, 255, 255)},
    };
    for (const Small &small : smalls) {
        SCOPED_TRACE(small.name);
        for (QImage::Format format : {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied}) {
            QImage image(small.size, QImage::Format_ARGB32);
            image.fill(small.pixel);
            image.setPixel(0, 0, qRgba(255, 0, 0, qAlpha(small.pixel)));
            image.convertTo(format);
            const std::optional<QByteArray> png = encodePng(image);
            ASSERT_TRUE(png);
            const QImage straight = image.convertToFormat(QImage::Format_ARGB32);
            EXPECT_EQ(firstDifference(decoded(*png), straight), -1);
            EXPECT_EQ(firstDifference(libpngDecoded(*png), straight), -1);
        }
    }
    EXPECT_FALSE(encodePng(QImage(0, 5, QImage::Format_ARGB32)));
}

/// An image handed over in bands of a given height, counting the bands
/// asked for.
class CountingBands final : public PngRowSource {
public:
    CountingBands(const QImage &image, int bandRows)
        : image_(image.convertToFormat(QImage::Format_ARGB32_Premultiplied))
        , bandRows_(bandRows)
    {
    }
    int width() const override { return image_.width(); }
    int height() const override { return image_.height(); }
    int bandRows() const override { return bandRows_; }
    std::optional<QImage> band(int firstRow, int rowCount) override
    {
        ++asked;
        return image_.copy(0, firstRow, image_.width(), rowCount);
    }
    int asked = 0;

private:
    QImage image_;
    int bandRows_;
};

// Bands of any height give the pixels of the whole image, with a palette and
// in true colour, whether a band boundary falls between repeated rows or not;
// each band is asked for at most twice.
TEST(PngData, ImagesInBandsOfAnyHeightReadBackAsTheWholeImage)
{
    QImage palette(37, 23, QImage::Format_ARGB32);
    QImage trueColour(37, 23, QImage::Format_ARGB32);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) {
            // Runs of three equal rows, so repeats cross band boundaries.
            palette.setPixel(x, y, (x + y / 3) % 3 ? qRgba(0, 0, 0, 255) : qRgba(255, 255, 255, 90));
            trueColour.setPixel(x, y, qRgba(x * 7, y * 11, (x + y / 3) * 5, 255 - y));
        }
    for (const QImage &image : {palette, trueColour}) {
        const QImage straight = image.convertToFormat(QImage::Format_ARGB32_Premultiplied).convertToFormat(QImage::Format_ARGB32);
        for (int bandRows : {1, 2, 3, 5, 22, 23, 40}) {
            SCOPED_TRACE(testing::Message() << "bands of " << bandRows);
            CountingBands source(image, bandRows);
            const std::optional<QByteArray> png = encodePngInBands(source);
            ASSERT_TRUE(png);
            EXPECT_EQ(firstDifference(decoded(*png), straight), -1);
            EXPECT_LE(source.asked, 2 * ((23 + bandRows - 1) / bandRows));
        }
    }
}

} // namespace
} // namespace velmora
