// Any bytes as a style JSON object, drawn as PNG, SVG and PDF: no output
// crashes or reads out of bounds, and the SVG never carries a number that is
// not one.

#include "FuzzSupport.h"

#include "render/ExportFormat.h"
#include "render/ExportSize.h"
#include "style/StyleJson.h"
#include "symbol/MatrixGenerator.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    velmora::fuzz::ensureApplication();
    const QJsonDocument document = QJsonDocument::fromJson(velmora::fuzz::bytesOf(data, size));
    if (!document.isObject())
        return 0;
    const auto style = velmora::styleFromJson(document.object());
    if (!style)
        return 0;
    static const auto matrix = velmora::generateMatrix(QStringLiteral("https://fuzz.example/style"),
                                                       velmora::Correction::medium);
    VELMORA_FUZZ_CHECK(matrix);
    for (const auto format : {velmora::ExportFormat::png, velmora::ExportFormat::svg, velmora::ExportFormat::pdf}) {
        const auto bytes = velmora::exportData(format, *matrix, *style, 96);
        VELMORA_FUZZ_CHECK(bytes && !bytes->isEmpty());
        if (format == velmora::ExportFormat::svg)
            VELMORA_FUZZ_CHECK(!bytes->contains("nan") && !bytes->contains("inf"));
    }
    return 0;
}
