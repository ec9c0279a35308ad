#include "library/ItemFiles.h"

#include <QCoreApplication>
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

#include <utility>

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

/// An exclusive advisory lock for the writers of one record folder, held
/// while the object lives: a lock on the folder itself, so every process of
/// the machine agrees on it whatever its environment (a desktop session, a
/// cron job and an ssh session see different runtime and temporary
/// folders), symbolic links lead to the same lock, and a synchronised folder
/// collects no lock files. Waits for the lock, unless `wait` is false, in
/// which case a lock held elsewhere is reported as EWOULDBLOCK.
class WriterLock {
public:
    explicit WriterLock(const QString &recordFolder, bool wait = true)
    {
        const QByteArray folder = QFile::encodeName(QFileInfo(recordFolder).absoluteFilePath());
        m_fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0) {
            m_error = errno;
            return;
        }
        m_error = lock(m_fd, wait);
        if (m_error == EBADF || m_error == ENOLCK || m_error == EOPNOTSUPP || m_error == EINVAL) {
            // A network file system that locks only files opened for writing:
            // every process of the machine meets the same refusal, and so the
            // same lock file in the folder.
            m_folderFd = std::exchange(m_fd, -1);
            m_fd = ::openat(m_folderFd, ".velmora-writers.lock", O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
            m_error = m_fd < 0 ? errno : lock(m_fd, wait);
        }
        if (m_error != 0 && m_fd >= 0)
            ::close(std::exchange(m_fd, -1));
    }
    ~WriterLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // closing releases the lock
        if (m_folderFd >= 0)
            ::close(m_folderFd);
    }
    WriterLock(const WriterLock &) = delete;
    WriterLock &operator=(const WriterLock &) = delete;

    /// Zero when held, else the errno of the failure.
    int error() const { return m_error; }

    /// Closes the locked folder to other users when it is this user's and
    /// still open to them: libraries made before records were private become
    /// so on their next write. Through the open folder, so a folder swapped
    /// in meanwhile is never touched. Best effort, as some synchronised file
    /// systems refuse it.
    void makeFolderPrivate() const
    {
        const int folder = m_folderFd >= 0 ? m_folderFd : m_fd;
        struct stat info {};
        if (folder >= 0 && ::fstat(folder, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()
            && (info.st_mode & 077) != 0)
            ::fchmod(folder, info.st_mode & 0700);
    }

private:
    static int lock(int fd, bool wait)
    {
        while (::flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB) != 0) {
            if (errno != EINTR)
                return errno;
        }
        return 0;
    }

    int m_fd = -1;
    int m_folderFd = -1; ///< the record folder, when a lock file in it is locked instead
    int m_error = 0;
};

/// True when `path` was made from a file name that is not UTF-8: its folder
/// holds an entry whose bytes differ from the path's but decode to the same
/// name (each invalid byte became U+FFFD). Such a file cannot be reached by
/// its decoded name, which would otherwise be reported as missing.
bool nameIsUndecodable(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (!name.contains(QChar::ReplacementCharacter))
        return false;
    const QByteArray encoded = QFile::encodeName(name);
    DIR *dir = ::opendir(QFile::encodeName(info.absolutePath()).constData());
    if (!dir)
        return false;
    bool found = false;
    while (const dirent *entry = ::readdir(dir)) {
        if (QFile::decodeName(entry->d_name) == name && encoded != entry->d_name) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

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
    lock.makeFolderPrivate();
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
    const auto fail = [whyNot](const QString &reason) -> std::optional<QByteArray> {
        if (whyNot)
            *whyNot = reason;
        return std::nullopt;
    };
    const QByteArray native = QFile::encodeName(path);
    // Looked at before opening: opening a named pipe waits for a writer, and
    // opening some devices has effects of its own.
    struct stat info;
    if (::stat(native.constData(), &info) != 0) {
        const int error = errno;
        if (error == ENOENT && nameIsUndecodable(path))
            return fail(QCoreApplication::translate("RecordFormat", "its name is not valid UTF-8 text; rename it to open it"));
        return fail(systemError(error));
    }
    if (!S_ISREG(info.st_mode))
        return fail(QCoreApplication::translate("RecordFormat", "is not a regular file"));
    if (info.st_size > maxBytes)
        return fail(tooLarge(maxBytes));
    // O_NONBLOCK in case the path was swapped for a pipe since; the open file
    // itself is checked again.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return fail(systemError(errno));
    const auto closeAndFail = [&](const QString &reason) {
        ::close(fd);
        return fail(reason);
    };
    if (::fstat(fd, &info) != 0)
        return closeAndFail(systemError(errno));
    if (!S_ISREG(info.st_mode))
        return closeAndFail(QCoreApplication::translate("RecordFormat", "is not a regular file"));
    if (info.st_size > maxBytes)
        return closeAndFail(tooLarge(maxBytes));
    try {
        // The file may grow while it is read: one byte past the limit tells.
        QByteArray bytes;
        bytes.resize(qsizetype(std::min<qint64>(info.st_size, maxBytes) + 1));
        qsizetype used = 0;
        for (;;) {
            if (used == bytes.size()) {
                if (used > maxBytes)
                    return closeAndFail(tooLarge(maxBytes));
                bytes.resize(qsizetype(std::min<qint64>(2 * used, maxBytes + 1)));
            }
            const ssize_t got = ::read(fd, bytes.data() + used, size_t(bytes.size() - used));
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                return closeAndFail(systemError(errno));
            }
            if (got == 0)
                break;
            used += got;
        }
        ::close(fd);
        bytes.truncate(used);
        return bytes;
    } catch (const std::bad_alloc &) {
        return closeAndFail(QCoreApplication::translate("RecordFormat", "there is not enough memory to read it"));
    }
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
