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

/// Keeps notes that libraries print through Qt's message log (libpng's
/// warnings on a broken logo, for instance) off standard error, so that it
/// carries the one-line messages and real failures only. Standard error
/// itself stays open for crash and sanitizer reports. Call once at start-up.
void silenceLibraryNotes();

} // namespace velmora

namespace velmora {

/// True when messages go to a terminal, where a progress line may be shown.
bool messagesGoToTerminal();

/// Shows `line` as the progress line on the terminal, replacing the one
/// before it; an empty `line` ends the progress display with a line feed.
void showProgress(const QString &line);

} // namespace velmora
