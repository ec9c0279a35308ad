// The scan check that runs behind the preview after every pause in typing: a
// 1024-pixel rendering of a version-10 symbol read by zxing-cpp and ZBar at
// that size and far away. Baseline in the same run: rendering that bitmap,
// which the preview pays anyway. Each reader alone shows where the time goes.

#include "render/RasterRenderer.h"
#include "scan/ScanCheck.h"
#include "symbol/MatrixGenerator.h"

#include <benchmark/benchmark.h>

namespace {

using namespace velmora;

const QString &text()
{
    // 200 bytes at level M need version 10: 57 x 57 modules.
    static const QString t = QStringLiteral("https://velmora.example/b/").leftJustified(200, QLatin1Char('x'));
    return t;
}

const QRMatrix &version10()
{
    static const QRMatrix matrix = generateMatrix(text(), Correction::medium).value_or(QRMatrix{});
    return matrix;
}

QRStyle styled()
{
    QRStyle style;
    style.moduleShape = ModuleShape::rounded;
    style.eyeShape = EyeShape::circle;
    return style;
}

void BM_Render1024(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(renderImage(version10(), styled(), 1024));
}
BENCHMARK(BM_Render1024)->Unit(benchmark::kMillisecond);

void BM_ScanCheck1024(benchmark::State &state)
{
    const QImage image = *renderImage(version10(), styled(), 1024);
    const QByteArray expected = text().toUtf8();
    for (auto _ : state) {
        const std::optional<ScanCheckResult> result = scanCheck(image, version10(), styled(), expected);
        if (!result || !result->allRead())
            state.SkipWithError("the code did not read");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ScanCheck1024)->Unit(benchmark::kMillisecond);

void BM_Reader1024(benchmark::State &state)
{
    const QImage image = *renderImage(version10(), styled(), 1024);
    const ScanReader reader = allScanReaders[state.range(0)];
    state.SetLabel(displayName(reader).toStdString());
    for (auto _ : state)
        benchmark::DoNotOptimize(readQRCode(reader, image));
}
BENCHMARK(BM_Reader1024)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
