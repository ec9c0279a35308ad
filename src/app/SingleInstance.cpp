#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#include "base/PrivateFolder.h"

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace velmora {

namespace {

// A request is the paths, one per line in percent-encoded UTF-8 (a file name
// may hold a line feed), then, when the start was given more paths than it
// may send, "+" and their count on a line, and an empty line; the answer is
// "ok" and a line feed once the files are taken.
constexpr int retryAcceptMs = 100;
constexpr int retryConnectMs = 20;

/// The socket address of `path`; nothing when the path is too long for one.
std::optional<sockaddr_un> socketAddress(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (encoded.isEmpty() || size_t(encoded.size()) >= sizeof(address.sun_path))
        return std::nullopt;
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    return address;
}

/// Waits until `fd` is ready for `events` or the deadline passes.
bool waitFor(int fd, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, int(deadline.remainingTime()));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

/// The user id of the process at the other end of a connected Unix socket
/// (for a listening socket's peer: the process that listens), or nothing
/// when the system cannot tell.
std::optional<uid_t> peerUser(int fd)
{
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof(credentials))
        return std::nullopt;
    return credentials.uid;
}

bool isOwnUser(int fd)
{
    return peerUser(fd) == ::geteuid();
}

/// True when `path` is a folder of this user that nobody else may enter,
/// not a symbolic link.
bool isPrivateFolder(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode)
           && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

/// Closes the descriptor when it goes out of scope.
struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    explicit Descriptor(int descriptor)
        : fd(descriptor)
    {
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

std::optional<QString> SingleInstance::runtimeFolder()
{
    // A runtime folder inherited from another user (su, sudo) or opened to
    // others is no place for the socket.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(runtime))
        return runtime;
    // In the user's own cache folder, which others cannot make entries in;
    // per machine, for a home folder shared between machines.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir().mkpath(cache))
        return std::nullopt;
    QString host = QSysInfo::machineHostName().left(64);
    for (QChar &c : host)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'-' && c != u'.')
            c = u'_';
    return privateFolder(cache, QStringLiteral("velmora-") + host);
}

QString SingleInstance::defaultSocketPath()
{
    const std::optional<QString> folder = runtimeFolder();
    if (!folder)
        return {};
    const QByteArray library =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toUtf8();
    const QByteArray key = QCryptographicHash::hash(library, QCryptographicHash::Sha1).toHex().left(16);
    return QDir(*folder).filePath(QStringLiteral("velmora-%1.socket").arg(QString::fromLatin1(key)));
}

bool SingleInstance::handOver(const QString &socketPath, const QStringList &files, int timeoutMs,
                              const HandOverLimits &limits)
{
    const std::optional<sockaddr_un> address = socketAddress(socketPath);
    if (!address)
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    // A local connection is made or refused at once. A refused one is tried
    // again: the instance may hold its lock and not listen yet. The exchange
    // that follows waits no longer than the deadline either.
    Descriptor socket;
    for (;;) {
        Descriptor attempt{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
        if (attempt.fd < 0)
            return false;
        if (::connect(attempt.fd, reinterpret_cast<const sockaddr *>(&*address), sizeof(*address)) == 0) {
            socket.fd = std::exchange(attempt.fd, -1);
            break;
        }
        const int error = errno;
        if ((error != ENOENT && error != ECONNREFUSED && error != EAGAIN && error != EINTR) || deadline.hasExpired())
            return false;
        QThread::msleep(retryConnectMs);
    }
    // Nothing goes to a listener of another user, whoever made the path.
    if (!isOwnUser(socket.fd) || ::fcntl(socket.fd, F_SETFL, O_NONBLOCK) != 0)
        return false;

    QByteArray request;
    qsizetype sentFiles = 0;
    for (const QString &file : files) {
        const QByteArray line = file.toUtf8().toPercentEncoding() + '\n';
        // Room is kept for the count line and the end of the request.
        if (sentFiles == limits.maxFiles || request.size() + line.size() + 16 > limits.maxRequestBytes)
            break;
        request += line;
        ++sentFiles;
    }
    if (sentFiles < files.size())
        request += '+' + QByteArray::number(files.size() - sentFiles) + '\n';
    request += '\n';
    for (qsizetype sent = 0; sent < request.size();) {
        const ssize_t written = ::send(socket.fd, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
        if (written > 0)
            sent += written;
        else if (written < 0 && errno == EINTR)
            continue;
        else if (written < 0 && errno == EAGAIN && waitFor(socket.fd, POLLOUT, deadline))
            continue;
        else
            return false;
    }

    QByteArray answer;
    while (!answer.contains('\n')) {
        char buffer[64];
        const ssize_t got = ::recv(socket.fd, buffer, sizeof(buffer), 0);
        if (got > 0)
            answer.append(buffer, got);
        else if (got < 0 && errno == EINTR)
            continue;
        else if (got < 0 && errno == EAGAIN && waitFor(socket.fd, POLLIN, deadline))
            continue;
        else
            return false;
    }
    return answer == "ok\n";
}

SingleInstance::SingleInstance(const QString &socketPath, QObject *parent, const HandOverLimits &limits)
    : QObject(parent)
    , m_socketPath(socketPath)
    , m_limits(limits)
{
}

SingleInstance::~SingleInstance()
{
    // The lock goes last, once the socket file is gone, so that the next
    // instance finds a clean place.
    const Descriptor lock{m_lock};
    if (m_listener < 0)
        return;
    // Connections still being read end with the instance.
    for (const QSocketNotifier *each : findChildren<QSocketNotifier *>())
        if (each->isEnabled() && each->socket() != m_listener)
            ::close(int(each->socket()));
    ::close(m_listener);
    // The socket file goes with the instance, unless a later one has taken
    // the path meanwhile.
    struct stat onDisk {};
    if (::stat(QFile::encodeName(m_socketPath).constData(), &onDisk) == 0 && onDisk.st_ino == m_socketInode)
        ::unlink(QFile::encodeName(m_socketPath).constData());
}

bool SingleInstance::claim()
{
    if (m_lock >= 0)
        return true;
    if (m_socketPath.isEmpty())
        return false;
    Descriptor lock{::open(QFile::encodeName(m_socketPath + QStringLiteral(".lock")).constData(),
                           O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)};
    if (lock.fd < 0)
        return false;
    while (::flock(lock.fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR)
            return false;
    }
    m_lock = std::exchange(lock.fd, -1);
    return true;
}

bool SingleInstance::listen()
{
    const std::optional<sockaddr_un> address = socketAddress(m_socketPath);
    // Bound under a name of its own and made the user's alone before it takes
    // the real name, so that nobody else can connect in between. Taking the
    // name replaces a socket that nobody answered on before we got here: one
    // a crashed instance left behind.
    const QString binding = m_socketPath + QStringLiteral(".%1").arg(::getpid());
    const std::optional<sockaddr_un> bindAddress = socketAddress(binding);
    if (!address || !bindAddress)
        return false;
    Descriptor listener{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)};
    if (listener.fd < 0)
        return false;
    const QByteArray bindingName = QFile::encodeName(binding);
    ::unlink(bindingName.constData());
    if (::bind(listener.fd, reinterpret_cast<const sockaddr *>(&*bindAddress), sizeof(*bindAddress)) != 0)
        return false;
    struct stat bound {};
    if (::chmod(bindingName.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(listener.fd, SOMAXCONN) != 0
        || ::stat(bindingName.constData(), &bound) != 0
        || ::rename(bindingName.constData(), QFile::encodeName(m_socketPath).constData()) != 0) {
        ::unlink(bindingName.constData());
        return false;
    }
    m_socketInode = bound.st_ino;
    m_listener = std::exchange(listener.fd, -1);
    auto *accepting = new QSocketNotifier(m_listener, QSocketNotifier::Read, this);
    connect(accepting, &QSocketNotifier::activated, this, [this, accepting] { acceptWaiting(accepting); });
    return true;
}

void SingleInstance::acceptWaiting(QSocketNotifier *accepting)
{
    for (;;) {
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client >= 0) {
            // Another user's process never gets a word in, and a crowd of
            // connections is turned away rather than held.
            if (!isOwnUser(client) || m_connections >= m_limits.maxConnections)
                ::close(client);
            else
                serve(client);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            // Out of descriptors or memory: the waiting connection stays
            // queued, so listening on at once would only spin. Try again in
            // a moment.
            accepting->setEnabled(false);
            QTimer::singleShot(retryAcceptMs, accepting, [accepting] { accepting->setEnabled(true); });
        }
        return;
    }
}

void SingleInstance::serve(int client)
{
    // The request may come in pieces; the connection lives until it is whole,
    // past the limits, too slow, or the other side goes.
    ++m_connections;
    auto *reading = new QSocketNotifier(client, QSocketNotifier::Read, this);
    auto *timeLimit = new QTimer(reading);
    auto request = std::make_shared<QByteArray>();
    const auto finish = [this, reading, client] {
        if (!reading->isEnabled())
            return;
        --m_connections;
        reading->setEnabled(false);
        reading->deleteLater();
        ::close(client);
    };
    timeLimit->setSingleShot(true);
    connect(timeLimit, &QTimer::timeout, this, finish);
    timeLimit->start(m_limits.requestTime);
    connect(reading, &QSocketNotifier::activated, this, [this, client, request, finish] {
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::recv(client, buffer, sizeof(buffer), 0);
            if (got > 0) {
                request->append(buffer, got);
                if (request->size() > m_limits.maxRequestBytes)
                    return finish();
                continue;
            }
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && errno == EAGAIN)
                break;
            return finish(); // the other side went, or the connection failed
        }
        if (!request->endsWith("\n\n") && *request != "\n")
            return;
        QStringList files;
        int notSent = 0;
        for (const QByteArray &line : request->split('\n')) {
            if (line.startsWith('+'))
                notSent = std::max(0, line.mid(1).toInt());
            else if (!line.isEmpty())
                files << QString::fromUtf8(QByteArray::fromPercentEncoding(line));
        }
        if (files.size() > m_limits.maxFiles)
            return finish();
        // Three bytes into a fresh connection's empty buffer.
        ::send(client, "ok\n", 3, MSG_NOSIGNAL);
        finish();
        emit filesReceived(files, notSent);
    });
}

} // namespace velmora
