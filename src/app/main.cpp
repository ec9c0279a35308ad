// Velmora: make QR codes for links, text, Wi-Fi, contacts and more.

#include "app/MainWindow.h"
#include "app/VelmoraApp.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Velmora"));
    QGuiApplication::setDesktopFileName(QStringLiteral("velmora"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/velmora.png")));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QCoreApplication::translate("main", "Make QR codes for links, text, Wi-Fi and more."));
    parser.addHelpOption();
    parser.addVersionOption();
    // For start-up checks: quit after the given time, exiting 0 only when the
    // window showed and the start-up task finished.
    QCommandLineOption quitAfter(QStringLiteral("quit-after-ms"), QString(), QStringLiteral("ms"));
    quitAfter.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(quitAfter);
    parser.process(app);

    velmora::VelmoraApp velmora(QCoreApplication::applicationVersion());
    velmora.window()->show();

    if (parser.isSet(quitAfter)) {
        bool valid = false;
        const int ms = parser.value(quitAfter).toInt(&valid);
        if (!valid || ms < 0)
            parser.showHelp(1);
        QTimer::singleShot(ms, &app, [&velmora] {
            const bool healthy = velmora.window()->isVisible() && velmora.isStartupDone();
            QCoreApplication::exit(healthy ? 0 : 3);
        });
    }
    return app.exec();
}
