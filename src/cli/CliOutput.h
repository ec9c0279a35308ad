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

/// Keeps standard error for printMessage alone: the stream is moved to a
/// private descriptor and descriptor 2 goes to /dev/null, so notes that
/// libraries print there themselves (libpng on a broken logo, which is just
/// left out) never mix with the one-line messages. Call once at start-up;
/// if the move fails, messages still go to descriptor 2.
void reserveStandardErrorForMessages();

} // namespace velmora

namespace velmora {

/// True when messages go to a terminal, where a progress line may be shown.
bool messagesGoToTerminal();

/// Shows `line` as the progress line on the terminal, replacing the one
/// before it; an empty `line` ends the progress display with a line feed.
void showProgress(const QString &line);

} // namespace velmora
