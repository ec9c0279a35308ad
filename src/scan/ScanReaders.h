#pragma once

// The entry point of the readers module (velmora-readers.so), which holds
// zxing-cpp and ZBar.

#include "scan/ScanCheck.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>

namespace velmora {

/// Reads the QR code in `gray` (Format_Grayscale8, on white) with `reader`
/// into `bytes`; false when it finds none. Safe on any thread.
struct ReadQRCodeEntry {
    using Function = bool (*)(ScanReader reader, const QImage &gray, QByteArray *bytes);
    static constexpr char symbol[] = "velmoraReadQRCode";
    /// Raised whenever Function or what crosses it changes.
    static constexpr std::uint32_t signature = 1;
};

} // namespace velmora
