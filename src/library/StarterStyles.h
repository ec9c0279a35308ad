#pragma once

// The six presets a new installation starts with.

#include "library/SavedStyle.h"

#include <QDateTime>
#include <QList>

namespace velmora {

/// Classic, Midnight, Aqua, Neon, Sunset and Ink, in that order, with the
/// fixed ids 5747E101-0000-4000-8000-000000000001 ... 5747E106-...-000000000006.
/// Preset k (from 1) is created and updated at `now` minus 60·(k−1) seconds,
/// so newest first keeps the order. Names are localised.
QList<SavedStyle> makeStarterStyles(const QDateTime &now);

} // namespace velmora
