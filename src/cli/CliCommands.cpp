#include "cli/CliCommands.h"

#include <QCoreApplication>

namespace velmora {

// One line per command, in the order --help lists them. Each names the
// factory defined in the command's own file (e.g. EncodeCommand.cpp), which
// is also listed in this folder's CMakeLists.txt.
#define VELMORA_CLI_COMMANDS(COMMAND)                                                            \
    COMMAND(encodeCommand)                                                                       \
    COMMAND(matrixCommand)                                                                       \
    COMMAND(exportCommand)                                                                       \
    COMMAND(batchCommand)                                                                        \
    COMMAND(checkCommand)                                                                        \
    COMMAND(samplesCommand)                                                                      \
    COMMAND(startersCommand)                                                                     \
    COMMAND(libraryCommand)

#define VELMORA_DECLARE_COMMAND(factory) CliCommand factory();
VELMORA_CLI_COMMANDS(VELMORA_DECLARE_COMMAND)
#undef VELMORA_DECLARE_COMMAND

const std::vector<CliCommand> &cliCommands()
{
#define VELMORA_LIST_COMMAND(factory) factory(),
    static const std::vector<CliCommand> commands{VELMORA_CLI_COMMANDS(VELMORA_LIST_COMMAND)};
#undef VELMORA_LIST_COMMAND
    return commands;
}

const CliCommand *findCliCommand(const QString &name)
{
    for (const CliCommand &command : cliCommands())
        if (command.name == name)
            return &command;
    return nullptr;
}

std::optional<CliFailure> unexpectedArguments(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return std::nullopt;
    return CliFailure{CliExit::badUsage,
                      QCoreApplication::translate("velmora-cli", "unexpected argument \"%1\"")
                          .arg(arguments.first())};
}

} // namespace velmora
