// velmora-cli export: the styled symbol as a PNG, SVG or PDF file.
//
//   export INPUT --format png|svg|pdf [--size N|Nmm|Nin] [--dpi D] [--style FILE] --output OUT [--verify]
//
// The style is the one from --style FILE (a saved style or a saved code),
// else the saved code's own, else the default style.

#include "cli/ExportCommand.h"

#include "cli/CliCommand.h"
#include "cli/CliExportOptions.h"
#include "cli/CliOutput.h"
#include "cli/CliText.h"
#include "render/ExportFormat.h"
#include "render/ExportSize.h"

#include <QCoreApplication>

namespace velmora {

namespace {

// Option names shared by the option list, exportUsage and runExport's verify check.
const QString formatOption = QStringLiteral("format");
const QString outputOption = QStringLiteral("output");
const QString verifyOption = QStringLiteral("verify");

// The stored value of every export format joined with "|", so usage messages name exactly the
// formats allowed.
QString formatList()
{
    QStringList names;
    for (ExportFormat format : allExportFormats)
        names << storedValue(format);
    return names.join(u'|');
}

/// The export options as given on the command line.
struct ExportOptions {
    // A starting value only: exportUsage sets all three fields together before runExport reads any
    // of them.
    ExportFormat format = ExportFormat::png;
    ExportSize size;
    QString output;
};

/// Nothing when --format, --size and --output are usable (then `options`,
/// when given, receives them), else the bad-usage failure naming the option.
std::optional<CliFailure> exportUsage(const QCommandLineParser &parser, ExportOptions *options = nullptr)
{
    // Checked in order format, size, output; the first problem found is the one reported.
    if (!parser.isSet(formatOption))
        return CliFailure{CliExit::badUsage, CliText::tr("export needs --format %1").arg(formatList())};
    const QString formatName = parser.value(formatOption);
    // Lower-cased before lookup, so "PNG" is accepted, while the message quotes the value as
    // typed.
    const std::optional<ExportFormat> format = fromStoredValue<ExportFormat>(formatName.toLower());
    if (!format)
        return CliFailure{CliExit::badUsage,
                          CliText::tr("--format takes %1, not \"%2\"").arg(formatList(), formatName)};

    CliFailure failure;
    // The size is read against the chosen format, so the format has to be known first.
    const std::optional<ExportSize> size = exportSizeFromOptions(parser, *format, &failure);
    if (!size)
        return failure;

    if (!parser.isSet(outputOption))
        return CliFailure{CliExit::badUsage, CliText::tr("export needs --output FILE, or - for standard output")};
    const QString output = parser.value(outputOption);
    // A given but empty --output gets its own message, distinct from a missing one.
    if (output.isEmpty())
        return CliFailure{CliExit::badUsage, CliText::tr("--output needs a file name, or - for standard output")};
    // Left null by checkUsage, which only validates; runExport passes a pointer to take the
    // values.
    if (options)
        *options = {*format, *size, output};
    return std::nullopt;
}

// Parses the options again from the same parser; checkUsage already passed them before the input
// was read, so this mainly collects the values.
std::optional<CliFailure> runExport(const CliInvocation &invocation, ExportScan scan)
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
    const std::optional<StyledSymbol> symbol = styledSymbolForCli(invocation, &failure);
    if (!symbol)
        return failure;
    const auto &[style, text, matrix] = *symbol;

    // The whole file is made in memory first, so --verify checks exactly the bytes that would be
    // written, and a failed check leaves the output untouched.
    const std::optional<QByteArray> bytes = exportData(format, matrix, style, size);
    if (!bytes)
        return CliFailure{CliExit::cannotWrite,
                          CliText::tr("could not make the %1 at size %2").arg(title(format), exportSizeLabel(format, size))};
    if (invocation.parser->isSet(verifyOption)) {
        // The drawing module passes no scan, so there --verify fails with cannotWrite rather than
        // writing an unchecked file.
        if (!scan)
            return CliFailure{CliExit::cannotWrite,
                              CliText::tr("cannot read the code back to check it, so nothing was written")};
        if (auto failure = scan(matrix, style, text, format, size, *bytes))
            return failure;
    }
    // "-" sends the raw bytes to standard output; any other name is written as a file through
    // exportDocument.
    if (output == QLatin1String("-"))
        return writeStandardOutput(*bytes);
    if (const std::optional<WriteError> error = exportDocument(format, *bytes).writeToFile(output))
        return CliFailure{CliExit::cannotWrite,
                          CliText::tr("could not write %1: %2").arg(output, error->message)};
    return std::nullopt;
}

} // namespace

CliCommand exportCommand(ExportScan scan)
{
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
    // Help notes list each format with its description and the unit its size is given in.
    QString notes = CliText::tr("Export formats:");
    for (ExportFormat format : allExportFormats)
        notes += QStringLiteral("\n  %1  %2 (size in %3)").arg(storedValue(format), description(format), unitLabel(format));
    command.helpNotes = notes;
    // Validation only: no options pointer, so nothing is kept.
    command.checkUsage = [](const QCommandLineParser &parser) { return exportUsage(parser); };
    // scan is captured by value and passed to every run.
    command.run = [scan](const CliInvocation &invocation) { return runExport(invocation, scan); };
    return command;
}

} // namespace velmora
