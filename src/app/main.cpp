// Velmora: make QR codes for links, text, Wi-Fi, contacts and more.

#include "app/ContentView.h"
#include "app/DesktopFiles.h"
#include "app/MainWindow.h"
#include "app/SingleInstance.h"
#include "app/VelmoraApp.h"
#include "base/Translations.h"
#include "kit/DeferredIconStyle.h"
#include "kit/LazyPngIcon.h"
#include "kit/SymbolIcons.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QImageReader>
#include <QThreadPool>
#include <QTimer>

#include <fontconfig/fontconfig.h>

#include <cstdio>

#include <thread>

int main(int argc, char **argv)
{
    // The first widget to measure text makes Qt read the fontconfig set-up,
    // about a tenth of the start-up. It is read on a second thread while the
    // application object is made and the command line read, and the
    // application waits for it before it builds its window. (A --help or
    // --version that exits meanwhile leaves it unfinished, harmlessly: it
    // only reads files.)
    std::jthread fontSetup([] { FcInit(); });
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Velmora"));
    QGuiApplication::setDesktopFileName(QStringLiteral("velmora"));
    QGuiApplication::setWindowIcon(velmora::lazyPngIcon(QStringLiteral(":/icons/velmora.png")));
    // The first image read that guesses its format loads every image-format
    // plugin. The style's icons are read so, and wait until they are drawn.
    // An icon theme's icons are read so too, and the first frame shows some:
    // with a theme, the plugins are loaded on a worker thread while the
    // window is being built instead of in its way. Without one, only a later
    // read (a logo, a dialog's icon) loads them.
    QApplication::setStyle(new velmora::DeferredIconStyle(QApplication::style()));
    if (velmora::symbolsComeFromIconTheme())
        QThreadPool::globalInstance()->start([] { QImageReader::supportedImageFormats(); });
    velmora::installTranslations();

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
    parser.addPositionalArgument(
        QStringLiteral("files"),
        QCoreApplication::translate("main", "Codes (.velmoracode) to open, styles (.velmorastyle) to add, or an image for the logo."),
        QStringLiteral("[FILE...]"));
    // For start-up checks that wait on the events themselves: exit 0 as soon
    // as the window's first frame was on screen and the start-up task
    // finished, writing "first frame" to standard output when that frame was.
    QCommandLineOption quitWhenStarted(QStringLiteral("quit-when-started"));
    quitWhenStarted.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(quitWhenStarted);
    parser.process(app);

    QStringList files;
    for (const QString &file : parser.positionalArguments())
        files << QFileInfo(file).absoluteFilePath();

    // The start that takes the instance lock runs the window for this
    // library; any other hands its files to that one and ends. The lock
    // holder may still be building its window, so a start waits for its
    // answer a while; when none comes (it hangs, or just went away) this
    // start becomes the instance if it can, else runs on alone.
    const QString socketPath = velmora::SingleInstance::defaultSocketPath();
    velmora::SingleInstance instance(socketPath);
    bool isInstance = instance.claim();
    if (!isInstance && !socketPath.isEmpty()) {
        constexpr int waitForInstanceMs = 10000;
        if (velmora::SingleInstance::handOver(socketPath, files, waitForInstanceMs))
            return 0;
        isInstance = instance.claim();
    }
    // Listening before the window is built: a start arriving meanwhile
    // waits in the queue instead of finding nobody.
    if (isInstance)
        instance.listen();

    fontSetup.join();
    velmora::VelmoraApp velmora(QCoreApplication::applicationVersion());
    velmora::MainWindow *window = velmora.window();
    velmora::DesktopFiles desktopFiles(window->content(), velmora.store(), velmora.styleStore(), window);
    QObject::connect(&instance, &velmora::SingleInstance::filesReceived, window,
                     [window, &desktopFiles](const QStringList &handed, int notSent) {
                         window->showNormal();
                         window->raise();
                         window->activateWindow();
                         desktopFiles.openInBatches(handed, notSent);
                     });
    window->show();
    if (!files.isEmpty())
        QTimer::singleShot(0, window, [&desktopFiles, files] { desktopFiles.openInBatches(files); });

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
    if (parser.isSet(quitWhenStarted)) {
        const auto quitIfStarted = [&velmora] {
            if (velmora.window()->isFirstFrameShown() && velmora.isStartupDone())
                QCoreApplication::exit(0);
        };
        // For start-up benchmarks, which time the first frame as well.
        QObject::connect(window, &velmora::MainWindow::firstFrameShown, &app, [quitIfStarted] {
            std::fputs("first frame\n", stdout);
            std::fflush(stdout);
            quitIfStarted();
        });
        QObject::connect(&velmora, &velmora::VelmoraApp::startupFinished, &app, quitIfStarted,
                         Qt::QueuedConnection);
    }
    return app.exec();
}
