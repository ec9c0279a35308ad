#pragma once

#include "content/QRPayload.h"

#include <QString>

namespace velmora {

/// Why a payload without content encodes to nothing, naming what its kind
/// still needs, e.g. "the Wi-Fi network has no name (ssid)".
QString missingContentReason(const QRPayload &payload);

} // namespace velmora
