#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace velmora {

namespace {

// A request is the paths, one per line in percent-encoded UTF-8 (a file name
// may hold a line feed), and an empty line; the
// answer is "ok" and a line feed once the files are taken.
constexpr qint64 maxRequestBytes = 1024 * 1024;
constexpr int retryAcceptMs = 100;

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

/// Closes the descriptor when it goes out of scope.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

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
    const std::optional<sockaddr_un> address = socketAddress(socketPath);
    if (!address)
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    // A local connection is made or refused at once; only the exchange that
    // follows waits, and no longer than the deadline.
    Descriptor socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    if (socket.fd < 0 || ::connect(socket.fd, reinterpret_cast<const sockaddr *>(&*address), sizeof(*address)) != 0
        || ::fcntl(socket.fd, F_SETFL, O_NONBLOCK) != 0)
        return false;

    QByteArray request;
    for (const QString &file : files)
        request += file.toUtf8().toPercentEncoding() + '\n';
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

SingleInstance::SingleInstance(const QString &socketPath, QObject *parent)
    : QObject(parent)
    , m_socketPath(socketPath)
{
}

SingleInstance::~SingleInstance()
{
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
    // too large, or the other side goes.
    auto *reading = new QSocketNotifier(client, QSocketNotifier::Read, this);
    auto request = std::make_shared<QByteArray>();
    const auto finish = [reading, client] {
        reading->setEnabled(false);
        reading->deleteLater();
        ::close(client);
    };
    connect(reading, &QSocketNotifier::activated, this, [this, client, request, finish] {
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::recv(client, buffer, sizeof(buffer), 0);
            if (got > 0) {
                request->append(buffer, got);
                if (request->size() > maxRequestBytes)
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
        for (const QByteArray &line : request->split('\n'))
            if (!line.isEmpty())
                files << QString::fromUtf8(QByteArray::fromPercentEncoding(line));
        // Three bytes into a fresh connection's empty buffer.
        ::send(client, "ok\n", 3, MSG_NOSIGNAL);
        finish();
        emit filesReceived(files);
    });
}

} // namespace velmora
