#include "cli/CliCommands.h"

#include "base/Modules.h"
#include "cli/CliOutput.h"
#include "cli/CliText.h"

#include <QCoreApplication>
#include <QStringList>

namespace velmora {

// The commands that need no drawing, defined in their own files (e.g.
// EncodeCommand.cpp) and listed in this folder's CMakeLists.txt.
CliCommand encodeCommand();
CliCommand matrixCommand();
CliCommand samplesCommand();
CliCommand startersCommand();
CliCommand libraryCommand();

namespace {

/// Names of the commands the drawing modules provide.
const QStringList drawCommandNames{QStringLiteral("export"), QStringLiteral("batch"),
                                   QStringLiteral("check")};

/// The modules that hold the drawing commands: export alone, without the
/// scan check; and every drawing command, with it (its decoders come from
/// their own module, on the first reading).
enum class DrawModule {
    exportOnly,
    withScanning,
};

const char *moduleFileName(DrawModule module)
{
    return module == DrawModule::exportOnly ? "velmora-cli-draw.so" : "velmora-cli-scan.so";
}

/// A module's commands. Loading one maps QtGui, cairo and everything below
/// them (and the decoders for the scanning one), most of a start-up that
/// does not need them. Empty, with a message, when it cannot be loaded.
std::vector<CliCommand> loadCommands(DrawModule which)
{
    std::vector<CliCommand> loaded;
    QString why;
    if (const auto entry = moduleEntry<DrawCommandsEntry>(QString::fromLatin1(moduleFileName(which)), &why)) {
        entry(&loaded);
        return loaded;
    }
    printMessage(CliText::tr("cannot load the drawing commands: %1").arg(why));
    return loaded;
}

/// The commands of a module, loaded once, on first use.
const std::vector<CliCommand> &drawCommands(DrawModule which)
{
    if (which == DrawModule::exportOnly) {
        static const std::vector<CliCommand> commands = loadCommands(which);
        return commands;
    }
    static const std::vector<CliCommand> commands = loadCommands(which);
    return commands;
}

/// True when the arguments may ask export to read the code back: any
/// spelling the parser takes for --verify. A value that merely looks like it
/// (an output file called "--verify") only costs loading the decoders.
bool mayVerify(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        QStringView name(argument);
        if (name.startsWith(u"--"))
            name = name.mid(2);
        else if (name.startsWith(u'-'))
            name = name.mid(1);
        else
            continue;
        if (name == u"verify" || name.startsWith(u"verify="))
            return true;
    }
    return false;
}

} // namespace

const std::vector<CliCommand> &cliCommands()
{
    // In the order --help lists them.
    static const std::vector<CliCommand> commands = [] {
        std::vector<CliCommand> all{encodeCommand(), matrixCommand()};
        for (const CliCommand &command : drawCommands(DrawModule::withScanning))
            all.push_back(command);
        for (auto factory : {samplesCommand, startersCommand, libraryCommand})
            all.push_back(factory());
        return all;
    }();
    return commands;
}

const CliCommand *findCliCommand(const QString &name, const QStringList &arguments)
{
    // Commands that do not draw are found without loading a drawing module.
    static const std::vector<CliCommand> plain{encodeCommand(), matrixCommand(), samplesCommand(),
                                               startersCommand(), libraryCommand()};
    for (const CliCommand &command : plain)
        if (command.name == name)
            return &command;
    if (!drawCommandNames.contains(name))
        return nullptr;
    const DrawModule module = name == QLatin1String("export") && !mayVerify(arguments)
                                  ? DrawModule::exportOnly
                                  : DrawModule::withScanning;
    for (const CliCommand &command : drawCommands(module))
        if (command.name == name)
            return &command;
    return nullptr;
}

} // namespace velmora
