#pragma once

// What one velmora-cli command is: its name and help lines, the options it
// adds, whether it reads an INPUT, and the function that runs it. Commands
// live in files of their own and are listed once in CliCommands.cpp.

#include "cli/CliFailure.h"
#include "cli/CliInput.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace velmora {

/// One parsed command line, handed to the command's run function.
struct CliInvocation {
    /// The parser after a successful parse, to read the command's own options.
    const QCommandLineParser *parser = nullptr;
    /// Positional arguments after the command name, INPUT already removed.
    QStringList arguments;
    /// The decoded INPUT, present exactly when the command reads one.
    std::optional<CliInput> input;
};

struct CliCommand {
    /// The word that selects the command, e.g. "encode".
    QString name;
    /// Arguments and options as --help shows them after the name, e.g.
    /// "INPUT [--correction L|M|Q|H]".
    QString synopsis;
    /// What the command does, one line for --help.
    QString description;
    /// Extra lines --help prints after the kinds (e.g. the export formats);
    /// empty for none.
    QString helpNotes;
    /// True when the command takes INPUT or --kind/--field; the runner then
    /// reads and decodes it before calling run.
    bool readsInput = false;
    /// The command's own options, added to the parser next to the shared ones.
    QList<QCommandLineOption> options;
    /// Checks the command's own options before INPUT is read, so that a usage
    /// mistake is reported as one whatever the input holds; nothing when they
    /// are fine. Empty for commands without such options.
    std::function<std::optional<CliFailure>(const QCommandLineParser &)> checkUsage;
    /// Does the work; nothing when done, else the failure to report.
    std::function<std::optional<CliFailure>(const CliInvocation &)> run;
};

/// The failure for positional arguments a command does not take; nothing when
/// `arguments` is empty.
std::optional<CliFailure> unexpectedArguments(const QStringList &arguments);

/// The entry point of the drawing modules (velmora-cli-draw.so and
/// velmora-cli-scan.so): fills `commands` with the commands the module holds.
/// CliCommand and what its functions take cross it, so a change to any of
/// them raises the signature.
struct DrawCommandsEntry {
    using Function = void (*)(std::vector<CliCommand> *commands);
    static constexpr char symbol[] = "velmoraDrawCommands";
    static constexpr std::uint32_t signature = 1;
};

} // namespace velmora
