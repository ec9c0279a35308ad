#pragma once

// Writing velmora-cli's results and messages. Results go to standard output
// byte for byte; messages go to standard error as one line each.

#include "cli/CliFailure.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace velmora {

/// Writes all of `bytes` to standard output (nothing added). Nothing when
/// every byte was written, else the cannotWrite failure with the system's
/// reason.
std::optional<CliFailure> writeStandardOutput(const QByteArray &bytes);

/// Prints "velmora-cli: " + `message` and a line feed on standard error.
void printMessage(const QString &message);

} // namespace velmora
