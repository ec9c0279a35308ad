#include "batch/TableFile.h"

#include "base/AtomicFile.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <optional>
#include <unistd.h>

namespace velmora {

namespace {

// This file's messages, in the "TableFile" translation context.
struct TableFileText {
    Q_DECLARE_TR_FUNCTIONS(TableFile)
};

QString systemReason(int errorNumber)
{
    return systemWriteError(errorNumber).message;
}

bool sameVersion(const struct stat &a, const struct stat &b)
{
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

/// Everything `fd` gives until its end, up to `maxBytes`.
std::optional<QByteArray> readStream(int fd, qint64 maxBytes, QString *why)
{
    try {
        QByteArray bytes;
        constexpr qsizetype chunk = 64 * 1024;
        for (;;) {
            const qsizetype used = bytes.size();
            bytes.resize(used + chunk);
            const ssize_t got = ::read(fd, bytes.data() + used, size_t(chunk));
            if (got < 0) {
                bytes.resize(used);
                if (errno == EINTR)
                    continue;
                *why = systemReason(errno);
                return std::nullopt;
            }
            bytes.resize(used + got);
            if (bytes.size() > maxBytes) {
                *why = TableFileText::tr("a table that is not a regular file is read into memory and may have at most "
                                         "%1 MiB; save it as a file first")
                           .arg(maxBytes / (1024 * 1024));
                return std::nullopt;
            }
            if (got == 0)
                return bytes;
        }
    } catch (const std::bad_alloc &) {
        *why = TableFileText::tr("there is not enough memory to read it");
        return std::nullopt;
    }
}

} // namespace

std::unique_ptr<TableFile> TableFile::open(const QString &path, QString *why)
{
    const auto fail = [why](const QString &reason) {
        *why = reason;
        return std::unique_ptr<TableFile>();
    };
    const QString deviceReason = TableFileText::tr("is a device, not a table; give - to read standard input");
    int fd = -1;
    if (path == QLatin1String("-")) {
        fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
        if (fd < 0)
            return fail(systemReason(errno));
    } else {
        const QByteArray native = QFile::encodeName(path);
        // Looked at before opening: a named pipe is waited for (its writer
        // comes), anything else is opened without waiting, and a device is
        // judged by the open file below.
        struct stat info;
        if (::stat(native.constData(), &info) != 0)
            return fail(systemReason(errno));
        if (S_ISDIR(info.st_mode))
            return fail(TableFileText::tr("is a folder, not a file"));
        if (S_ISBLK(info.st_mode))
            return fail(deviceReason);
        const int wait = S_ISFIFO(info.st_mode) ? 0 : O_NONBLOCK;
        do
            fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | wait);
        while (fd < 0 && errno == EINTR);
        if (fd < 0)
            return fail(systemReason(errno));
    }

    std::unique_ptr<TableFile> table(new TableFile);
    table->m_fd = fd;
    struct stat &opened = table->m_opened;
    if (::fstat(fd, &opened) != 0)
        return fail(systemReason(errno));
    if (S_ISDIR(opened.st_mode))
        return fail(TableFileText::tr("is a folder, not a file"));
    // A terminal ends when the user says so; other devices (/dev/zero,
    // /dev/urandom, disks) never end or are no table.
    if (S_ISBLK(opened.st_mode) || (S_ISCHR(opened.st_mode) && !::isatty(fd)))
        return fail(deviceReason);
    if (S_ISREG(opened.st_mode)) {
        table->m_start = std::max<off_t>(::lseek(fd, 0, SEEK_CUR), 0);
    } else {
        // Pipes and terminals are read as they come, whole, once.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        const std::optional<QByteArray> bytes = readStream(fd, maxStreamedTableBytes, why);
        if (!bytes)
            return {};
        ::close(fd);
        table->m_fd = -1;
        table->m_bytes = *bytes;
    }
    table->QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    return table;
}

TableFile::~TableFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool TableFile::rewind()
{
    m_bytesRead = 0;
    if (m_fd >= 0 && ::lseek(m_fd, m_start, SEEK_SET) < 0) {
        setErrorString(systemReason(errno));
        return false;
    }
    return true;
}

qint64 TableFile::readData(char *data, qint64 maxSize)
{
    if (m_fd < 0) {
        const qsizetype count = qsizetype(std::min<qint64>(m_bytes.size() - m_bytesRead, maxSize));
        std::copy_n(m_bytes.constData() + m_bytesRead, count, data);
        m_bytesRead += count;
        return count;
    }
    ssize_t got = -1;
    do
        got = ::read(m_fd, data, size_t(maxSize));
    while (got < 0 && errno == EINTR);
    if (got < 0) {
        setErrorString(systemReason(errno));
        return -1;
    }
    // Checked after reading: a writer changes the modification time before
    // its bytes, so bytes of another version never pass unnoticed.
    struct stat now;
    if (::fstat(m_fd, &now) != 0) {
        setErrorString(systemReason(errno));
        return -1;
    }
    if (!sameVersion(now, m_opened)) {
        setErrorString(TableFileText::tr("the table was changed while the batch read it; run the batch again once it is saved"));
        return -1;
    }
    return got;
}

} // namespace velmora
