#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

namespace velmora {

namespace {

// A request is the paths, one per line in percent-encoded UTF-8 (a file name
// may hold a line feed), and an empty line; the
// answer is "ok" and a line feed once the files are taken.
constexpr qint64 maxRequestBytes = 1024 * 1024;

} // namespace

QString SingleInstance::defaultSocketPath()
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::tempPath();
    const QByteArray library =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toUtf8();
    const QByteArray key = QCryptographicHash::hash(library, QCryptographicHash::Sha1).toHex().left(16);
    return QDir(folder).filePath(QStringLiteral("velmora-%1-%2.socket").arg(::getuid()).arg(QString::fromLatin1(key)));
}

bool SingleInstance::handOver(const QString &socketPath, const QStringList &files, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray request;
    for (const QString &file : files)
        request += file.toUtf8().toPercentEncoding() + '\n';
    request += '\n';
    socket.write(request);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    return socket.readLine() == "ok\n";
}

SingleInstance::SingleInstance(const QString &socketPath, QObject *parent)
    : QObject(parent)
    , m_socketPath(socketPath)
{
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        // Nobody answered before we got here, so the socket is one a crashed
        // instance left behind.
        QLocalServer::removeServer(m_socketPath);
        if (!m_server->listen(m_socketPath))
            return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->bytesAvailable() > maxRequestBytes) {
                    socket->abort();
                    return;
                }
                const QByteArray buffered = socket->peek(socket->bytesAvailable());
                if (!buffered.endsWith("\n\n") && buffered != "\n")
                    return;
                const QByteArray request = socket->readAll();
                QStringList files;
                for (const QByteArray &line : request.split('\n'))
                    if (!line.isEmpty())
                        files << QString::fromUtf8(QByteArray::fromPercentEncoding(line));
                socket->write("ok\n");
                socket->flush();
                emit filesReceived(files);
            });
        }
    });
    return true;
}

} // namespace velmora
