#pragma once

// Looks for a newer release in an update feed: once at launch (at most once a
// day) and whenever the user asks. The feed comes from VELMORA_UPDATE_FEED or
// the setting "updates/feed"; without one, releases come with the system's
// packages and a check only reports the installed version. Requests run on
// the event loop and never block the UI.

#include "app/FeedDownload.h"
#include "app/ReleaseFeed.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <optional>

namespace velmora {

struct UpdateCheckResult {
    enum class Outcome {
        upToDate,
        updateAvailable,
        noFeed,
        failed,
    };
    Outcome outcome = Outcome::noFeed;
    QString installedVersion;
    std::optional<ReleaseFeedItem> newest; ///< set when the feed named a release
    QString errorText;                     ///< set when the check failed

    /// One or two sentences for the user, localised.
    QString message() const;
};

class UpdateChecker : public QObject {
    Q_OBJECT
public:
    explicit UpdateChecker(QString installedVersion, QObject *parent = nullptr);

    /// The configured feed, or an empty URL when none is set.
    QUrl feedUrl() const;

    /// Checks unless a check already ran within the last day. Returns whether
    /// a check was started.
    bool checkAtLaunch(const QDateTime &now = QDateTime::currentDateTimeUtc());
    /// Checks now; a check already under way is restarted.
    void checkNow();

    bool isChecking() const { return !m_download.isNull(); }

signals:
    /// `userInitiated` is false for the launch check, which should only speak
    /// up when there is something new.
    void checkFinished(const velmora::UpdateCheckResult &result, bool userInitiated);

private:
    void start(bool userInitiated);
    void finish(const FeedDownloadResult &download, bool userInitiated);

    QString m_installedVersion;
    QPointer<QObject> m_download;
};

} // namespace velmora
