#pragma once

// Parts of Velmora that only some runs need (the network stack for update
// checks, the drawing and reading commands of velmora-cli) live in modules
// loaded on first use, so that a start that never needs them never maps the
// libraries below them. A module sits beside the program (a build tree) or
// in the library folder the install puts it in.

#include <QString>

namespace velmora {

/// The module's entry point `symbol`, from `fileName` (e.g. "velmora-net.so")
/// beside the program or in its installed module folder. Lazily bound and
/// loaded once; it stays loaded until the process ends. Null, with the
/// loader's reason in `why`, when no copy loads or none has the symbol.
void *moduleSymbol(const QString &fileName, const char *symbol, QString *why);

} // namespace velmora
