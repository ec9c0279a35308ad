// velmora-cli export and check: the styled symbol as a PNG, SVG or PDF file,
// and the scan-safety warnings of the style it would be drawn in.
//
//   export INPUT --format png|svg|pdf [--size N|Nmm|Nin] [--dpi D] [--style FILE] --output OUT [--verify]
//   check INPUT [--style FILE] [--size N|Nmm|Nin] [--dpi D]
//
// The style is the one from --style FILE (a saved style or a saved code),
// else the saved code's own, else the default style.

#include "cli/CliCommand.h"
#include "cli/CliEncoding.h"
#include "cli/CliExportOptions.h"
#include "cli/CliOutput.h"
#include "library/SavedCode.h"
#include "library/SavedStyle.h"
#include "render/ExportFormat.h"
#include "render/LogoCheck.h"
#include "render/RasterRenderer.h"
#include "render/ScanCheck.h"
#include "render/StyleChecks.h"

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

// This file's messages, in the "VelmoraCli" translation context.
struct CliText {
    Q_DECLARE_TR_FUNCTIONS(VelmoraCli)
};

// Option names shared by the option declarations in exportCommand and the lookups in exportUsage
// and runExport, so renaming an option needs only this change.
const QString formatOption = QStringLiteral("format");
const QString outputOption = QStringLiteral("output");
const QString verifyOption = QStringLiteral("verify");

/// --style FILE when given, else the input's own style, else the default.
std::optional<QRStyle> chosenStyle(const CliInvocation &invocation, CliFailure *failure)
{
    // value_or supplies a default-constructed style when the input carries none, which is the
    // fallback styleOrFile gets when --style is absent.
    return styleOrFile(*invocation.parser, invocation.input->style.value_or(QRStyle{}), failure);
}

QString formatList()
{
    // Joins the stored names of allExportFormats with '|' in that array's order, for the usage
    // messages.
    QStringList names;
    for (ExportFormat format : allExportFormats)
        names << storedValue(format);
    return names.join(u'|');
}

/// The export options as given on the command line.
struct ExportOptions {
    // png is only the initial value; runExport reads the struct only after exportUsage has filled
    // it.
    ExportFormat format = ExportFormat::png;
    ExportSize size;
    QString output;
};

/// Nothing when --format, --size and --output are usable (then `options`,
/// when given, receives them), else the bad-usage failure naming the option.
std::optional<CliFailure> exportUsage(const QCommandLineParser &parser, ExportOptions *options = nullptr)
{
    // Checks run in the order format, size, output, so a command line with several problems
    // reports only the first.
    if (!parser.isSet(formatOption))
        return CliFailure{CliExit::badUsage, CliText::tr("export needs --format %1").arg(formatList())};
    const QString formatName = parser.value(formatOption);
    // The name is lowercased before lookup so --format PNG is accepted, while the error message
    // quotes the name as typed.
    const std::optional<ExportFormat> format = fromStoredValue<ExportFormat>(formatName.toLower());
    if (!format)
        return CliFailure{CliExit::badUsage,
                          CliText::tr("--format takes %1, not \"%2\"").arg(formatList(), formatName)};

    CliFailure failure;
    // The size is parsed against the chosen format, because each format has its own unit (the help
    // notes list the unit per format).
    const std::optional<ExportSize> size = exportSizeFromOptions(parser, *format, &failure);
    if (!size)
        return failure;

    if (!parser.isSet(outputOption))
        return CliFailure{CliExit::badUsage, CliText::tr("export needs --output FILE, or - for standard output")};
    const QString output = parser.value(outputOption);
    // An empty --output value gets its own message, distinct from a missing option; '-' is the one
    // name that means standard output.
    if (output.isEmpty())
        return CliFailure{CliExit::badUsage, CliText::tr("--output needs a file name, or - for standard output")};
    if (options)
        *options = {*format, *size, output};
    return std::nullopt;
}

/// The side in pixels of the bitmap the scan check reads for a size: the
/// PNG's own side, which for SVG and PDF is the size in points at 72 dpi
/// unless a resolution is given.
int scanPixels(const ExportSize &size)
{
    // Rounds the size in pixels and clamps it to [1, maxRenderPixels], e.g. 300.4 gives 300, 0.2
    // gives 1, and anything past the limit gives maxRenderPixels.
    return int(std::clamp(std::round(size.pixels()), 1.0, double(maxRenderPixels)));
}

/// The scan check of what an export at `size` draws: the PNG's own pixels
/// when `png` is given, else a bitmap rendering of that size.
std::optional<ScanCheckResult> checkScan(const QRMatrix &matrix, const QRStyle &style,
                                         const QString &text, const ExportSize &size,
                                         const std::optional<QByteArray> &png = std::nullopt)
{
    // For PNG the check decodes the exported bytes themselves, so the verified pixels are exactly
    // the ones that would be written; bytes that do not decode fall back to a fresh rendering.
    if (png) {
        const QImage image = QImage::fromData(*png, "PNG");
        if (!image.isNull())
            return scanCheck(image, matrix, style, text.toUtf8());
    }
    return scanCheck(matrix, style, text.toUtf8(), scanPixels(size));
}

std::optional<CliFailure> runExport(const CliInvocation &invocation)
{
    // Positional arguments beyond the input are rejected before any option is examined.
    if (auto failure = unexpectedArguments(invocation.arguments))
        return failure;
    ExportOptions options;
    // exportUsage is also the command's usage check; here it is run again to fill options.
    if (auto failure = exportUsage(*invocation.parser, &options))
        return failure;
    const ExportFormat format = options.format;
    const ExportSize &size = options.size;
    const QString &output = options.output;

    // One failure object is shared by the three steps below; the first step that returns nothing
    // ends the command with what it put there.
    CliFailure failure;
    const std::optional<QRStyle> style = chosenStyle(invocation, &failure);
    if (!style)
        return failure;
    const std::optional<QString> text = encodedTextForCli(invocation.input->payload, &failure);
    if (!text)
        return failure;
    // The matrix depends on the style's error-correction level, so the style is resolved before
    // encoding.
    const std::optional<QRMatrix> matrix = matrixForCli(*text, style->correction, &failure);
    if (!matrix)
        return failure;

    // The whole file is built in memory first, which lets --verify refuse before anything is
    // written.
    const std::optional<QByteArray> bytes = exportData(format, *matrix, *style, size);
    if (!bytes)
        return CliFailure{CliExit::cannotWrite,
                          CliText::tr("could not make the %1 at size %2").arg(title(format), exportSizeLabel(format, size))};
    // With --verify, if any reader fails, the command returns doesNotScan and never touches the
    // output; the message has one line per failing reader, joined by "; ".
    if (invocation.parser->isSet(verifyOption)) {
        const std::optional<ScanCheckResult> scan = checkScan(
            *matrix, *style, *text, size, format == ExportFormat::png ? bytes : std::nullopt);
        if (!scan)
            return CliFailure{CliExit::cannotWrite,
                              CliText::tr("could not draw the code at size %1 to check it").arg(exportSizeLabel(format, size))};
        if (!scan->allRead()) {
            QStringList failures;
            for (const ReaderScan &reader : scan->readers)
                if (!reader.reads())
                    failures << readerLine(reader, *scan);
            return CliFailure{CliExit::doesNotScan,
                              CliText::tr("the code does not scan, so nothing was written: %1").arg(failures.join(QStringLiteral("; ")))};
        }
    }
    // "-" sends the bytes to standard output instead of a file.
    if (output == QLatin1String("-"))
        return writeStandardOutput(*bytes);
    QString why;
    // exportDocument prepares the bytes for the format, and writeToFile puts the reason for a
    // failure into why.
    if (!exportDocument(format, *bytes).writeToFile(output, &why))
        return CliFailure{CliExit::cannotWrite, CliText::tr("could not write %1: %2").arg(output, why)};
    return std::nullopt;
}

std::optional<CliFailure> checkUsage(const QCommandLineParser &parser, ExportSize *size = nullptr)
{
    CliFailure failure;
    // check reads --size as if for PNG, so the size becomes the pixel side of the bitmap that the
    // scan check draws.
    const std::optional<ExportSize> parsed = exportSizeFromOptions(parser, ExportFormat::png, &failure);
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
    const std::optional<QRStyle> style = chosenStyle(invocation, &failure);
    if (!style)
        return failure;
    const std::optional<QString> text = encodedTextForCli(invocation.input->payload, &failure);
    if (!text)
        return failure;
    const std::optional<QRMatrix> matrix = matrixForCli(*text, style->correction, &failure);
    if (!matrix)
        return failure;

    // The report is collected in one buffer and written once at the end, so a failure to draw the
    // scan bitmap leaves standard output empty.
    QByteArray lines;
    // Line order: style warnings, logo readability, logo budget, then one line per reader.
    for (const StyleWarning &warning : styleWarnings(*style, *matrix))
        lines += warning.message.toUtf8() + '\n';
    if (const std::optional<StyleWarning> warning = logoUnreadable(*style))
        lines += warning->message.toUtf8() + '\n';
    // The budget line appears only when logoBudgetUse yields a value.
    if (const std::optional<LogoBudgetUse> use = logoBudgetUse(*style, *matrix)) {
        QString line = CliText::tr("logo: %1 of %2 correctable codewords in the worst block")
                           .arg(use->worstBlockCodewords)
                           .arg(use->correctableCodewords);
        // translate with a count picks the plural form for %n; the suffix is added only when at
        // least one function module lies under the logo.
        if (use->functionModulesCovered > 0)
            line += QCoreApplication::translate(
                "VelmoraCli",
                ", and %n module(s) of the finder, timing or alignment patterns or the format or "
                "version information under it",
                nullptr, use->functionModulesCovered);
        lines += line.toUtf8() + '\n';
    }
    // No PNG bytes exist here, so the check always renders at scanPixels(size).
    const std::optional<ScanCheckResult> scan = checkScan(*matrix, *style, *text, size);
    if (!scan)
        return CliFailure{CliExit::cannotWrite,
                          CliText::tr("could not draw the code at %1 pixels to check it").arg(scanPixels(size))};
    for (const ReaderScan &reader : scan->readers)
        lines += readerLine(reader, *scan).toUtf8() + '\n';
    // The report is written even when readers fail; the command's result is whatever
    // writeStandardOutput returns, not doesNotScan.
    return writeStandardOutput(lines);
}

} // namespace

CliCommand exportCommand()
{
    // Builds the export command from its options, help notes that list each format with its size
    // unit, a usage check and runExport as the action.
    CliCommand command;
    command.name = QStringLiteral("export");
    command.synopsis = QStringLiteral("INPUT --format png|svg|pdf [--size N|Nmm|Nin] [--dpi D] [--style FILE] --output OUT [--verify]");
    command.description = CliText::tr("the styled code as a file; OUT may be - for standard output");
    command.readsInput = true;
    command.options = {
        QCommandLineOption(formatOption, CliText::tr("Export format: png, svg or pdf."), QStringLiteral("png|svg|pdf")),
        exportSizeOption(),
        dotsPerInchOption(),
        styleFileOption(),
        QCommandLineOption(outputOption, CliText::tr("Where export writes the file; - for standard output."),
                           QStringLiteral("OUT")),
        QCommandLineOption(verifyOption,
                           CliText::tr("Write the file only when zxing-cpp and ZBar both read the code at "
                                       "the export size and far away; otherwise exit with status 5.")),
    };
    QString notes = CliText::tr("Export formats:");
    for (ExportFormat format : allExportFormats)
        notes += QStringLiteral("\n  %1  %2 (size in %3)").arg(storedValue(format), description(format), unitLabel(format));
    command.helpNotes = notes;
    // The usage check passes no options pointer, so it only validates; runExport parses the
    // options again.
    command.checkUsage = [](const QCommandLineParser &parser) { return exportUsage(parser); };
    command.run = runExport;
    return command;
}

CliCommand checkCommand()
{
    // Builds the check command; it takes the same style, size and dpi options as export, and its
    // usage check validates only the size.
    CliCommand command;
    command.name = QStringLiteral("check");
    command.synopsis = QStringLiteral("INPUT [--style FILE] [--size N|Nmm|Nin] [--dpi D]");
    command.description = CliText::tr("each scan-safety warning that fires, the logo's use of the error "
                                      "correction, and one line per reader");
    command.readsInput = true;
    command.options = {styleFileOption(), exportSizeOption(), dotsPerInchOption()};
    command.checkUsage = [](const QCommandLineParser &parser) { return checkUsage(parser); };
    command.run = runCheck;
    return command;
}

} // namespace velmora
