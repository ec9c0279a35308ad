#pragma once

// The table of velmora-cli commands.

#include "cli/CliCommand.h"

#include <QStringList>

#include <vector>

namespace velmora {

/// Every command, in the order --help lists them.
const std::vector<CliCommand> &cliCommands();

/// The command called `name`, as it runs with `arguments` (those after the
/// name): an export that is not asked to verify comes from the module
/// without the decoders. nullptr when there is none.
const CliCommand *findCliCommand(const QString &name, const QStringList &arguments = {});

} // namespace velmora
