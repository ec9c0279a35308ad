#pragma once

// Downloads for the update check. The network stack (QtNetwork and the TLS,
// proxy and Kerberos libraries below it) comes from a module loaded for the
// first download, so that a start without an update feed never maps it.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>

namespace velmora {

struct FeedDownloadResult {
    QByteArray body;
    QString errorText; ///< empty when the body arrived
    bool operator==(const FeedDownloadResult &) const = default;
};

using FeedDownloadDone = std::function<void(const FeedDownloadResult &)>;

/// Starts downloading `url` on the calling thread's event loop, which must be
/// the application's. `done` is called once, on `context`, unless `context`
/// is deleted or disconnected from the download first. The download (a
/// QNetworkReply) deletes itself once done; its `abort` slot stops it. Null,
/// with the reason in `why`, when the network module cannot be loaded.
QObject *startFeedDownload(const QUrl &url, const QString &userAgent, int timeoutMs, QObject *context,
                           FeedDownloadDone done, QString *why);

/// The network module's entry point: startFeedDownload without the loading.
struct StartFeedDownloadEntry {
    using Function = QObject *(*)(const QUrl &url, const QString &userAgent, int timeoutMs, QObject *context,
                                  const FeedDownloadDone &done);
    static constexpr char symbol[] = "velmoraStartFeedDownload";
    /// Raised whenever Function or what crosses it changes.
    static constexpr std::uint32_t signature = 1;
};

} // namespace velmora
