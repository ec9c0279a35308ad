// The entry point of velmora-cli's drawing module: export alone, built into a
// module of its own so that the commands that need no drawing start without
// QtGui and cairo, and an export without --verify without the decoders.
// CliCommands.cpp loads it on demand.

#include "base/ModuleStamp.h"
#include "cli/ExportCommand.h"

#include <vector>

extern "C" __attribute__((visibility("default"))) void
velmoraDrawCommands(std::vector<velmora::CliCommand> *commands)
{
    *commands = {velmora::exportCommand(nullptr)};
}

VELMORA_MODULE_STAMP(velmora::DrawCommandsEntry, velmoraDrawCommands)
