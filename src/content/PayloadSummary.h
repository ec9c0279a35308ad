#pragma once

// The one-line summary that names a payload where a saved code has a blank
// name: in the sidebar, the window title and the name field's placeholder.
// Pure; any thread.

#include "content/QRPayload.h"

#include <QString>

namespace velmora {

/// One line naming the payload; never empty (falls back to a localised text
/// such as "Empty link").
QString summary(const QRPayload &payload);

} // namespace velmora
