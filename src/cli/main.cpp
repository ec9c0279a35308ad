// velmora-cli: the Velmora core for scripts and batch work. Commands are
// listed in CliCommands.cpp; everything else happens in runCli.

#include "cli/CliOutput.h"
#include "base/Translations.h"
#include "cli/CliRunner.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    velmora::silenceLibraryNotes();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    velmora::installTranslations();
    return velmora::runCli(QCoreApplication::arguments());
}
