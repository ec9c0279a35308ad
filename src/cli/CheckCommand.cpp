// velmora-cli check, and the read-back behind export --verify: the
// scan-safety warnings of the style a code would be drawn in, and whether
// zxing-cpp and ZBar read what is drawn. Built into the module that links the
// decoders, with batch and an export that can verify.
//
//   check INPUT [--style FILE] [--size N|Nmm|Nin] [--dpi D]
//
// The style is the one from --style FILE (a saved style or a saved code),
// else the saved code's own, else the default style.

#include "base/ModuleStamp.h"
#include "cli/CliCommand.h"
#include "cli/CliText.h"
#include "cli/ExportCommand.h"
#include "cli/CliExportOptions.h"
#include "cli/CliOutput.h"
#include "library/SavedCode.h"
#include "library/SavedStyle.h"
#include "render/ExportFormat.h"
#include "scan/LogoCheck.h"
#include "render/RasterRenderer.h"
#include "scan/ScanCheck.h"
#include "scan/StyleChecks.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

/// The side in pixels of the bitmap the scan check reads for a size: the
/// PNG's own side, which for SVG and PDF is the size in points at 72 dpi
/// unless a resolution is given.
int scanPixels(const ExportSize &size)
{
    return int(std::clamp(std::round(size.pixels()), 1.0, double(maxRenderPixels)));
}

/// The scan check of what an export at `size` draws: the PNG's own pixels
/// when `png` is given, else a bitmap rendering of that size.
std::optional<ScanCheckResult> checkScan(const QRMatrix &matrix, const QRStyle &style,
                                         const QString &text, const ExportSize &size,
                                         const std::optional<QByteArray> &png = std::nullopt)
{
    if (png) {
        const QImage image = QImage::fromData(*png, "PNG");
        if (!image.isNull())
            return scanCheck(image, matrix, style, text.toUtf8());
    }
    return scanCheck(matrix, style, text.toUtf8(), scanPixels(size));
}

/// A scan check that gave no verdict: the readers are missing, or else
/// `otherwise` (the code could not be drawn).
CliFailure cannotCheck(const QString &otherwise)
{
    const QString problem = scanReadersProblem();
    return CliFailure{CliExit::cannotWrite,
                      problem.isEmpty() ? otherwise : CliText::tr("cannot load the QR readers: %1").arg(problem)};
}

/// export --verify: the export's own pixels for a PNG, else a bitmap
/// rendering of its size, read by every reader.
std::optional<CliFailure> verifyExport(const QRMatrix &matrix, const QRStyle &style, const QString &text,
                                       ExportFormat format, const ExportSize &size, const QByteArray &bytes)
{
    const std::optional<ScanCheckResult> scan = checkScan(
        matrix, style, text, size, format == ExportFormat::png ? std::optional<QByteArray>(bytes) : std::nullopt);
    if (!scan)
        return cannotCheck(CliText::tr("could not draw the code at size %1 to check it").arg(exportSizeLabel(format, size)));
    if (scan->allRead())
        return std::nullopt;
    QStringList failures;
    for (const ReaderScan &reader : scan->readers)
        if (!reader.reads())
            failures << readerLine(reader, *scan);
    return CliFailure{CliExit::doesNotScan, CliText::tr("the code does not scan, so nothing was written: %1 (%2)")
                                                .arg(scanVerdict(*scan, matrix, style), failures.join(QStringLiteral("; ")))};
}

std::optional<CliFailure> checkUsage(const QCommandLineParser &parser, ExportSize *size = nullptr)
{
    CliFailure failure;
    const std::optional<ExportSize> parsed = exportSizeFromOptions(parser, std::nullopt, &failure);
    if (!parsed)
        return failure;
    if (size)
        *size = *parsed;
    return std::nullopt;
}

std::optional<CliFailure> runCheck(const CliInvocation &invocation)
{
    if (auto failure = unexpectedArguments(invocation.arguments))
        return failure;
    ExportSize size;
    if (auto failure = checkUsage(*invocation.parser, &size))
        return failure;
    CliFailure failure;
    const std::optional<StyledSymbol> symbol = styledSymbolForCli(invocation, &failure);
    if (!symbol)
        return failure;
    const auto &[style, text, matrix] = *symbol;

    QByteArray lines;
    // The plate's checks judge the code as drawn: a refused logo is left out.
    const QRStyle drawn = styleAsDrawn(style);
    for (const StyleWarning &warning : styleWarnings(drawn, matrix))
        lines += warning.message.toUtf8() + '\n';
    if (const std::optional<StyleWarning> warning = logoUnreadable(style))
        lines += warning->message.toUtf8() + '\n';
    if (const std::optional<LogoBudgetUse> use = logoBudgetUse(drawn, matrix)) {
        QString line = CliText::tr("logo: %1 of %2 correctable codewords in the worst block")
                           .arg(use->worstBlockCodewords)
                           .arg(use->correctableCodewords);
        if (use->functionModulesCovered > 0)
            line += QCoreApplication::translate(
                "VelmoraCli",
                ", and %n module(s) of the finder, timing or alignment patterns or the format or "
                "version information under it",
                nullptr, use->functionModulesCovered);
        lines += line.toUtf8() + '\n';
    }
    const std::optional<ScanCheckResult> scan = checkScan(matrix, style, text, size);
    if (!scan)
        return cannotCheck(CliText::tr("could not draw the code at %1 pixels to check it").arg(scanPixels(size)));
    for (const ReaderScan &reader : scan->readers)
        lines += readerLine(reader, *scan).toUtf8() + '\n';
    if (auto failure = writeStandardOutput(lines))
        return failure;
    if (scan->allRead())
        return std::nullopt;
    // A script must not take a code no reader reads for a good one.
    return CliFailure{CliExit::doesNotScan, scanVerdict(*scan, matrix, style)};
}

} // namespace

CliCommand checkCommand()
{
    CliCommand command;
    command.name = QStringLiteral("check");
    command.synopsis = QStringLiteral("INPUT [--style FILE] [--size N|Nmm|Nin] [--dpi D]");
    command.description = CliText::tr("each scan-safety warning that fires, the logo's use of the error "
                                      "correction, and one line per reader; exit status 5 when a reader "
                                      "does not read the code");
    command.readsInput = true;
    command.options = {styleFileOption(), exportSizeOption(), dotsPerInchOption()};
    command.checkUsage = [](const QCommandLineParser &parser) { return checkUsage(parser); };
    command.run = runCheck;
    return command;
}

CliCommand batchCommand();

} // namespace velmora

// The entry point of velmora-cli's reading module: every command that draws,
// with the decoders linked in.
extern "C" __attribute__((visibility("default"))) void
velmoraDrawCommands(std::vector<velmora::CliCommand> *commands)
{
    *commands = {velmora::exportCommand(velmora::verifyExport), velmora::batchCommand(),
                 velmora::checkCommand()};
}

VELMORA_MODULE_STAMP(velmora::DrawCommandsEntry, velmoraDrawCommands)
