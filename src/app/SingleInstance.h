#pragma once

// One Velmora window per library: a second start hands the files it was given
// to the running window through a local socket and ends, instead of opening
// the same library twice. The socket is a plain Unix-domain one: QtNetwork's
// local sockets would map the network stack (TLS, proxy and Kerberos
// libraries) into every start for a few bytes.
//
// Only the user's own processes take part. The socket and the instance lock
// live in a folder only the user may enter, the instance hears only
// connections from its own user, and a second start speaks only to a
// listener of its own user. Which start runs the window is decided by a lock
// held for the life of the instance, so two starts at one moment give one
// window.

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

class QSocketNotifier;

namespace velmora {

/// What one hand-over may carry and how long its parts may take. Bounds, so
/// that no start (or anybody else of the same user) can keep the window busy
/// for long or make it hold much memory.
struct HandOverLimits {
    /// Paths in one request; a start given more sends these and the count of
    /// the others, which the window names as not opened.
    int maxFiles = 1000;
    /// Bytes of one request: 1000 paths of a few hundred bytes, percent-encoded.
    qint64 maxRequestBytes = 1024 * 1024;
    /// How long a connection may take to deliver its request.
    std::chrono::milliseconds requestTime{2000};
    /// Connections being read at once; more are closed at once.
    int maxConnections = 8;
    bool operator==(const HandOverLimits &) const = default;
};

class SingleInstance : public QObject {
    Q_OBJECT
public:
    /// The folder the socket and lock live in: $XDG_RUNTIME_DIR when it is a
    /// folder of this user that nobody else may enter, else
    /// "velmora-<host name>" in the user's cache folder, made with mode 0700
    /// and used only while it is the user's and closed to others (never a
    /// name in a shared temporary folder, which anybody could make first).
    /// Nothing when neither can be had.
    static std::optional<QString> runtimeFolder();

    /// The socket of the instance that owns the library under the current
    /// data folder: in runtimeFolder, named after that data folder, so
    /// separate libraries (and tests) never meet. Empty without a runtime
    /// folder.
    static QString defaultSocketPath();

    /// Gives `files` (absolute paths; may be empty, then the running window
    /// just comes forward) to the instance listening on `socketPath`, once it
    /// is sure that instance runs as this user. A connection that is refused
    /// is tried again until the deadline, since the instance may be starting.
    /// True when it took them; false when none of this user answers within
    /// `timeoutMs`. Paths past the limits are not sent; the instance is told
    /// how many.
    static bool handOver(const QString &socketPath, const QStringList &files, int timeoutMs = 3000,
                         const HandOverLimits &limits = {});

    explicit SingleInstance(const QString &socketPath, QObject *parent = nullptr,
                            const HandOverLimits &limits = {});
    ~SingleInstance() override;

    /// Takes the instance lock beside the socket, without waiting: true when
    /// this process is the instance, which it stays for its life; false when
    /// another process is (or the lock cannot be had).
    bool claim();

    /// Starts answering on the socket, replacing one a crashed instance left
    /// behind; false when that fails (the app then runs on alone).
    bool listen();

signals:
    /// Another start handed over these files; it was given `notSent` more
    /// that the limits kept it from sending.
    void filesReceived(const QStringList &files, int notSent);

private:
    void acceptWaiting(QSocketNotifier *accepting);
    void serve(int client);

    QString m_socketPath;
    HandOverLimits m_limits;
    int m_listener = -1;
    int m_lock = -1;
    int m_connections = 0;     ///< being read now
    quint64 m_socketInode = 0; ///< of the socket file this instance made
};

} // namespace velmora
