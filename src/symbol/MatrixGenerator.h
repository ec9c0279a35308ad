#pragma once

// Encoded text to QR symbol: the one entry the rest of the system uses to get
// a matrix, and the message shown when the content does not fit.

#include "symbol/Correction.h"
#include "symbol/QRMatrix.h"

#include <QString>

#include <optional>

namespace velmora {

/// The smallest ISO/IEC 18004 QR Code symbol (version 1 to 40, no margin)
/// holding the UTF-8 bytes of `text` at `correction`. Nothing when `text` is
/// empty or the bytes do not fit version 40 at that level (for pure 8-bit data
/// 2953, 2331, 1663 and 1273 bytes at L, M, Q and H), or on any encoder
/// failure. Keeps no state; safe on any thread.
std::optional<QRMatrix> generateMatrix(const QString &text, Correction correction);

/// Localised "That's more content than one QR code can hold. Shorten it, or
/// drop the error correction level.", shown whenever generateMatrix fails on
/// non-empty text.
QString capacityProblemMessage();

} // namespace velmora
