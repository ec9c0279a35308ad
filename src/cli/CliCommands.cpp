#include "cli/CliCommands.h"

#include "cli/CliOutput.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <dlfcn.h>

namespace velmora {

// The commands that need no drawing, defined in their own files (e.g.
// EncodeCommand.cpp) and listed in this folder's CMakeLists.txt.
CliCommand encodeCommand();
CliCommand matrixCommand();
CliCommand samplesCommand();
CliCommand startersCommand();
CliCommand libraryCommand();

namespace {

/// Names of the commands the drawing module provides.
const QStringList drawCommandNames{QStringLiteral("export"), QStringLiteral("batch"),
                                   QStringLiteral("check")};

/// The drawing module's commands; loaded once, on first use. Loading it maps
/// QtGui, cairo and everything below them, about four fifths of a start-up
/// that does not need them. Empty, with a message, when it cannot be loaded.
const std::vector<CliCommand> &drawCommands()
{
    static const std::vector<CliCommand> commands = [] {
        std::vector<CliCommand> loaded;
        const QString here = QCoreApplication::applicationDirPath();
        const QStringList candidates{here + QStringLiteral("/" VELMORA_CLI_MODULE),
                                     here + QStringLiteral("/" VELMORA_CLI_MODULE_INSTALLED)};
        QString why;
        for (const QString &path : candidates) {
            void *module = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
            if (!module) {
                if (why.isEmpty() || QFileInfo::exists(path))
                    why = QString::fromLocal8Bit(::dlerror());
                continue;
            }
            using Entry = void (*)(std::vector<CliCommand> *);
            if (const auto entry = reinterpret_cast<Entry>(::dlsym(module, "velmoraDrawCommands"))) {
                entry(&loaded);
                return loaded; // the module stays loaded until the process ends
            }
            why = QString::fromLocal8Bit(::dlerror());
        }
        printMessage(QCoreApplication::translate("VelmoraCli", "cannot load the drawing commands: %1")
                         .arg(why));
        return loaded;
    }();
    return commands;
}

} // namespace

const std::vector<CliCommand> &cliCommands()
{
    // In the order --help lists them.
    static const std::vector<CliCommand> commands = [] {
        std::vector<CliCommand> all{encodeCommand(), matrixCommand()};
        for (const CliCommand &command : drawCommands())
            all.push_back(command);
        for (auto factory : {samplesCommand, startersCommand, libraryCommand})
            all.push_back(factory());
        return all;
    }();
    return commands;
}

const CliCommand *findCliCommand(const QString &name)
{
    // Commands that do not draw are found without loading the drawing module.
    static const std::vector<CliCommand> plain{encodeCommand(), matrixCommand(), samplesCommand(),
                                               startersCommand(), libraryCommand()};
    for (const CliCommand &command : plain)
        if (command.name == name)
            return &command;
    if (!drawCommandNames.contains(name))
        return nullptr;
    for (const CliCommand &command : drawCommands())
        if (command.name == name)
            return &command;
    return nullptr;
}

std::optional<CliFailure> unexpectedArguments(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return std::nullopt;
    return CliFailure{CliExit::badUsage,
                      QCoreApplication::translate("VelmoraCli", "unexpected argument \"%1\"")
                          .arg(arguments.first())};
}

} // namespace velmora
