#pragma once

// Error-correction level of a QR symbol. The stored letter is both the JSON
// value and the level handed to the encoder.

#include "base/StoredValue.h"

namespace velmora {

enum class Correction {
    low,
    medium,
    quartile,
    high,
};

template <>
inline constexpr StoredValueTable<Correction, 4> storedValueTable<Correction>{{
    {Correction::low, "L"},
    {Correction::medium, "M"},
    {Correction::quartile, "Q"},
    {Correction::high, "H"},
}};

inline constexpr auto allCorrections = allValues<Correction>();

/// Share of damaged codewords the level recovers, in percent: 7, 15, 25, 30.
constexpr int recoverablePercent(Correction correction)
{
    switch (correction) {
    case Correction::low: return 7;
    case Correction::medium: return 15;
    case Correction::quartile: return 25;
    case Correction::high: return 30;
    }
    return 15;
}

} // namespace velmora
