#pragma once

// The table of velmora-cli commands.

#include "cli/CliCommand.h"

#include <vector>

namespace velmora {

/// Every command, in the order --help lists them.
const std::vector<CliCommand> &cliCommands();

/// The command called `name`; nullptr when there is none.
const CliCommand *findCliCommand(const QString &name);

} // namespace velmora
