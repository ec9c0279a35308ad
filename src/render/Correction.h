#pragma once

// Error-correction level of a QR symbol. The stored letter is both the JSON
// value and the level handed to the encoder.

#include "base/StoredValue.h"

#include <QString>

namespace velmora {

enum class Correction { low, medium, quartile, high };

template <>
inline constexpr StoredValueTable<Correction, 4> storedValueTable<Correction>{{
    {Correction::low, "L"},
    {Correction::medium, "M"},
    {Correction::quartile, "Q"},
    {Correction::high, "H"},
}};

inline constexpr auto allCorrections = allValues<Correction>();

/// Localised title: "Low", "Medium", "Quartile", "High".
QString displayName(Correction correction);
/// Share of damaged codewords the level recovers, in percent: 7, 15, 25, 30.
int recoverablePercent(Correction correction);
/// Localised "~%d% recoverable".
QString recoverableText(Correction correction);
/// Largest fraction of the symbol area a logo plate may cover before the
/// scan-safety check warns: 0.7 times the recoverable fraction.
double logoBudget(Correction correction);

} // namespace velmora
