#include "base/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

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

void flushFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd); // makes the rename itself durable; best effort
        ::close(fd);
    }
}

} // namespace

WriteError systemWriteError(int errorNumber)
{
    return WriteError{QString::fromLocal8Bit(std::strerror(errorNumber))};
}

std::optional<WriteError> writeFileAtomically(const QString &path, const QByteArray &bytes,
                                              const AtomicWriteOptions &options)
{
    QFileInfo info(path);
    if (options.links == LinkHandling::writeThrough && info.isSymLink() && info.exists())
        info = QFileInfo(info.canonicalFilePath());
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(info.absolutePath());

    // A hidden name with a further extension, so neither loads nor the
    // folder monitor mistake a half-written file for a record.
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = folder + "/." + QFile::encodeName(info.fileName()) + '.'
                    + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(options.newFileMode));
        if (fd < 0 && errno != EEXIST)
            return systemWriteError(errno);
    }
    if (fd < 0)
        return systemWriteError(EEXIST);

    // A replaced file keeps the permissions the user gave it, but never the
    // set-user-id, set-group-id or sticky bits; a link that is replaced
    // passes nothing on from its target. Best effort: some synchronised
    // file systems refuse chmod, and the bytes matter more.
    struct stat existing;
    if (::lstat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode))
        ::fchmod(fd, existing.st_mode & 0777);

    int failure = 0;
    if (!writeAll(fd, bytes.constData(), bytes.size()))
        failure = errno;
    else if (options.durability == Durability::synced && ::fsync(fd) != 0)
        failure = errno;
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure == 0 && ::rename(temporary.constData(), target.constData()) != 0)
        failure = errno;
    if (failure != 0) {
        ::unlink(temporary.constData());
        return systemWriteError(failure);
    }
    if (options.durability == Durability::synced)
        flushFolder(folder);
    return std::nullopt;
}

bool isWriterTemporary(const QString &name, const QString &suffix)
{
    if (!name.startsWith(u'.') || !name.endsWith(QLatin1String(".tmp")))
        return false;
    const QString middle = suffix + u'.';
    const qsizetype at = name.lastIndexOf(middle);
    if (at <= 1)
        return false;
    const QStringView random = QStringView(name).mid(at + middle.size()).chopped(4);
    return !random.isEmpty() && random.size() <= 13
           && std::all_of(random.begin(), random.end(),
                          [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z'); });
}

} // namespace velmora
