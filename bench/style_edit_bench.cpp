// One colour edit in the inspector until the preview holds the new bitmap:
// the picker's apply, the style editor's edit (dependent rows, warnings, the
// presets row matching six saved styles), the preview's 1200-pixel render of
// a version-10 symbol with gradient and logo. Target: a frame, 16 ms.
// Baseline in the same run: renderImage alone on the same symbol and style,
// the floor the edit cannot go under.

#include "BenchFixtures.h"

#include "widgets/ColorField_p.h"
#include "widgets/ColorPickerPopover_p.h"
#include "library/ItemFiles.h"
#include "library/StarterStyles.h"
#include "library/StyleStore.h"
#include "widgets/CodePreview.h"
#include "render/RasterRenderer.h"
#include "widgets/StyleEditor.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

namespace {

using namespace velmora;

const QRMatrix &version10()
{
    return bench::version10Symbol();
}

QRStyle gradientWithLogo()
{
    QRStyle style = bench::gradientStyle(ModuleShape::rounded, true);
    // Saturated, so that every step of the hue drag is a visible change.
    style.foreground = {0.85, 0.25, 0.15, 1};
    return style;
}

void BM_ColorEditToPreview(benchmark::State &state)
{
    const QRMatrix &matrix = version10();
    if (matrix.size != 57)
        return state.SkipWithError("no version-10 symbol");
    // The six starter styles, written straight into a throw-away folder.
    QTemporaryDir folder;
    for (const SavedStyle &starter : makeStarterStyles(QDateTime::currentDateTimeUtc()))
        if (writeItem(starter, folder.path()))
            return state.SkipWithError("could not write the presets");
    StyleStore presets(folder.path());

    StyleEditor editor(&presets);
    CodePreview preview;
    preview.setRenderWidth(1200);
    preview.setMatrix(matrix);
    editor.setStyle(gradientWithLogo());
    preview.setStyle(editor.style());
    QObject::connect(&editor, &StyleEditor::styleChanged, &preview, &CodePreview::setStyle);
    QCoreApplication::processEvents();

    auto *field = editor.findChild<ColorField *>(QStringLiteral("foregroundField"));
    ColorPickerModel *picker = field->openPicker()->model();
    int step = 0;
    for (auto _ : state) {
        const int rendered = preview.renderCount();
        // A hue drag across the bar, one position per edit.
        picker->setHue((step++ % 100) / 100.0 * ColorPickerModel::maxHue);
        picker->endSuppression();
        QCoreApplication::processEvents();
        if (preview.renderCount() != rendered + 1)
            return state.SkipWithError("the edit did not render once");
    }
}
BENCHMARK(BM_ColorEditToPreview)->Unit(benchmark::kMillisecond);

void BM_RenderOnly(benchmark::State &state)
{
    const QRMatrix &matrix = version10();
    QRStyle style = gradientWithLogo();
    int step = 0;
    for (auto _ : state) {
        style.foreground.red = (step++ % 100) / 100.0;
        benchmark::DoNotOptimize(renderImage(matrix, style, 1200));
    }
}
BENCHMARK(BM_RenderOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return velmora::bench::runBenchmarks<QApplication>(argc, argv);
}
