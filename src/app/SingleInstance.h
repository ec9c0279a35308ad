#pragma once

// One Velmora window per library: a second start hands the files it was given
// to the running window through a local socket and ends, instead of opening
// the same library twice. The socket is a plain Unix-domain one: QtNetwork's
// local sockets would map the network stack (TLS, proxy and Kerberos
// libraries) into every start for a few bytes.

#include <QObject>
#include <QString>
#include <QStringList>

class QSocketNotifier;

namespace velmora {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    /// The socket of the instance that owns the library under the current
    /// data folder: in the user's runtime folder, named after that data
    /// folder, so separate libraries (and tests) never meet.
    static QString defaultSocketPath();

    /// Gives `files` (absolute paths; may be empty, then the running window
    /// just comes forward) to the instance listening on `socketPath`. True
    /// when it took them; false when none answers within `timeoutMs`.
    static bool handOver(const QString &socketPath, const QStringList &files, int timeoutMs = 3000);

    explicit SingleInstance(const QString &socketPath, QObject *parent = nullptr);
    ~SingleInstance() override;

    /// Starts answering on the socket, replacing one a crashed instance left
    /// behind; false when that fails (the app then runs on alone).
    bool listen();

signals:
    /// Another start handed over these files.
    void filesReceived(const QStringList &files);

private:
    void acceptWaiting(QSocketNotifier *accepting);
    void serve(int client);

    QString m_socketPath;
    int m_listener = -1;
    quint64 m_socketInode = 0; ///< of the socket file this instance made
};

} // namespace velmora
