// The entry point of velmora-cli's drawing module: the commands that render,
// built into a module of their own so that the others start without loading
// QtGui, cairo and their dependencies. CliCommands.cpp loads it on demand.

#include "cli/CliCommand.h"

#include <vector>

namespace velmora {
CliCommand exportCommand();
CliCommand batchCommand();
CliCommand checkCommand();
} // namespace velmora

extern "C" __attribute__((visibility("default"))) void
velmoraDrawCommands(std::vector<velmora::CliCommand> *commands)
{
    *commands = {velmora::exportCommand(), velmora::batchCommand(), velmora::checkCommand()};
}
