#include "library/ItemFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

/// A folder only this user can enter: $XDG_RUNTIME_DIR/velmora-locks, or
/// <tmp>/velmora-locks-<uid> after checking that nobody else planted it.
/// Empty when neither can be had.
QString privateLockFolder()
{
    const auto usable = [](const QString &path) {
        const QByteArray native = QFile::encodeName(path);
        ::mkdir(native.constData(), 0700);
        struct stat info;
        return ::lstat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid()
               && (info.st_mode & 077) == 0;
    };
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) {
        const QString folder = runtime + QStringLiteral("/velmora-locks");
        if (usable(folder))
            return folder;
    }
    const QString fallback = QDir::tempPath() + QStringLiteral("/velmora-locks-%1").arg(::getuid());
    return usable(fallback) ? fallback : QString();
}

/// An exclusive advisory lock for writers of one record file, held while the
/// object lives. The lock file sits in the user's runtime directory, named
/// by a digest of the record's path, so sync folders collect no lock files
/// and every Velmora process of the user agrees on it. When no private lock
/// folder can be had (another user took its name in a shared temporary
/// directory), the record's folder itself is locked: coarser, but saves
/// still work and still exclude each other.
class WriterLock {
public:
    explicit WriterLock(const QString &recordPath)
    {
        const QFileInfo info(recordPath);
        QString folder = info.absoluteDir().canonicalPath();
        if (folder.isEmpty())
            folder = info.absolutePath();
        const QString lockDir = privateLockFolder();
        if (lockDir.isEmpty()) {
            m_fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        } else {
            const QByteArray key = QCryptographicHash::hash((folder + u'/' + info.fileName()).toUtf8(),
                                                            QCryptographicHash::Sha1)
                                       .toHex();
            const QByteArray lockPath =
                QFile::encodeName(lockDir + u'/' + QString::fromLatin1(key) + QStringLiteral(".lock"));
            m_fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        }
        if (m_fd < 0) {
            m_error = errno;
            return;
        }
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                m_error = errno;
                ::close(m_fd);
                m_fd = -1;
                return;
            }
        }
    }
    ~WriterLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // closing releases the lock
    }
    WriterLock(const WriterLock &) = delete;
    WriterLock &operator=(const WriterLock &) = delete;

    /// Zero when held, else the errno of the failure.
    int error() const { return m_error; }

private:
    int m_fd = -1;
    int m_error = 0;
};

bool writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd); // makes the rename itself durable; best effort
        ::close(fd);
    }
}

} // namespace

QByteArray withPlainSlashes(const QByteArray &json)
{
    qsizetype backslash = json.indexOf('\\');
    if (backslash < 0 || !json.contains("\\/"))
        return json;
    QByteArray plain;
    plain.reserve(json.size());
    qsizetype copied = 0;
    // An escape is a backslash and the character after it; only "\/" changes,
    // so "\\/" (an escaped backslash, then a slash) stays as it is.
    while (backslash >= 0 && backslash + 1 < json.size()) {
        if (json.at(backslash + 1) == '/') {
            plain.append(json.constData() + copied, backslash - copied);
            copied = backslash + 1;
        }
        backslash = json.indexOf('\\', backslash + 2);
    }
    plain.append(json.constData() + copied, json.size() - copied);
    return plain;
}

QString itemFileName(const QUuid &id, const char *extension)
{
    return uuidText(id) + u'.' + QLatin1String(extension);
}

std::optional<QString> writeFileAtomically(const QString &path, const QByteArray &bytes, Durability durability)
{
    const WriterLock lock(path);
    if (lock.error() != 0)
        return systemError(lock.error());

    const QFileInfo info(path);
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(info.absolutePath());

    // A hidden name with a further extension, so neither loads nor the
    // folder monitor mistake a half-written file for a record.
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = folder + "/." + QFile::encodeName(info.fileName()) + '.'
                    + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return systemError(errno);
    }
    if (fd < 0)
        return systemError(EEXIST);

    struct stat existing;
    if (::stat(target.constData(), &existing) == 0)
        ::fchmod(fd, existing.st_mode & 07777); // a replaced file keeps its permissions

    int failure = 0;
    if (!writeAll(fd, bytes.constData(), bytes.size()))
        failure = errno;
    else if (durability == Durability::synced && ::fsync(fd) != 0)
        failure = errno;
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure == 0 && ::rename(temporary.constData(), target.constData()) != 0)
        failure = errno;
    if (failure != 0) {
        ::unlink(temporary.constData());
        return systemError(failure);
    }
    if (durability == Durability::synced)
        syncFolder(folder);
    return std::nullopt;
}

std::optional<QString> removeFileLocked(const QString &path)
{
    const QByteArray target = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    struct stat info;
    if (::lstat(target.constData(), &info) != 0)
        return std::nullopt;
    const WriterLock lock(path);
    if (lock.error() != 0)
        return systemError(lock.error());
    if (::unlink(target.constData()) != 0 && errno != ENOENT)
        return systemError(errno);
    return std::nullopt;
}

QStringList itemFilePaths(const QString &folder, const char *extension)
{
    const QDir dir(folder);
    const QString suffix = u'.' + QLatin1String(extension);
    QStringList paths;
    // Regular files only (symbolic links to them included): opening a named
    // pipe or a device would wait for a writer that may never come.
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (name.endsWith(suffix, Qt::CaseSensitive))
            paths.append(dir.filePath(name));
    }
    return paths;
}

std::optional<QByteArray> readWholeFile(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt; // a pipe or device would block the open
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

void forEachItemFile(const QString &folder, const char *extension,
                     const std::function<void(const QString &path, const QByteArray &bytes)> &visit)
{
    for (const QString &path : itemFilePaths(folder, extension)) {
        if (const auto bytes = readWholeFile(path))
            visit(path, *bytes);
    }
}

void requestDownloads(const QString &)
{
}

} // namespace velmora
