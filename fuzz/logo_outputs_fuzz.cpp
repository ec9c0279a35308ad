// Any bytes as a style's logo, drawn as PNG, SVG and PDF and judged by the
// style checks: every output is made whether or not the logo decodes.

#include "FuzzSupport.h"

#include "render/ExportFormat.h"
#include "render/ExportSize.h"
#include "scan/StyleChecks.h"
#include "symbol/MatrixGenerator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    velmora::fuzz::ensureApplication();
    static const auto matrix = velmora::generateMatrix(QStringLiteral("https://fuzz.example/logo"),
                                                       velmora::Correction::high);
    VELMORA_FUZZ_CHECK(matrix);
    velmora::QRStyle style;
    style.correction = velmora::Correction::high;
    style.logoData = velmora::fuzz::bytesOf(data, size);
    (void)velmora::styleWarnings(style);
    for (const auto format : {velmora::ExportFormat::png, velmora::ExportFormat::svg, velmora::ExportFormat::pdf}) {
        const auto bytes = velmora::exportData(format, *matrix, style, 96);
        VELMORA_FUZZ_CHECK(bytes && !bytes->isEmpty());
    }
    return 0;
}
