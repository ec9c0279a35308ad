// One keystroke's work in the editor: the payload's encoded text, its matrix
// and the 1200-pixel preview bitmap. Targets: a 100-character link under
// 16 ms (one frame), a 2,000-character text under 50 ms.

#include "content/PayloadEncoding.h"
#include "render/RasterRenderer.h"
#include "symbol/MatrixGenerator.h"

#include <benchmark/benchmark.h>

namespace {

using namespace velmora;

// Pixel side of the preview image rendered on each iteration.
constexpr int previewPixels = 1200;

QRPayload link100()
{
    QRPayload payload;
    payload.kind = PayloadKind::link;
    // Typed without a scheme: the encoding adds "https://" to make 100 characters.
    payload.link.url = QStringLiteral("menu.velmora.example/tables/12/order?")
                           .leftJustified(92, QLatin1Char('q'));
    return payload;
}

QRPayload text2000()
{
    QRPayload payload;
    payload.kind = PayloadKind::text;
    // Forty-five copies of the 45-character sentence give 2,025 characters, and left(2000) cuts
    // them to exactly 2,000.
    payload.text.body = QStringLiteral("The quick brown fox jumps over the lazy dog. ")
                            .repeated(45)
                            .left(2000);
    return payload;
}

QRStyle styled()
{
    QRStyle style;
    style.moduleShape = ModuleShape::dot;
    style.eyeShape = EyeShape::leaf;
    style.gradientEnabled = true;
    return style;
}

void keystroke(benchmark::State &state, const QRPayload &payload, const QRStyle &style)
{
    // Measured once, outside the timed loop, and reported as the characters counter, so the
    // counter shows the encoded length rather than the typed one.
    const qsizetype length = encodedText(payload).size();
    for (auto _ : state) {
        // Each iteration repeats the whole keystroke chain: encode the text, build the matrix at
        // the style's correction level, and render the preview. Nothing is carried over between
        // iterations here.
        const QString text = encodedText(payload);
        const std::optional<QRMatrix> matrix = generateMatrix(text, style.correction);
        // A missing matrix ends the benchmark with an error, so no partial chain is ever timed.
        if (!matrix) {
            state.SkipWithError("no matrix");
            return;
        }
        std::optional<QImage> image = renderImage(*matrix, style, previewPixels);
        benchmark::DoNotOptimize(image);
    }
    state.counters["characters"] = static_cast<double>(length);
}

// Each payload runs twice: once with the default style and once with styled(), which uses dot
// modules, leaf eyes and a gradient.
void BM_Keystroke_Link100(benchmark::State &state) { keystroke(state, link100(), QRStyle{}); }
void BM_Keystroke_Link100_Styled(benchmark::State &state) { keystroke(state, link100(), styled()); }
void BM_Keystroke_Text2000(benchmark::State &state) { keystroke(state, text2000(), QRStyle{}); }
void BM_Keystroke_Text2000_Styled(benchmark::State &state) { keystroke(state, text2000(), styled()); }

BENCHMARK(BM_Keystroke_Link100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keystroke_Link100_Styled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keystroke_Text2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keystroke_Text2000_Styled)->Unit(benchmark::kMillisecond);

} // namespace
