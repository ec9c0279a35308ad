#pragma once

// The per-kind vocabulary shown around a payload: title and icon name. The
// stored values of kinds and Wi-Fi security types sit beside their enums.

#include "content/QRPayload.h"

#include <QString>

namespace velmora {

/// Localised title of the kind, e.g. "Wi-Fi"; never empty.
QString title(PayloadKind kind);

/// Icon identifier shown beside the title, e.g. "person.crop.square"; not text
/// for the user, the interface maps it to a theme icon.
QString symbolName(PayloadKind kind);

} // namespace velmora
