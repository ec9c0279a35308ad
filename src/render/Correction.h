#pragma once

// Error-correction level of a QR symbol. The stored letter is both the JSON
// value and the level handed to the encoder.

#include <QString>

#include <array>
#include <optional>

namespace velmora {

enum class Correction { low, medium, quartile, high };

inline constexpr std::array<Correction, 4> allCorrections{
    Correction::low, Correction::medium, Correction::quartile, Correction::high};

/// "L", "M", "Q" or "H".
QString storedValue(Correction correction);
/// The level for a stored letter; nothing for any other text.
std::optional<Correction> correctionFromStoredValue(const QString &letter);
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
