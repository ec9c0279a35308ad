// velmora-cli encode INPUT: the exact scanner text, no newline added.

#include "cli/CliCommand.h"
#include "cli/CliEncoding.h"
#include "cli/CliOutput.h"

#include <QCoreApplication>

namespace velmora {

CliCommand encodeCommand()
{
    CliCommand command;
    command.name = QStringLiteral("encode");
    command.synopsis = QStringLiteral("INPUT");
    command.description = QCoreApplication::translate(
        "VelmoraCli", "the exact scanner text on stdout, no newline added");
    // Makes runCli read and decode INPUT first, so run can always dereference invocation.input.
    command.readsInput = true;
    // Any word after INPUT is rejected; a payload that cannot be encoded returns
    // encodedTextForCli's failure; otherwise the text goes out as UTF-8 with nothing appended.
    command.run = [](const CliInvocation &invocation) -> std::optional<CliFailure> {
        if (auto failure = unexpectedArguments(invocation.arguments))
            return failure;
        CliFailure failure;
        const auto text = encodedTextForCli(invocation.input->payload, &failure);
        if (!text)
            return failure;
        return writeStandardOutput(text->toUtf8());
    };
    return command;
}

} // namespace velmora
