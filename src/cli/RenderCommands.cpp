// velmora-cli export and check: the styled symbol as a PNG, SVG or PDF file,
// and the scan-safety warnings of the style it would be drawn in.
//
//   export INPUT --format png|svg|pdf [--size N|Nmm|Nin] [--dpi D] [--style FILE] --output OUT
//   check INPUT [--style FILE]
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
#include "render/RasterRenderer.h"
#include "render/StyleChecks.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace velmora {

namespace {

QString tr(const char *english)
{
    return QCoreApplication::translate("velmora-cli", english);
}

const QString formatOption = QStringLiteral("format");
const QString outputOption = QStringLiteral("output");

/// --style FILE when given, else the input's own style, else the default.
std::optional<QRStyle> chosenStyle(const CliInvocation &invocation, CliFailure *failure)
{
    return styleOrFile(*invocation.parser, invocation.input->style.value_or(QRStyle{}), failure);
}

QString formatList()
{
    QStringList names;
    for (ExportFormat format : allExportFormats)
        names << storedValue(format);
    return names.join(u'|');
}

/// The export options as given on the command line.
struct ExportOptions {
    ExportFormat format = ExportFormat::png;
    ExportSize size;
    QString output;
};

/// Nothing when --format, --size and --output are usable (then `options`,
/// when given, receives them), else the bad-usage failure naming the option.
std::optional<CliFailure> exportUsage(const QCommandLineParser &parser, ExportOptions *options = nullptr)
{
    if (!parser.isSet(formatOption))
        return CliFailure{CliExit::badUsage, tr("export needs --format %1").arg(formatList())};
    const QString formatName = parser.value(formatOption);
    const std::optional<ExportFormat> format = exportFormatFromStoredValue(formatName.toLower());
    if (!format)
        return CliFailure{CliExit::badUsage,
                          tr("--format takes %1, not \"%2\"").arg(formatList(), formatName)};

    CliFailure failure;
    const std::optional<ExportSize> size = exportSizeFromOptions(parser, *format, &failure);
    if (!size)
        return failure;

    if (!parser.isSet(outputOption))
        return CliFailure{CliExit::badUsage, tr("export needs --output FILE, or - for standard output")};
    const QString output = parser.value(outputOption);
    if (output.isEmpty())
        return CliFailure{CliExit::badUsage, tr("--output needs a file name, or - for standard output")};
    if (options)
        *options = {*format, *size, output};
    return std::nullopt;
}

std::optional<CliFailure> runExport(const CliInvocation &invocation)
{
    if (auto failure = unexpectedArguments(invocation.arguments))
        return failure;
    ExportOptions options;
    if (auto failure = exportUsage(*invocation.parser, &options))
        return failure;
    const ExportFormat format = options.format;
    const ExportSize &size = options.size;
    const QString &output = options.output;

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

    const std::optional<QByteArray> bytes = exportData(format, *matrix, *style, size);
    if (!bytes)
        return CliFailure{CliExit::cannotWrite,
                          tr("could not make the %1 at size %2").arg(title(format), exportSizeLabel(format, size))};
    if (output == QLatin1String("-"))
        return writeStandardOutput(*bytes);
    QString why;
    if (!exportDocument(format, *bytes).writeToFile(output, &why))
        return CliFailure{CliExit::cannotWrite, tr("could not write %1: %2").arg(output, why)};
    return std::nullopt;
}

std::optional<CliFailure> runCheck(const CliInvocation &invocation)
{
    if (auto failure = unexpectedArguments(invocation.arguments))
        return failure;
    CliFailure failure;
    const std::optional<QRStyle> style = chosenStyle(invocation, &failure);
    if (!style)
        return failure;
    QByteArray lines;
    for (const StyleWarning &warning : styleWarnings(*style))
        lines += warning.message.toUtf8() + '\n';
    return writeStandardOutput(lines);
}

} // namespace

CliCommand exportCommand()
{
    CliCommand command;
    command.name = QStringLiteral("export");
    command.synopsis = QStringLiteral("INPUT --format png|svg|pdf [--size N|Nmm|Nin] [--dpi D] [--style FILE] --output OUT");
    command.description = tr("the styled code as a file; OUT may be - for standard output");
    command.readsInput = true;
    command.options = {
        QCommandLineOption(formatOption, tr("Export format: png, svg or pdf."), QStringLiteral("png|svg|pdf")),
        exportSizeOption(),
        dotsPerInchOption(),
        styleFileOption(),
        QCommandLineOption(outputOption, tr("Where export writes the file; - for standard output."),
                           QStringLiteral("OUT")),
    };
    QString notes = tr("Export formats:");
    for (ExportFormat format : allExportFormats)
        notes += QStringLiteral("\n  %1  %2 (size in %3)").arg(storedValue(format), description(format), unitLabel(format));
    command.helpNotes = notes;
    command.checkUsage = [](const QCommandLineParser &parser) { return exportUsage(parser); };
    command.run = runExport;
    return command;
}

CliCommand checkCommand()
{
    CliCommand command;
    command.name = QStringLiteral("check");
    command.synopsis = QStringLiteral("INPUT [--style FILE]");
    command.description = tr("each scan-safety warning that fires, one per line");
    command.readsInput = true;
    command.options = {styleFileOption()};
    command.run = runCheck;
    return command;
}

} // namespace velmora
