#pragma once

// What the style editor and the scan-safety checks say about a correction
// level; the level itself belongs to the symbol.

#include "symbol/Correction.h"

#include <QString>

namespace velmora {

/// Localised title: "Low", "Medium", "Quartile", "High".
QString displayName(Correction correction);
/// Localised "~%d% recoverable".
QString recoverableText(Correction correction);
/// Largest fraction of the symbol area a logo plate may cover before the
/// scan-safety check warns: 0.7 times the recoverable fraction.
double logoBudget(Correction correction);

} // namespace velmora
