#pragma once

// The entry point of the readers module (velmora-readers.so), which holds
// zxing-cpp and ZBar.

#include "scan/ScanCheck.h"

#include <QByteArray>
#include <QImage>

namespace velmora {

/// Reads the QR code in `gray` (Format_Grayscale8, on white) with `reader`
/// into `bytes`; false when it finds none. Safe on any thread.
using ReadQRCodeEntry = bool (*)(ScanReader reader, const QImage &gray, QByteArray *bytes);

} // namespace velmora
