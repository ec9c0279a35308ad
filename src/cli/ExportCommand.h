#pragma once

// velmora-cli export, shared by the two drawing modules: the lean one that
// only draws, and the one that can also read the code back (--verify).

#include "cli/CliCommand.h"
#include "render/ExportFormat.h"
#include "render/ExportSize.h"

#include <QByteArray>

#include <optional>

namespace velmora {

/// Reads back the bytes an export is about to write: nothing when every
/// reader reads the code, else the failure to report instead of writing.
using ExportScan = std::optional<CliFailure> (*)(const QRMatrix &matrix, const QRStyle &style,
                                                 const QString &text, ExportFormat format,
                                                 const ExportSize &size, const QByteArray &bytes);

/// The export command; `scan` serves --verify. Without one, --verify fails
/// with a message rather than writing an unchecked file.
CliCommand exportCommand(ExportScan scan);

} // namespace velmora
