// velmora-cli batch: one file per row of a comma-separated table, and a
// report of every row.
//
//   batch TABLE.csv --out DIR [--style FILE] [--format png|svg|pdf]
//         [--size N|Nmm|Nin] [--dpi D] [--kind KIND] [--name COLUMN]
//         [--encoding NAME] [--jobs N] [--force] [--verify]

#include "batch/BatchRun.h"
#include "cli/CliCommand.h"
#include "cli/CliExportOptions.h"
#include "cli/CliOutput.h"
#include "cli/CliText.h"

#include <QCoreApplication>
#include <QDir>

#include <atomic>
#include <csignal>

namespace velmora {

namespace {

// Option names shared by the lookups in runBatchCommand and the declarations in batchCommand, so
// each name is spelled once.
const QString outOption = QStringLiteral("out");
const QString formatOption = QStringLiteral("format");
const QString kindOption = QStringLiteral("kind");
const QString nameOption = QStringLiteral("name");
const QString encodingOption = QStringLiteral("encoding");
const QString jobsOption = QStringLiteral("jobs");
const QString forceOption = QStringLiteral("force");
const QString verifyOption = QStringLiteral("verify");

// Ctrl+C or a kill during a batch: the rows under way finish (so no
// temporary is left behind) and the report lists the rest; then the signal
// ends the process as it would have. A second signal ends it at once.
std::atomic_bool interrupted{false};
// Which signal arrived, kept so it can be raised again once the batch has finished.
volatile std::sig_atomic_t interruptSignal = 0;

// Sets the flag that runBatch checks before each row, and puts the default action back only for
// the signal that arrived, so a second one of that kind ends the process; another of the three
// still comes here.
extern "C" void onInterrupt(int signal)
{
    interruptSignal = signal;
    interrupted.store(true);
    std::signal(signal, SIG_DFL);
}

// Maps a whole-batch stop to the exit code; an interrupted batch exits as cannotWrite, and the
// return after the switch covers any value outside the enum.
CliExit exitFor(BatchStop stop)
{
    switch (stop) {
    case BatchStop::none: return CliExit::done;
    case BatchStop::interrupted: return CliExit::cannotWrite;
    case BatchStop::badUsage: return CliExit::badUsage;
    case BatchStop::badInput: return CliExit::badInput;
    case BatchStop::cannotWrite: return CliExit::cannotWrite;
    }
    return CliExit::cannotWrite;
}

// Checks the options in order and returns the first problem as a usage failure before the table is
// opened; nothing returned means every row was ok.
std::optional<CliFailure> runBatchCommand(const CliInvocation &invocation)
{
    const QCommandLineParser &parser = *invocation.parser;
    const auto usage = [](const QString &message) {
        return std::optional<CliFailure>(CliFailure{CliExit::badUsage, message});
    };
    // The first argument is the table; any further one is refused by unexpectedArguments.
    QStringList arguments = invocation.arguments;
    if (arguments.isEmpty())
        return usage(CliText::tr("batch needs TABLE.csv, a table with a header row"));
    BatchOptions options;
    options.tablePath = arguments.takeFirst();
    if (auto failure = unexpectedArguments(arguments))
        return failure;
    if (!parser.isSet(outOption) || parser.value(outOption).isEmpty())
        return usage(CliText::tr("batch needs --out DIR, the folder for the files and report.csv"));
    options.outputFolder = parser.value(outOption);

    if (parser.isSet(formatOption)) {
        const QString name = parser.value(formatOption);
        // Lowercased, so "PNG" is accepted, while the error repeats the name as it was typed.
        const auto format = fromStoredValue<ExportFormat>(name.toLower());
        if (!format)
            return usage(CliText::tr("--format takes png|svg|pdf, not \"%1\"").arg(name));
        options.format = *format;
    }
    CliFailure failure;
    // Read after the format, which the size options depend on.
    const std::optional<ExportSize> size = exportSizeFromOptions(parser, options.format, &failure);
    if (!size)
        return failure;
    options.size = *size;
    if (parser.isSet(jobsOption)) {
        bool ok = false;
        // "0", "abc" and "2000" are refused; without --jobs it stays 0, which runBatch takes as
        // one per core.
        options.jobs = parser.value(jobsOption).toInt(&ok);
        if (!ok || options.jobs < 1 || options.jobs > 1024)
            return usage(CliText::tr("--jobs takes a whole number from 1 to 1024, not \"%1\"").arg(parser.value(jobsOption)));
    }
    if (parser.isSet(kindOption)) {
        options.kind = parser.value(kindOption);
        if (options.kind.isEmpty())
            return usage(CliText::tr("--kind needs a kind, such as link, text or wifi"));
    }
    // An unset option's value is empty, which means the default naming; only an explicit empty
    // --name is refused.
    options.nameColumn = parser.value(nameOption);
    if (parser.isSet(nameOption) && options.nameColumn.isEmpty())
        return usage(CliText::tr("--name needs the name of a column"));
    if (parser.isSet(encodingOption)) {
        options.encoding = parser.value(encodingOption).toLatin1();
        if (options.encoding.isEmpty())
            return usage(CliText::tr("--encoding needs the name of an encoding, such as windows-1252"));
    }
    options.force = parser.isSet(forceOption);
    options.verify = parser.isSet(verifyOption);

    // The style file when one is given, otherwise the default QRStyle.
    const std::optional<QRStyle> style = styleOrFile(parser, QRStyle{}, &failure);
    if (!style)
        return failure;
    options.style = *style;

    BatchProgress progress;
    const bool showsProgress = messagesGoToTerminal();
    if (showsProgress) {
        progress = [](qint64 done, qint64 total, const QString &file) {
            // Pads the count to the width of the total: with 1200 rows the width is 4, giving "[
            // 7/1200] name".
            const int width = int(QString::number(total).size());
            showProgress(QStringLiteral("[%1/%2] %3").arg(done, width).arg(total).arg(file));
        };
    }
    // The handlers are in place only while runBatch runs and are reset to the default afterwards,
    // so a signal outside the batch ends the process as usual.
    options.interrupt = &interrupted;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, onInterrupt);
    const BatchResult result = runBatch(options, progress);
    // Clears the progress line, which is only drawn when at least one row was reported.
    if (showsProgress && result.rows > 0)
        showProgress({});
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, SIG_DFL);
    // After an interrupt the message is printed first, and then the same signal is raised with its
    // default action, so the process ends as the signal would have ended it.
    if (const int signal = interruptSignal) {
        if (!result.message.isEmpty())
            printMessage(result.message);
        std::raise(signal);
    }
    // A stop of the whole batch takes precedence over row failures.
    if (result.stop != BatchStop::none)
        return CliFailure{exitFor(result.stop), result.message};
    // Some rows failed but the batch ran to the end; the message points at the report that lists
    // them.
    if (result.failedRows > 0)
        return CliFailure{CliExit::someRowsFailed,
                          CliText::tr("%1 of %2 rows failed; see %3")
                              .arg(result.failedRows)
                              .arg(result.rows)
                              .arg(QDir(options.outputFolder).filePath(QStringLiteral("report.csv")))};
    return std::nullopt;
}

} // namespace

CliCommand batchCommand()
{
    CliCommand command;
    command.name = QStringLiteral("batch");
    command.synopsis = QStringLiteral(
        "TABLE.csv --out DIR [--format png|svg|pdf] [--size N|Nmm|Nin] [--dpi D] [--style FILE] [--kind KIND] [--name COLUMN] [--encoding NAME] [--jobs N] [--force] [--verify]");
    command.description = CliText::tr("one file per row of a table, and DIR/report.csv");
    // These options must keep using the names above, because runBatchCommand looks them up by
    // those constants.
    command.options = {
        QCommandLineOption(outOption, CliText::tr("Folder for batch's files and report.csv; created when missing."),
                           QStringLiteral("DIR")),
        QCommandLineOption(formatOption, CliText::tr("Export format: png, svg or pdf."), QStringLiteral("png|svg|pdf")),
        exportSizeOption(),
        dotsPerInchOption(),
        styleFileOption(),
        QCommandLineOption(kindOption, CliText::tr("Build the payload from fields instead of INPUT."),
                           QStringLiteral("KIND")),
        QCommandLineOption(nameOption, CliText::tr("Name batch's files from this column (default: table name and row number)."),
                           QStringLiteral("COLUMN")),
        QCommandLineOption(encodingOption,
                           CliText::tr("The table's text encoding when it is not UTF-8, such as windows-1252."),
                           QStringLiteral("NAME")),
        QCommandLineOption(jobsOption, CliText::tr("Rows batch draws at once; default: one per core."),
                           QStringLiteral("N")),
        QCommandLineOption(forceOption, CliText::tr("Let batch replace files that exist.")),
        QCommandLineOption(verifyOption, CliText::tr("Read each code back first; write only those that scan.")),
    };
    // The 64 MiB here repeats TableFile::maxStreamedTableBytes and the exit code 5 repeats
    // someRowsFailed, so the text must change with them.
    command.helpNotes =
        CliText::tr("Batch tables: a header row, then one row per code; the column kind names each row's")
        + u'\n' + CliText::tr("kind (or --kind gives it), the other columns are field names as for --field.")
        + u'\n' + CliText::tr("TABLE.csv may be - for standard input or a pipe (at most 64 MiB).")
        + u'\n' + CliText::tr("report.csv lists row, file, length, version, correction, scan, status (ok, empty,")
        + u'\n' + CliText::tr("too long, bad row, does not scan, not written, not started) and message; batch")
        + u'\n' + CliText::tr("exits 5 when a row failed.")
        + u'\n' + CliText::tr("With --verify each code is read back first, and one that does not scan is not written.");
    command.run = runBatchCommand;
    return command;
}

} // namespace velmora
