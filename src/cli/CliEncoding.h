#pragma once

// The steps from a payload to a symbol that several commands share, each
// turning its "no result" into the failure velmora-cli reports.

#include "cli/CliFailure.h"
#include "content/MissingContent.h"
#include "content/QRPayload.h"
#include "style/CorrectionText.h"
#include "symbol/QRMatrix.h"

#include <QString>

#include <optional>

namespace velmora {

/// The payload's encoded text, or nothing with `failure` set to
/// "nothing to encode: " and what the payload's kind still needs.
std::optional<QString> encodedTextForCli(const QRPayload &payload, CliFailure *failure);

/// The matrix for non-empty `text`, or nothing with `failure` set to the
/// capacity message.
std::optional<QRMatrix> matrixForCli(const QString &text, Correction correction,
                                     CliFailure *failure);

} // namespace velmora
