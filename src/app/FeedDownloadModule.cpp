// The network module: one function that downloads a URL with QtNetwork.

#include "app/FeedDownload.h"
#include "base/ModuleStamp.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

extern "C" Q_DECL_EXPORT QObject *velmoraStartFeedDownload(const QUrl &url, const QString &userAgent,
                                                           int timeoutMs, QObject *context,
                                                           const velmora::FeedDownloadDone &done)
{
    // One manager, on the application's thread, living as long as the
    // application object.
    static QPointer<QNetworkAccessManager> network;
    if (!network)
        network = new QNetworkAccessManager(QCoreApplication::instance());
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    QNetworkReply *reply = network->get(request);
    // Gone once done, whether or not anyone still waits for it.
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, done] {
        velmora::FeedDownloadResult result;
        if (reply->error() == QNetworkReply::NoError)
            result.body = reply->readAll();
        else
            result.errorText = reply->errorString();
        done(result);
    });
    return reply;
}

VELMORA_MODULE_STAMP(velmora::StartFeedDownloadEntry, velmoraStartFeedDownload)
