#pragma once

// The nine built-in example codes, one per content kind (two links), each in
// a different look, which "Add Sample Codes" puts into the library.

#include "library/SavedCode.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

#include <optional>

namespace velmora {

/// The nine samples in their fixed order. Each call gives fresh random ids;
/// sample k is created and updated at `now` minus 60·k seconds, so newest
/// first keeps the order. Names and texts are localised where users read them.
QList<SavedCode> makeSamples(const QDateTime &now);

/// The bytes of the bundled "SampleQuilloLogo" PNG that sample 0 carries as
/// its logo; nothing when the resource is missing or empty.
std::optional<QByteArray> sampleLogoData();

} // namespace velmora
