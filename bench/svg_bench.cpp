// svgString for a version-10 symbol (57 x 57 modules) in each module shape,
// with a gradient and a logo: the heaviest document the export bar writes.

#include "render/SvgWriter.h"
#include "symbol/MatrixGenerator.h"

#include <QBuffer>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {

using namespace velmora;

QByteArray logoPng()
{
    QImage image(256, 256, QImage::Format_ARGB32);
    image.fill(QColor(40, 90, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

void svgVersion10(benchmark::State &state)
{
    // 200 bytes at level M need version 10.
    const auto matrix = generateMatrix(QString(200, QLatin1Char('v')), Correction::medium);
    if (!matrix || matrix->size != 57) {
        state.SkipWithError("expected a 57 x 57 matrix");
        return;
    }
    QRStyle style;
    style.moduleShape = allModuleShapes[static_cast<std::size_t>(state.range(0))];
    style.eyeShape = EyeShape::rounded;
    style.gradientEnabled = true;
    style.logoData = logoPng();
    state.SetLabel(storedValue(style.moduleShape).toStdString());
    for (auto _ : state)
        benchmark::DoNotOptimize(svgString(*matrix, style, 1024));
}

} // namespace

BENCHMARK(svgVersion10)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
