// The application object around the window: the start-up road and the
// update check's alert.

#include "MainWindowTestSupport.h"

namespace {

// Serves one appcast naming release `version` to every request on loopback.
class FeedServer {
public:
    explicit FeedServer(const QByteArray &version)
    {
        // The version is inserted into the attribute as it is, so callers pass it already
        // XML-escaped.
        const QByteArray feed = "<?xml version=\"1.0\"?><rss version=\"2.0\" "
                                "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
                                "<channel><item><title>Velmora</title><enclosure url=\"https://example.org/v.tar.gz\" "
                                "sparkle:version=\""
                                + version + "\"/></item></channel></rss>";
        // Listens on a free loopback port, which is then written into the feed URL.
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, feed] {
            QTcpSocket *socket = server.nextPendingConnection();
            // Any request is answered with the whole feed, then the connection closes;
            // Content-Length marks the end of the body.
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, feed] {
                socket->readAll();
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(feed.size())
                              + "\r\nConnection: close\r\n\r\n" + feed);
                socket->disconnectFromHost();
            });
        });
        qputenv("VELMORA_UPDATE_FEED", QStringLiteral("http://127.0.0.1:%1/appcast.xml")
                                           .arg(server.serverPort())
                                           .toUtf8());
        // Without this, a check stored by an earlier run could make the launch check skip.
        QSettings().remove(QStringLiteral("updates/lastCheck")); // no once-a-day skip
    }
    // Only the variable is removed here; the server closes along with the object.
    ~FeedServer() { qunsetenv("VELMORA_UPDATE_FEED"); }

    QTcpServer server;
};

QMessageBox *updateAlert(const VelmoraApp &app)
{
    // Looks up the alert by object name under the window; null while no alert exists.
    return app.window()->findChild<QMessageBox *>(QStringLiteral("updateAlert"));
}

} // namespace

TEST(VelmoraApp, StartsUpWhenTheWindowFirstShows)
{
    QTemporaryDir codes, styles;
    VelmoraApp app(QStringLiteral("1.0"), codes.path(), styles.path());
    // The default size, or less on a screen without room for it.
    const QRect available = app.window()->screen()->availableGeometry();
    // Holds exactly when the window is no larger than 1060×720 in either direction.
    EXPECT_EQ(app.window()->size(), QSize(1060, 720).boundedTo(app.window()->size()));
    // The window also fits inside the screen's available area.
    EXPECT_EQ(app.window()->size().boundedTo(available.size()), app.window()->size());
    // Only a screen with at least 1060×800 available must give the exact default size.
    if (available.width() >= 1060 && available.height() >= 800) {
        EXPECT_EQ(app.window()->size(), QSize(1060, 720));
    }
    QSignalSpy finished(&app, &VelmoraApp::startupFinished);
    // A short wait lets queued events run, showing that building the app alone starts nothing.
    QTest::qWait(50);
    EXPECT_EQ(finished.count(), 0) << "nothing starts before the window shows";
    EXPECT_FALSE(app.store()->isLoaded()) << "the library is read once the window's first frame is on screen";

    app.window()->show();
    // The signal may already have fired during show, so the count is checked before waiting.
    ASSERT_TRUE(finished.count() == 1 || finished.wait(5000));
    ASSERT_TRUE(waitFor([&] { return app.store()->isLoaded(); }));
    EXPECT_TRUE(app.window()->isFirstFrameShown());
    // Six starter styles are added to the empty styles folder.
    EXPECT_EQ(app.styleStore()->styles().size(), 6) << "the starter styles are added";
    EXPECT_TRUE(app.store()->codes().isEmpty()) << "samples come only on request";
    app.window()->hide();
    // Hiding and showing again must not start up a second time.
    app.window()->show();
    QTest::qWait(50);
    EXPECT_EQ(finished.count(), 1) << "once per window";

    // Without a feed the launch check stays silent and the menu item answers.
    EXPECT_FALSE(updateAlert(app));
    app.window()->action(QStringLiteral("action.checkForUpdates"))->trigger();
    // With no feed set, the menu check still answers with an alert naming the running version.
    ASSERT_TRUE(waitFor([&] { return updateAlert(app) != nullptr; }));
    EXPECT_EQ(updateAlert(app)->windowTitle(), QStringLiteral("Velmora"));
    EXPECT_TRUE(updateAlert(app)->text().startsWith(QStringLiteral("This is Velmora 1.0.")));
}

TEST(VelmoraApp, TheLaunchCheckSpeaksOnlyOfANewerRelease)
{
    struct Row {
        const char *name;
        QByteArray served; // XML-escaped as it stands in the feed
        bool speaks;
        QString shown; // part of the message, as the user reads it
    };
    const Row rows[] = {
        {"up to date", "1.0", false, {}},
        {"newer release", "1.2", true, QStringLiteral("1.2")},
        {"markup in the feed's version stays text", "1.2 &lt;b&gt;beta&lt;/b&gt;", true,
         QStringLiteral("Velmora 1.2 <b>beta</b> is available")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FeedServer feed(row.served);
        QTemporaryDir codes, styles;
        VelmoraApp app(QStringLiteral("1.0"), codes.path(), styles.path());
        // Building the app starts the launch check, so the spy waits for that check's result.
        QSignalSpy checked(app.updater(), &UpdateChecker::checkFinished);
        ASSERT_TRUE(checked.wait(10000));
        // A short further wait lets the alert appear after the result is handled.
        QTest::qWait(20);
        ASSERT_EQ(updateAlert(app) != nullptr, row.speaks);
        if (row.speaks) {
            EXPECT_TRUE(updateAlert(app)->text().contains(row.shown))
                << updateAlert(app)->text().toStdString();
            // The escaped markup of the third row must show as literal tags, not as formatting.
            EXPECT_TRUE(showsPlainText(*updateAlert(app)));
        }
    }
}
