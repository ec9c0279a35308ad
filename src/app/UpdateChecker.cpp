/*
 * Reads the feed address, starts a download of it and turns the download's outcome into an
 * UpdateCheckResult sent through checkFinished. checkAtLaunch and checkNow both store the time of
 * the check in the settings before calling start. start drops any download still under way, so
 * only the latest one reaches finish, which clears m_download and sorts the result into an
 * outcome. With no feed, or when the download cannot start, the result is still emitted from the
 * event loop, after start has returned.
 */
#include "app/UpdateChecker.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTimer>

namespace velmora {

namespace {

const char *const feedSettingKey = "updates/feed";
const char *const lastCheckSettingKey = "updates/lastCheck";
// Handed to startFeedDownload as the time limit of the request, in milliseconds.
constexpr int requestTimeoutMs = 15000;

// This file's messages, in the "UpdateChecker" translation context.
struct UpdateCheckerText {
    Q_DECLARE_TR_FUNCTIONS(UpdateChecker)
};

} // namespace

// newest is tested before use, so a result marked updateAvailable without a release gives empty
// placeholders instead of a crash.
QString UpdateCheckResult::message() const
{
    switch (outcome) {
    case Outcome::updateAvailable:
        return UpdateCheckerText::tr("Velmora %1 is available; you have %2. Download it from %3.")
            .arg(newest ? newest->displayVersion : QString(), installedVersion,
                 newest ? newest->downloadUrl.toDisplayString() : QString());
    case Outcome::upToDate:
        return UpdateCheckerText::tr("Velmora %1 is the newest version.").arg(installedVersion);
    case Outcome::noFeed:
        return UpdateCheckerText::tr("This is Velmora %1. Updates come with your system's packages.")
            .arg(installedVersion);
    case Outcome::failed:
        return UpdateCheckerText::tr("Couldn't check for updates: %1").arg(errorText);
    }
    // Reached only for an Outcome value outside the four named ones, such as a cast integer.
    return {};
}

UpdateChecker::UpdateChecker(QString installedVersion, QObject *parent)
    : QObject(parent)
    , m_installedVersion(std::move(installedVersion))
{
}

QUrl UpdateChecker::feedUrl() const
{
    // The environment variable wins over the setting; a value of only spaces counts as unset.
    const QString fromEnvironment = qEnvironmentVariable("VELMORA_UPDATE_FEED").trimmed();
    if (!fromEnvironment.isEmpty())
        return QUrl::fromUserInput(fromEnvironment);
    const QString fromSettings = QSettings().value(feedSettingKey).toString().trimmed();
    if (!fromSettings.isEmpty())
        return QUrl::fromUserInput(fromSettings);
    return {};
}

bool UpdateChecker::checkAtLaunch(const QDateTime &now)
{
    if (feedUrl().isEmpty())
        return false;
    QSettings settings;
    const QDateTime last = settings.value(lastCheckSettingKey).toDateTime();
    // A stored time after now, as when the clock was set back, does not hold the check off; one 23
    // hours old does, one 25 hours old does not.
    if (last.isValid() && last <= now && last.secsTo(now) < 24 * 60 * 60)
        return false;
    // Stored before the request goes out, so a failed check still counts for the day.
    settings.setValue(lastCheckSettingKey, now);
    start(false);
    return true;
}

void UpdateChecker::checkNow()
{
    QSettings().setValue(lastCheckSettingKey, QDateTime::currentDateTimeUtc());
    start(true);
}

void UpdateChecker::start(bool userInitiated)
{
    if (m_download) {
        // Disconnecting first keeps the aborted download's late result from reaching finish; abort
        // is called by name because m_download is held only as a QObject.
        m_download->disconnect(this);
        QMetaObject::invokeMethod(m_download, "abort");
        m_download = nullptr;
    }
    UpdateCheckResult result;
    result.installedVersion = m_installedVersion;
    const QUrl url = feedUrl();
    if (!url.isEmpty()) {
        QString why;
        m_download = startFeedDownload(
            url, QStringLiteral("Velmora/%1").arg(m_installedVersion), requestTimeoutMs, this,
            [this, userInitiated](const FeedDownloadResult &download) { finish(download, userInitiated); },
            &why);
        // finish emits the result once the download ends.
        if (m_download)
            return;
        result.outcome = UpdateCheckResult::Outcome::failed;
        result.errorText = UpdateCheckerText::tr("the network part cannot be loaded (%1).").arg(why);
    }
    // Delivered from the event loop like every other result.
    QTimer::singleShot(0, this, [this, result, userInitiated] { emit checkFinished(result, userInitiated); });
}

void UpdateChecker::finish(const FeedDownloadResult &download, bool userInitiated)
{
    // Cleared first, so isChecking is already false for receivers of checkFinished.
    m_download = nullptr;
    UpdateCheckResult result;
    result.installedVersion = m_installedVersion;
    if (!download.errorText.isEmpty()) {
        result.outcome = UpdateCheckResult::Outcome::failed;
        result.errorText = download.errorText;
    } else {
        result.newest = newestRelease(download.body);
        if (!result.newest) {
            result.outcome = UpdateCheckResult::Outcome::failed;
            result.errorText = UpdateCheckerText::tr("the update feed holds no release.");
        } else if (compareVersions(result.newest->version, m_installedVersion) > 0) {
            result.outcome = UpdateCheckResult::Outcome::updateAvailable;
        } else {
            result.outcome = UpdateCheckResult::Outcome::upToDate;
        }
    }
    emit checkFinished(result, userInitiated);
}

} // namespace velmora
