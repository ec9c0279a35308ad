#pragma once

// velmora-cli from its arguments to its exit status: picks the command,
// parses the options, reads the INPUT and runs the command.

#include <QString>
#include <QStringList>

namespace velmora {

/// Runs velmora-cli with `arguments` (the program name first, as
/// QCoreApplication::arguments() gives them) and returns the exit status:
/// 0 done, 1 bad usage, 2 bad input, 3 nothing to encode or too much content,
/// 4 output not written. Messages go to standard error.
int runCli(const QStringList &arguments);

/// The text --help prints: usage, commands, INPUT, kinds and their fields,
/// correction levels, the commands' notes and the exit statuses.
QString cliHelpText();

} // namespace velmora
