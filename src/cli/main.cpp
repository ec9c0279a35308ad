// velmora-cli: the Velmora core for scripts and batch work. Commands are
// listed in CliCommands.cpp; everything else happens in runCli.

#include "cli/CliOutput.h"
#include "base/Translations.h"
#include "cli/CliRunner.h"

#include <QCoreApplication>

#include <csignal>
#include <cstring>

int main(int argc, char **argv)
{
    // The version needs neither the application object nor translations, so
    // it is told before they are set up. Should standard output refuse it,
    // the full path below tries again and reports why in the user's language.
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0
        && !velmora::writeStandardOutput(QByteArrayLiteral("velmora-cli " VELMORA_VERSION "\n")))
        return 0;
    // Past a file-size limit (ulimit -f) a write fails with EFBIG instead of
    // killing the process, so every writer removes its temporary and says why.
    std::signal(SIGXFSZ, SIG_IGN);
    velmora::silenceLibraryNotes();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    velmora::installTranslations();
    return velmora::runCli(QCoreApplication::arguments());
}
