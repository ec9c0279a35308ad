/*
 * Loads the network module on the first call only; a failed load is remembered, and its reason is
 * handed out on every later call.
 */
#include "app/FeedDownload.h"

#include "base/Modules.h"

namespace velmora {

QObject *startFeedDownload(const QUrl &url, const QString &userAgent, int timeoutMs, QObject *context,
                           FeedDownloadDone done, QString *why)
{
    static QString loadFailure;
    static const auto entry = moduleEntry<StartFeedDownloadEntry>(QStringLiteral("velmora-net.so"), &loadFailure);
    if (!entry) {
        if (why)
            *why = loadFailure;
        return nullptr;
    }
    return entry(url, userAgent, timeoutMs, context, done);
}

} // namespace velmora
