// PNG export against the plain encoder it should keep up with: libqrencode
// plus libpng writing the 1-bit palette PNG a command-line QR tool writes, in
// the same run. Byte counts are reported as the "bytes" counter, the memory a
// 16384-px export takes at its peak as "peak_mb".

#include "BenchFixtures.h"

#include "render/ExportFormat.h"
#include "png/PngData.h"
#include "render/ExportSize.h"
#include "render/RasterRenderer.h"
#include "symbol/MatrixGenerator.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImageWriter>

#include <png.h>
#include <qrencode.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace velmora;

const QString url = QStringLiteral("https://velmora.example/launch/spring-2027?ref=poster-17");

// libqrencode at M with a 4-module margin, each module an integral number of
// pixels so that the side comes closest to 1024, written by libpng as a 1-bit
// palette image with its default settings.
std::vector<unsigned char> baselinePng(const QByteArray &text, int pixels)
{
    QRcode *code = QRcode_encodeString(text.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    std::vector<unsigned char> out;
    if (!code)
        return out;
    const int margin = 4;
    const int modules = code->width + 2 * margin;
    const int scale = std::max(1, (pixels + modules / 2) / modules);
    const int side = modules * scale;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        QRcode_free(code);
        out.clear();
        return out;
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            auto *o = static_cast<std::vector<unsigned char> *>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + length);
        },
        nullptr);
    png_color palette[2] = {{255, 255, 255}, {0, 0, 0}};
    png_set_PLTE(png, info, palette, 2);
    png_set_IHDR(png, info, side, side, 1, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_pHYs(png, info, 2835, 2835, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    std::vector<unsigned char> row(static_cast<std::size_t>((side + 7) / 8));
    std::fill(row.begin(), row.end(), 0);
    for (int i = 0; i < margin * scale; ++i)
        png_write_row(png, row.data());
    for (int y = 0; y < code->width; ++y) {
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1)
                for (int k = 0; k < scale; ++k) {
                    const int px = (margin + x) * scale + k;
                    row[static_cast<std::size_t>(px / 8)] |= static_cast<unsigned char>(0x80 >> (px % 8));
                }
        for (int k = 0; k < scale; ++k)
            png_write_row(png, row.data());
    }
    std::fill(row.begin(), row.end(), 0);
    for (int i = 0; i < margin * scale; ++i)
        png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    QRcode_free(code);
    return out;
}

void BM_BaselineQrencodeLibpng1024(benchmark::State &state)
{
    const QByteArray text = url.toUtf8();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::vector<unsigned char> png = baselinePng(text, 1024);
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_BaselineQrencodeLibpng1024)->Unit(benchmark::kMillisecond);

enum Kind {
    plain,
    styled,
    styledLogo,
};

QRStyle styleOf(Kind kind)
{
    if (kind == plain)
        return QRStyle{};
    QRStyle style = bench::gradientStyle(ModuleShape::rounded, kind == styledLogo);
    if (kind == styledLogo)
        style.correction = Correction::high;
    return style;
}

const char *label(Kind kind)
{
    static const char *names[] = {"plain", "rounded+gradient", "rounded+gradient+logo at H"};
    return names[kind];
}

// The whole path a script takes: text to matrix to PNG bytes.
void BM_ExportPng(benchmark::State &state)
{
    const Kind kind = Kind(state.range(0));
    const int pixels = int(state.range(1));
    const QRStyle style = styleOf(kind);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::optional<QRMatrix> matrix = generateMatrix(url, style.correction);
        if (!matrix)
            return state.SkipWithError("no matrix");
        const std::optional<QByteArray> png = exportData(ExportFormat::png, *matrix, style, pixels);
        if (!png)
            return state.SkipWithError("no png");
        bytes = std::size_t(png->size());
    }
    state.counters["bytes"] = double(bytes);
    state.SetLabel(label(kind));
}
// Wall time, since large true-colour images are compressed on several
// threads; the CPU column counts every thread of the process.
BENCHMARK(BM_ExportPng)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Args({plain, 1024})
    ->Args({styled, 1024})
    ->Args({styledLogo, 1024})
    ->Args({plain, 4096})
    ->Args({styled, 4096})
    ->Unit(benchmark::kMillisecond);

// Encoding alone, over a bitmap rendered once: each row filter and level for
// the styled (true-colour) image at 1024 and the faster levels at 4096, and
// Qt's own PNG writer for comparison.
void BM_EncodeStyled(benchmark::State &state)
{
    const QRStyle style = styleOf(styled);
    const std::optional<QImage> image =
        renderImage(generateMatrix(url, style.correction).value_or(QRMatrix{}), style, int(state.range(2)));
    if (!image)
        return state.SkipWithError("render failed");
    PngOptions encoding;
    encoding.trueColorFilter = PngOptions::Filter(state.range(0));
    encoding.level = int(state.range(1));
    std::size_t bytes = 0;
    for (auto _ : state)
        bytes = std::size_t(encodePng(*image, encoding).value_or(QByteArray()).size());
    state.counters["bytes"] = double(bytes);
    static const char *filters[] = {"none", "sub", "up", "average", "paeth"};
    state.SetLabel(filters[state.range(0)]);
}
BENCHMARK(BM_EncodeStyled)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->ArgsProduct({{0, 1, 2, 3, 4}, {5}, {1024}})
    ->ArgsProduct({{0}, {1, 2, 3, 4, 6, 7, 9}, {1024}})
    ->ArgsProduct({{0}, {1, 2, 4, 6}, {4096}})
    ->Unit(benchmark::kMillisecond);

/// A line "Vm...: N kB" of /proc/self/status in kilobytes; 0 when missing.
long statusKilobytes(const std::string &field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    return 0;
}

// The largest export drawn in bands: its wall time and the resident memory it
// adds at its peak. The kernel's high-water mark is reset before each export
// (clear_refs 5), so earlier benchmarks in the process do not count.
void BM_ExportPngPeak16384(benchmark::State &state)
{
    const Kind kind = Kind(state.range(0));
    const QRStyle style = styleOf(kind);
    const std::optional<QRMatrix> matrix = generateMatrix(url, style.correction);
    if (!matrix)
        return state.SkipWithError("no matrix");
    long peak = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = statusKilobytes("VmRSS");
        const std::optional<QByteArray> png = exportData(ExportFormat::png, *matrix, style, 16384);
        if (!png)
            return state.SkipWithError("no png");
        peak = std::max(peak, statusKilobytes("VmHWM") - before);
        bytes = std::size_t(png->size());
    }
    state.counters["bytes"] = double(bytes);
    state.counters["peak_mb"] = double(peak) / 1024.0;
    state.SetLabel(label(kind));
}
BENCHMARK(BM_ExportPngPeak16384)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Arg(plain)
    ->Arg(styled)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_EncodeQtWriter1024(benchmark::State &state)
{
    const QRStyle style = styleOf(Kind(state.range(0)));
    const std::optional<QImage> image =
        renderImage(generateMatrix(url, style.correction).value_or(QRMatrix{}), style, 1024);
    if (!image)
        return state.SkipWithError("render failed");
    std::size_t bytes = 0;
    for (auto _ : state) {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        writer.setQuality(88);
        writer.write(*image);
        bytes = std::size_t(out.size());
    }
    state.counters["bytes"] = double(bytes);
    state.SetLabel(label(Kind(state.range(0))));
}
BENCHMARK(BM_EncodeQtWriter1024)->Arg(plain)->Arg(styled)->Unit(benchmark::kMillisecond);

// Rendering alone, the part of an export the encoder cannot change.
void BM_Render1024(benchmark::State &state)
{
    const Kind kind = Kind(state.range(0));
    const QRStyle style = styleOf(kind);
    const QRMatrix matrix = generateMatrix(url, style.correction).value_or(QRMatrix{});
    for (auto _ : state)
        benchmark::DoNotOptimize(renderImage(matrix, style, 1024));
    state.SetLabel(label(kind));
}
BENCHMARK(BM_Render1024)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Arg(plain)
    ->Arg(styled)
    ->Arg(styledLogo)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
