#include "library/ItemFiles.h"

#include "base/PrivateFolder.h"
#include "base/RegularFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <dirent.h>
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

/// The names of `folder`'s direct entries that are not folders (symbolic
/// links are followed) and that `wanted` accepts, in directory order; empty
/// when the folder cannot be listed. The entry type the directory reports
/// saves a lookup per file, which with ten thousand records is most of the
/// listing's cost; only links and unreported types are looked up, and only
/// for the names wanted. Once `stop` turns true the listing ends early.
template <typename Wanted>
QStringList entryNames(const QString &folder, const Wanted &wanted, const std::atomic_bool *stop = nullptr)
{
    QStringList names;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    const int dirFd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        if (stop && stop->load(std::memory_order_relaxed))
            break;
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        if (entry->d_type == DT_DIR)
            continue;
        QString name = QFile::decodeName(entry->d_name);
        if (!wanted(name))
            continue;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info;
            // A link that leads nowhere is listed: reading it says why it fails.
            if (::fstatat(dirFd, entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode))
                continue;
        }
        names.append(std::move(name));
    }
    ::closedir(dir);
    return names;
}

/// A folder only this user can enter: $XDG_RUNTIME_DIR/velmora-locks, or
/// <tmp>/velmora-locks-<euid> when that is private (see privateFolder).
/// Empty when neither can be had.
QString privateLockFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) {
        if (auto folder = privateFolder(runtime, QStringLiteral("velmora-locks")))
            return *folder;
    }
    return privateFolder(QDir::tempPath(), QStringLiteral("velmora-locks-%1").arg(::geteuid())).value_or(QString());
}

/// An exclusive advisory lock for the writers of one record folder, held
/// while the object lives. The lock file sits in the user's private runtime
/// directory, named by a digest of the folder's path, so sync folders
/// collect no lock files, every Velmora process of the user agrees on it,
/// and a library leaves one lock file per folder however many records it
/// saved. When no private lock folder can be had (another user took its
/// name in a shared temporary directory), the record folder itself is
/// locked. Waits for the lock, unless `wait` is false, in which case a lock
/// held elsewhere is reported as EWOULDBLOCK.
class WriterLock {
public:
    explicit WriterLock(const QString &recordFolder, bool wait = true)
    {
        QString folder = QFileInfo(recordFolder).canonicalFilePath();
        if (folder.isEmpty())
            folder = QDir::cleanPath(QFileInfo(recordFolder).absoluteFilePath());
        const QString lockDir = privateLockFolder();
        if (lockDir.isEmpty()) {
            m_fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        } else {
            const QByteArray key =
                QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex();
            const QByteArray lockPath = QFile::encodeName(lockDir + QStringLiteral("/folder-")
                                                          + QString::fromLatin1(key) + QStringLiteral(".lock"));
            m_fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        }
        if (m_fd < 0) {
            m_error = errno;
            return;
        }
        while (::flock(m_fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB) != 0) {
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

/// "Is larger than N MiB", the reason an oversized file is skipped.
QString tooLarge(qint64 maxBytes)
{
    return QCoreApplication::translate("RecordFormat", "is larger than %1 MiB").arg(maxBytes / (1024 * 1024));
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

std::optional<WriteError> writeRecordFile(const QString &path, const QByteArray &bytes, Durability durability)
{
    const WriterLock lock(QFileInfo(path).absolutePath());
    if (lock.error() != 0)
        return systemWriteError(lock.error());
    AtomicWriteOptions options = recordWrite;
    options.durability = durability;
    return writeFileAtomically(path, bytes, options);
}

std::optional<WriteError> removeFileLocked(const QString &path)
{
    const QByteArray target = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    struct stat info;
    if (::lstat(target.constData(), &info) != 0)
        return std::nullopt;
    const WriterLock lock(QFileInfo(path).absolutePath());
    if (lock.error() != 0)
        return systemWriteError(lock.error());
    if (::unlink(target.constData()) != 0 && errno != ENOENT)
        return systemWriteError(errno);
    return std::nullopt;
}

namespace {

/// A record folder as one listing sees it.
struct FolderListing {
    QStringList records;     ///< names ending in the record suffix, in directory order
    QStringList temporaries; ///< names of writers' temporaries (isWriterTemporary)
};

/// One pass over the folder: with ten thousand records, every listing costs
/// a name decoding per file.
FolderListing listFolder(const QString &folder, const char *extension, const std::atomic_bool *stop)
{
    const QString suffix = u'.' + QLatin1String(extension);
    FolderListing listing;
    // Every kind of entry but folders: readRecordFile turns away what is no
    // regular file, with a reason, so that nothing in the folder goes unmentioned.
    listing.records = entryNames(
        folder,
        [&](const QString &name) {
            if (name.endsWith(suffix, Qt::CaseSensitive))
                return true;
            if (isWriterTemporary(name, suffix))
                listing.temporaries.append(name);
            return false;
        },
        stop);
    return listing;
}

QStringList sortedPaths(const QString &folder, QStringList names)
{
    std::sort(names.begin(), names.end());
    const QDir dir(folder);
    for (QString &name : names)
        name = dir.filePath(name);
    return names;
}

void removeTemporaries(const QString &folder, const QStringList &stale)
{
    if (stale.isEmpty())
        return;
    // Held by a writer of this machine means a save is under way, whose
    // temporary must stay; the next load tidies up instead.
    const WriterLock lock(folder, false);
    if (lock.error() != 0)
        return;
    const QDir dir(folder);
    for (const QString &name : stale)
        ::unlink(QFile::encodeName(dir.filePath(name)).constData());
}

} // namespace

QStringList itemFilePaths(const QString &folder, const char *extension)
{
    return sortedPaths(folder, listFolder(folder, extension, nullptr).records);
}

QStringList tidyAndListItemFiles(const QString &folder, const char *extension, const std::atomic_bool *stop)
{
    FolderListing listing = listFolder(folder, extension, stop);
    removeTemporaries(folder, listing.temporaries);
    return sortedPaths(folder, std::move(listing.records));
}

std::optional<QByteArray> readRecordFile(const QString &path, QString *whyNot, qint64 maxBytes)
{
    RegularFileRead read = readRegularFile(path, maxBytes);
    if (read.bytes)
        return std::move(read.bytes);
    if (whyNot) {
        switch (read.failure) {
        case RegularFileFailure::system:
        case RegularFileFailure::cancelled:
            *whyNot = systemError(read.systemError);
            break;
        case RegularFileFailure::notRegularFile:
            *whyNot = QCoreApplication::translate("RecordFormat", "is not a regular file");
            break;
        case RegularFileFailure::tooLarge:
            *whyNot = tooLarge(maxBytes);
            break;
        case RegularFileFailure::outOfMemory:
            *whyNot = QCoreApplication::translate("RecordFormat", "there is not enough memory to read it");
            break;
        }
    }
    return std::nullopt;
}

void forEachItemFile(const QString &folder, const char *extension,
                     const std::function<void(const QString &path, const QByteArray &bytes)> &visit)
{
    for (const QString &path : itemFilePaths(folder, extension)) {
        if (const auto bytes = readRecordFile(path))
            visit(path, *bytes);
    }
}

void removeStaleTemporaries(const QString &folder, const char *extension)
{
    removeTemporaries(folder, listFolder(folder, extension, nullptr).temporaries);
}

void requestDownloads(const QString &)
{
}

} // namespace velmora
