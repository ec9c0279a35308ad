/*
 * Turns velmora-cli's argument list into an exit status. runCli handles help and version before
 * looking up any command, then builds one QCommandLineParser from the help switch, the shared
 * INPUT options (only when the command reads input) and the command's own options. For an
 * input-reading command it settles INPUT against --kind, rejects stray arguments and runs the
 * command's checkUsage, and only then reads the input, so a usage mistake is reported without
 * opening a file or consuming standard input. Every failure passes through report, which prints
 * one message and turns its CliExit into the status; cliHelpText builds the help from the same
 * command list and options.
 */
#include "cli/CliRunner.h"

#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "cli/CliText.h"
#include "content/PayloadFields.h"
#include "content/PayloadKind.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace velmora {

namespace {

// Option names kept in one place so that the parser setup and every isSet, value and values call
// use the same text.
const QString kindOption = QStringLiteral("kind");
const QString fieldOption = QStringLiteral("field");
const QString helpOption = QStringLiteral("help");

// The options every input-reading command accepts; runCli adds them only when readsInput is set,
// and cliHelpText lists them before the commands' options, so their descriptions are the ones
// shown for a shared name.
QList<QCommandLineOption> inputOptions()
{
    return {QCommandLineOption(kindOption, CliText::tr("Build the payload from fields instead of INPUT."),
                               QStringLiteral("KIND")),
            QCommandLineOption(fieldOption, CliText::tr("Set one field of --kind's record (repeatable)."),
                               QStringLiteral("NAME=VALUE"))};
}

/// "  NAME   TEXT" with TEXT aligned in one column, or on the next line when
/// NAME is too wide.
QString helpRow(const QString &name, const QString &text, qsizetype column = 38)
{
    // Example with column 38: "encode INPUT" gives a row of 14 characters, 16 is not over 38, so
    // 24 spaces pad the text out to column 38; a 37-character name gives a row of 39, 41 is over
    // 38, so the text starts on a new line after 38 spaces. At least two spaces always separate
    // name and text.
    QString row = QStringLiteral("  ") + name;
    if (row.size() + 2 > column)
        row += u'\n' + QString(column, u' ');
    else
        row += QString(column - row.size(), u' ');
    return row + text + u'\n';
}

QString optionSynopsis(const QCommandLineOption &option)
{
    // Single-letter names get one dash, longer ones two, and a value name follows after a space:
    // names {"h", "help"} give "-h, --help", and the kind option gives "--kind KIND".
    QStringList names;
    for (const QString &name : option.names())
        names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    QString synopsis = names.join(QStringLiteral(", "));
    if (!option.valueName().isEmpty())
        synopsis += u' ' + option.valueName();
    return synopsis;
}

QString fieldsHelp(PayloadKind kind)
{
    // A field with a fixed set of choices is shown with them in parentheses, joined by "|", as
    // "name (a|b)"; other fields appear by name alone.
    QStringList fields = cliFieldNames(kind);
    for (QString &field : fields) {
        if (const QStringList choices = payloadFieldChoices(kind, field); !choices.isEmpty())
            field += QStringLiteral(" (") + choices.join(u'|') + u')';
    }
    return fields.join(QStringLiteral(", "));
}

// Every error path in runCli ends here: the message goes to standard error and the failure's
// CliExit becomes the process status.
int report(const CliFailure &failure)
{
    printMessage(failure.message);
    return static_cast<int>(failure.exit);
}

int usageFailure(const QString &message)
{
    return report({CliExit::badUsage, message});
}

// Help goes to standard output with status 0; if that write fails, the write failure's own message
// and status are reported instead.
int printHelp()
{
    if (const auto failure = writeStandardOutput(cliHelpText().toUtf8()))
        return report(*failure);
    return 0;
}

} // namespace

QString cliHelpText()
{
    QString help = CliText::tr("Usage: velmora-cli COMMAND [INPUT] [OPTIONS]") + u'\n';
    help += CliText::tr("Makes QR codes with the same core as the Velmora app.") + QStringLiteral("\n\n");

    help += CliText::tr("Commands:") + u'\n';
    // One row per command: its name and synopsis as the left column, aligned at column 38.
    for (const CliCommand &command : cliCommands())
        help += helpRow(command.name + u' ' + command.synopsis, command.description);

    help += u'\n' + CliText::tr("INPUT is a saved code (.velmoracode), a bare payload JSON object, or - for")
            + u'\n' + CliText::tr("standard input; or, instead of INPUT, --kind KIND with --field NAME=VALUE")
            + u'\n' + CliText::tr("options, for example:") + u'\n'
            + QStringLiteral("  velmora-cli encode --kind wifi --field ssid=Home --field security=WEP"
                             " --field isHidden=true\n");

    help += u'\n' + CliText::tr("Kinds and their fields:") + u'\n';
    // Kind rows use column 12, since stored kind values are short; a longer one pushes its fields
    // onto the next line.
    for (PayloadKind kind : allPayloadKinds)
        help += helpRow(storedValue(kind), fieldsHelp(kind), 12);

    help += u'\n' + CliText::tr("Options:") + u'\n';
    // An option is listed once, by its first name: one already listed by the input options or an
    // earlier command is skipped, keeping the first description met.
    QStringList seen;
    QList<QCommandLineOption> options = inputOptions();
    for (const CliCommand &command : cliCommands())
        options += command.options;
    for (const QCommandLineOption &option : options) {
        if (seen.contains(option.names().constFirst()))
            continue;
        seen << option.names().constFirst();
        help += helpRow(optionSynopsis(option), option.description());
    }
    // Help and version are written by hand because they belong to no option list: help is
    // registered on the parser directly and --version is handled before parsing.
    help += helpRow(QStringLiteral("-h, --help"), CliText::tr("Show this help."));
    help += helpRow(QStringLiteral("--version"), CliText::tr("Show the version."));

    help += u'\n' + CliText::tr("Correction levels: L (low), M (medium), Q (quartile), H (high).") + u'\n';
    for (const CliCommand &command : cliCommands())
        if (!command.helpNotes.isEmpty())
            help += command.helpNotes + u'\n';

    help += u'\n' + CliText::tr("Exit status: 0 done, 1 bad usage, 2 input unreadable or invalid,") + u'\n'
            + CliText::tr("3 nothing to encode or the content does not fit, 4 output not written,") + u'\n'
            + CliText::tr("5 done, but the result does not scan (check found a reader that does not") + u'\n'
            + CliText::tr("  read it, export --verify writes nothing), or some rows of a batch failed.") + u'\n';
    return help;
}

int runCli(const QStringList &arguments)
{
    // Drops the program name, so args starts with the command word.
    const QStringList args = arguments.mid(1);
    if (args.isEmpty())
        return usageFailure(CliText::tr("no command given (see velmora-cli --help)"));
    const QString &name = args.first();
    // Help and version are recognised here only as the first word; "help" also works as a bare
    // word. A later -h or --help is caught by the parser below.
    if (name == QLatin1String("--help") || name == QLatin1String("-h")
        || name == QLatin1String("help"))
        return printHelp();
    if (name == QLatin1String("--version")) {
        const auto failure = writeStandardOutput(
            QByteArrayLiteral("velmora-cli ") + QCoreApplication::applicationVersion().toUtf8()
            + '\n');
        return failure ? report(*failure) : 0;
    }

    const CliCommand *command = findCliCommand(name, args.mid(1));
    if (!command)
        return usageFailure(CliText::tr("\"%1\" is not a command (see velmora-cli --help)").arg(name));

    QCommandLineParser parser;
    // Makes "-kind wifi" mean "--kind wifi" instead of a bundle of one-letter switches.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Registered for every command, so "encode --help" prints the help instead of failing as an
    // unknown option.
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), helpOption}));
    if (command->readsInput)
        parser.addOptions(inputOptions());
    parser.addOptions(command->options);
    // The parser expects the program name first; the command word is not an
    // argument of the command.
    if (!parser.parse(QStringList{arguments.first()} + args.mid(1)))
        return usageFailure(parser.errorText());
    // Checked before any INPUT rule, so help is shown even when INPUT is missing or wrong.
    if (parser.isSet(helpOption))
        return printHelp();

    CliInvocation invocation;
    invocation.parser = &parser;
    // The words after the command; for an input-reading command the first is taken as INPUT and
    // the rest must be empty.
    invocation.arguments = parser.positionalArguments();

    if (command->readsInput) {
        CliInputSpec spec;
        if (parser.isSet(kindOption)) {
            spec.kind = parser.value(kindOption);
            spec.fields = parser.values(fieldOption);
            // An empty kind would otherwise be taken for an empty file name.
            if (spec.kind.isEmpty())
                return usageFailure(CliText::tr("--kind needs a kind, such as link, text or wifi"));
            // INPUT and --kind together would give two payload sources.
            if (!invocation.arguments.isEmpty())
                return usageFailure(CliText::tr("give either INPUT or --kind, not both"));
        } else if (parser.isSet(fieldOption)) {
            // --field values belong to a kind's record, so without --kind there is nothing to set
            // them on.
            return usageFailure(CliText::tr("--field needs --kind"));
        } else if (invocation.arguments.isEmpty()) {
            return usageFailure(
                CliText::tr("%1 needs INPUT: a file, - for standard input, or --kind").arg(name));
        } else {
            // takeFirst removes the path, so the check below sees only the extra words.
            spec.path = invocation.arguments.takeFirst();
        }
        // Commands that read INPUT take no other argument; a usage mistake is
        // reported before the input is read.
        if (const auto failure = unexpectedArguments(invocation.arguments))
            return report(*failure);
        // Command-specific checks, such as export's option rules, also run before the input is
        // read.
        if (command->checkUsage)
            if (const auto failure = command->checkUsage(parser))
                return report(*failure);
        // Filled only when readCliInput returns nothing.
        CliFailure failure;
        invocation.input = readCliInput(spec, &failure);
        if (!invocation.input)
            return report(failure);
    }

    // A command that does not read input receives an empty input and handles its own positional
    // arguments.
    if (const auto failure = command->run(invocation))
        return report(*failure);
    return 0;
}

} // namespace velmora
