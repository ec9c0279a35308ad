/*
 * Tests update checking against an appcast feed that is written to a temporary file or served by a
 * loopback HTTP server, with its location passed through the VELMORA_UPDATE_FEED environment
 * variable that Env sets. compareVersions and newestRelease are tested directly on a fixed feed.
 * The checker tests call checkNow or checkAtLaunch and then block in waitForResult until
 * checkFinished fires once, reading the result and the user-initiated flag from the signal's
 * arguments. Env must outlive each check, and the once-a-day test first clears the stored
 * last-check time so earlier runs cannot make it skip.
 */
#include "app/UpdateChecker.h"

#include <QEventLoop>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Three items: one with a version element, one whose version and short version are attributes of
// its enclosure, and one with no version, so the parser must read both forms and skip the last;
// 1.10 against 1.2 also tests numeric ordering.
const QByteArray feed = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">
  <channel>
    <title>Velmora</title>
    <item>
      <title>Velmora 1.2</title>
      <sparkle:version>1.2.0</sparkle:version>
      <enclosure url="https://example.org/velmora-1.2.tar.gz" length="1" type="application/octet-stream"/>
    </item>
    <item>
      <title>Velmora 1.10</title>
      <link>https://example.org/release-1.10</link>
      <enclosure url="https://example.org/velmora-1.10.tar.gz" sparkle:version="1.10.0" sparkle:shortVersionString="1.10"/>
    </item>
    <item>
      <title>No version here</title>
    </item>
  </channel>
</rss>)";

struct Env {
    // The variable is set on construction and removed on destruction, so the feed location lasts
    // exactly as long as the Env object's scope.
    explicit Env(const QByteArray &value) { qputenv("VELMORA_UPDATE_FEED", value); }
    ~Env() { qunsetenv("VELMORA_UPDATE_FEED"); }
};

// Writes the feed into `dir` and returns its file URL; empty when it cannot.
QByteArray feedFileUrl(const QTemporaryDir &dir)
{
    QFile file(dir.filePath("appcast.xml"));
    // A short write counts as a failure too; ADD_FAILURE fails the test but lets the caller go on
    // with an empty URL.
    if (!file.open(QIODevice::WriteOnly) || file.write(feed) != feed.size()) {
        ADD_FAILURE() << "cannot write " << file.fileName().toStdString();
        return {};
    }
    return QUrl::fromLocalFile(file.fileName()).toEncoded();
}

UpdateCheckResult waitForResult(UpdateChecker &checker, bool *userInitiated = nullptr)
{
    // The spy connects only after checkNow or checkAtLaunch has returned, so this relies on
    // checkFinished being emitted later from the event loop, not during that call.
    QSignalSpy spy(&checker, &UpdateChecker::checkFinished);
    // Waits up to ten seconds, and exactly one emission is expected per check.
    EXPECT_TRUE(spy.wait(10000));
    EXPECT_EQ(spy.count(), 1);
    // On timeout a default result is returned, so the caller's checks fail instead of reading an
    // empty spy.
    if (spy.isEmpty())
        return {};
    if (userInitiated)
        *userInitiated = spy.first().at(1).toBool();
    return spy.first().at(0).value<UpdateCheckResult>();
}

} // namespace

// Lets QVariant hold UpdateCheckResult, which value<UpdateCheckResult>() needs to read it back
// from the spy's arguments.
Q_DECLARE_METATYPE(velmora::UpdateCheckResult)

TEST(ReleaseFeed, ComparesDottedVersionsNumerically)
{
    // clang-format off
    struct Row {
        const char *a, *b;
        int sign;
    } rows[] = {
        {"1.10", "1.9", 1}, {"1.2", "1.2.0", 0},  {"2.0", "2.0beta", 1},
        {"0.9.9", "1.0", -1}, {"1.0.1", "1.0", 1}, {"3", "3.0.0", 0},
    };
    // clang-format on
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.a) + " vs " + row.b);
        const int result = compareVersions(QString::fromLatin1(row.a), QString::fromLatin1(row.b));
        // Only the sign is compared, as -1, 0 or 1: 1.10 beats 1.9 as numbers, missing parts count
        // as zero ("3" equals "3.0.0"), and "2.0" ranks above "2.0beta".
        EXPECT_EQ((result > 0) - (result < 0), row.sign);
    }
}

TEST(ReleaseFeed, PicksTheHighestVersionFromElementsOrEnclosureAttributes)
{
    const auto newest = newestRelease(feed);
    ASSERT_TRUE(newest);
    // 1.10.0 wins over 1.2.0 only because parts compare as numbers, and the display version comes
    // from the short version attribute.
    EXPECT_EQ(newest->version, "1.10.0");
    EXPECT_EQ(newest->displayVersion, "1.10");
    EXPECT_EQ(newest->downloadUrl, QUrl("https://example.org/velmora-1.10.tar.gz"));

    // An empty channel and malformed XML both give no release.
    EXPECT_FALSE(newestRelease("<rss><channel></channel></rss>"));
    EXPECT_FALSE(newestRelease("not xml at all <"));
}

TEST(UpdateChecker, ReadsAFeedFromAFileUrl)
{
    QTemporaryDir dir;
    Env env(feedFileUrl(dir));

    UpdateChecker older(QStringLiteral("1.9.3"));
    older.checkNow();
    bool userInitiated = false;
    UpdateCheckResult result = waitForResult(older, &userInitiated);
    // checkNow counts as a check the user asked for.
    EXPECT_TRUE(userInitiated);
    EXPECT_EQ(result.outcome, UpdateCheckResult::Outcome::updateAvailable);
    EXPECT_TRUE(result.message().contains("1.10"));

    UpdateChecker current(QStringLiteral("1.10.0"));
    current.checkNow();
    EXPECT_EQ(waitForResult(current).outcome, UpdateCheckResult::Outcome::upToDate);
}

TEST(UpdateChecker, ReadsAFeedServedOnLoopbackWithoutBlocking)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    // Each request gets one fixed HTTP reply carrying the whole feed, then the connection closes;
    // Content-Length marks where the body ends.
    QObject::connect(&server, &QTcpServer::newConnection, [&server] {
        QTcpSocket *socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            socket->readAll();
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\nContent-Length: "
                          + QByteArray::number(feed.size()) + "\r\nConnection: close\r\n\r\n" + feed);
            socket->disconnectFromHost();
        });
    });
    Env env(QStringLiteral("http://127.0.0.1:%1/appcast.xml").arg(server.serverPort()).toUtf8());

    UpdateChecker checker(QStringLiteral("1.0"));
    checker.checkNow();
    // checkNow must return while the request is still under way, and isChecking stays true until
    // the answer arrives.
    EXPECT_TRUE(checker.isChecking()); // returned before the answer arrived
    EXPECT_EQ(waitForResult(checker).outcome, UpdateCheckResult::Outcome::updateAvailable);
}

TEST(UpdateChecker, ReportsFailuresAndMissingFeeds)
{
    {
        // A file URL to a path that does not exist gives the failed outcome with an error text.
        Env env(QUrl::fromLocalFile("/nonexistent/velmora/appcast.xml").toEncoded());
        UpdateChecker checker(QStringLiteral("1.0"));
        checker.checkNow();
        const UpdateCheckResult result = waitForResult(checker);
        EXPECT_EQ(result.outcome, UpdateCheckResult::Outcome::failed);
        EXPECT_FALSE(result.errorText.isEmpty());
    }
    // Env is gone outside the block, so no feed is set and the outcome is noFeed; its message
    // still names the running version.
    UpdateChecker checker(QStringLiteral("1.0"));
    checker.checkNow();
    const UpdateCheckResult result = waitForResult(checker);
    EXPECT_EQ(result.outcome, UpdateCheckResult::Outcome::noFeed);
    EXPECT_TRUE(result.message().contains("1.0"));
}

TEST(UpdateChecker, ChecksAtLaunchAtMostOnceADay)
{
    QTemporaryDir dir;
    Env env(feedFileUrl(dir));
    // Removes the stored last-check time so a previous run cannot make the first launch check
    // skip.
    QSettings().remove("updates/lastCheck");

    const QDateTime monday(QDate(2026, 12, 7), QTime(9, 0), Qt::UTC);
    UpdateChecker checker(QStringLiteral("1.0"));
    // The launch time is passed in, so the test sets the day without waiting; the return value
    // tells whether a check started.
    EXPECT_TRUE(checker.checkAtLaunch(monday));
    // Starts true, so the check below proves the launch check reported false rather than leaving
    // the flag untouched.
    bool userInitiated = true;
    waitForResult(checker, &userInitiated);
    EXPECT_FALSE(userInitiated);
    // Six hours later is within the same day, so no check starts; a full day later one runs again.
    EXPECT_FALSE(checker.checkAtLaunch(monday.addSecs(6 * 3600)));
    EXPECT_TRUE(checker.checkAtLaunch(monday.addDays(1)));
    // Waits for the second check so it finishes inside the test.
    waitForResult(checker);
}
