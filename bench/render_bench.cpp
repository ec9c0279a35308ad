// Rendering cost: a 1200-pixel bitmap of a version-10 symbol in each module
// shape (gradient and logo on), the same symbol as a PDF page, PNG encoding
// at export sizes, and the floor every bitmap pays: filling 1200 x 1200
// pixels once with one colour.

#include "BenchFixtures.h"

#include "render/ExportFormat.h"
#include "render/ExportSize.h"
#include "render/PdfWriter.h"
#include "png/PngData.h"
#include "render/RasterRenderer.h"

#include <benchmark/benchmark.h>

#include <QImage>

namespace {

using namespace velmora;

const QRMatrix &version10()
{
    return bench::version10Symbol();
}

QRStyle styleFor(int shape)
{
    return bench::gradientStyle(allModuleShapes[static_cast<std::size_t>(shape)], true);
}

void setShapeLabel(benchmark::State &state)
{
    static const char *names[] = {"square", "rounded", "dot", "diamond"};
    state.SetLabel(names[state.range(0)]);
}

void BM_RenderImage1200(benchmark::State &state)
{
    if (version10().size != 57)
        return state.SkipWithError("no version-10 symbol");
    const QRStyle style = styleFor(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(renderImage(version10(), style, 1200));
    setShapeLabel(state);
}
BENCHMARK(BM_RenderImage1200)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_PdfData(benchmark::State &state)
{
    if (version10().size != 57)
        return state.SkipWithError("no version-10 symbol");
    const QRStyle style = styleFor(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(pdfData(version10(), style, 1200));
    setShapeLabel(state);
}
BENCHMARK(BM_PdfData)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Encoding only: the bitmap is rendered once beforehand.
void BM_PngData(benchmark::State &state)
{
    const std::optional<QImage> image = renderImage(version10(), styleFor(1), int(state.range(0)));
    if (!image)
        return state.SkipWithError("render failed");
    for (auto _ : state)
        benchmark::DoNotOptimize(encodePng(*image));
}
BENCHMARK(BM_PngData)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

// The whole PNG export at the largest offered size: render plus encode.
void BM_ExportPng4096(benchmark::State &state)
{
    const QRStyle style = styleFor(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(exportData(ExportFormat::png, version10(), style, 4096));
}
BENCHMARK(BM_ExportPng4096)->Unit(benchmark::kMillisecond);

// The floor: allocate a 1200-pixel bitmap and fill it once with one colour.
void BM_FillFloor1200(benchmark::State &state)
{
    for (auto _ : state) {
        QImage image(1200, 1200, QImage::Format_ARGB32_Premultiplied);
        image.fill(qRgba(18, 18, 23, 255));
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_FillFloor1200)->Unit(benchmark::kMillisecond);

} // namespace
