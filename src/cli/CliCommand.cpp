/*
 * Builds the usage failure a command returns when positional arguments are left over, naming only
 * the first one.
 */
#include "cli/CliCommand.h"

#include "cli/CliText.h"

namespace velmora {

std::optional<CliFailure> unexpectedArguments(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return std::nullopt;
    return CliFailure{CliExit::badUsage, CliText::tr("unexpected argument \"%1\"").arg(arguments.first())};
}

} // namespace velmora
