#pragma once

// The single-file library of earlier versions: "library.json", a JSON array
// of saved codes in the parent of the codes folder. It is imported once into
// one file per code and then renamed "library.json.migrated".

#include <QString>

namespace velmora {

/// Imports <parent of codesFolder>/library.json into `codesFolder`, then
/// renames it with ".migrated" appended. An unreadable or undecodable legacy
/// file is left in place and nothing is written; after a failed write the
/// file also stays, so the next start tries again. A code whose file already
/// exists is only replaced when the legacy copy is newer (later updatedAt),
/// so a second import after a failed rename never undoes later edits; one
/// whose file exists but cannot be read is not replaced either, and keeps the
/// legacy file in place until it can. The legacy file is read by the same
/// rule as record files (readRecordFile).
/// Failures are silent.
void migrateLegacyLibrary(const QString &codesFolder);

} // namespace velmora
