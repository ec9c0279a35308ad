#pragma once

// Parts of Velmora that only some runs need (the network stack for update
// checks, the drawing and reading commands of velmora-cli, the QR readers)
// live in modules loaded on first use, so that a start that never needs them
// never maps the libraries below them. A module sits beside the program (a
// build tree) or in the library folder the install puts it in, and carries a
// stamp (base/ModuleStamp.h) that is checked before its entry is taken.

#include "base/ModuleStamp.h"

#include <QString>

#include <cstdint>

namespace velmora {

/// The address of entry point `symbol` with `signature` in `fileName`; use
/// moduleEntry below, which takes all three from the entry's description.
void *moduleEntryAddress(const QString &fileName, const char *symbol, std::uint32_t signature, QString *why);

/// The entry point `Entry` (see base/ModuleStamp.h) of the module `fileName`
/// (e.g. "velmora-net.so"), from the first copy, beside the program and then
/// in its installed module folder, whose stamp is of this Velmora version and
/// lists `Entry` with its signature. A copy without a stamp, or with another
/// one, is refused and closed without calling anything in it. Lazily bound
/// and loaded; an accepted module stays loaded until the process ends. Null,
/// with the reason in `why` (naming the file and what was expected for a
/// refused copy), when no copy is accepted.
template <typename Entry>
typename Entry::Function moduleEntry(const QString &fileName, QString *why)
{
    return reinterpret_cast<typename Entry::Function>(
        moduleEntryAddress(fileName, Entry::symbol, Entry::signature, why));
}

} // namespace velmora
