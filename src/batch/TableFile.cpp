/*
 * Serves a batch table as a read-only QIODevice that can be read more than once. open() chooses
 * between two modes: a regular file stays on its descriptor, while a pipe or terminal is read
 * whole into m_bytes and its descriptor closed, with m_fd set to -1 to mark that mode. readData()
 * copies from m_bytes in memory mode; otherwise it reads the descriptor and afterwards compares
 * fstat's size and modification time with those recorded at open. rewind() seeks back to m_start
 * so a second pass reads the same bytes, and failures are reported through setErrorString and a
 * return of -1 or false.
 */
#include "batch/TableFile.h"

#include "base/AtomicFile.h"
#include "base/PosixStreams.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace velmora {

namespace {

// This file's messages, in the "TableFile" translation context.
struct TableFileText {
    Q_DECLARE_TR_FUNCTIONS(TableFile)
};

// Reuses the wording of write errors so a table that cannot be read names its errno cause the same
// way.
QString systemReason(int errorNumber)
{
    return systemWriteError(errorNumber).message;
}

// Two states count as one version only when the size and the modification time, down to the
// nanosecond, all match.
bool sameVersion(const struct stat &a, const struct stat &b)
{
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

/// Why a table cannot be read, in the words of a batch.
QString streamReason(const StreamFailure &failure, qint64 maxBytes)
{
    switch (failure.fault) {
    case StreamFault::system: return systemReason(failure.systemError);
    case StreamFault::folder: return TableFileText::tr("is a folder, not a file");
    case StreamFault::device: return TableFileText::tr("is a device, not a table; give - to read standard input");
    // With the 64 MiB limit, 67108864 / 1048576 gives the 64 shown in the message.
    case StreamFault::tooLarge:
        return TableFileText::tr("a table that is not a regular file is read into memory and may have at most "
                                 "%1 MiB; save it as a file first")
            .arg(maxBytes / (1024 * 1024));
    case StreamFault::outOfMemory: return TableFileText::tr("there is not enough memory to read it");
    }
    return {};
}

} // namespace

// `why` must point to a string, since every failure path writes through it; on success it is left
// untouched.
std::unique_ptr<TableFile> TableFile::open(const QString &path, QString *why)
{
    const auto fail = [why](const StreamFailure &failure) {
        *why = streamReason(failure, maxStreamedTableBytes);
        return std::unique_ptr<TableFile>();
    };
    std::unique_ptr<TableFile> table(new TableFile);
    struct stat &opened = table->m_opened;
    StreamFailure failure;
    if (path == QLatin1String("-")) {
        // A duplicate of standard input, closed on exec, so the destructor closes only the table's
        // own descriptor and standard input stays open.
        table->m_fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
        if (table->m_fd < 0)
            return fail({StreamFault::system, errno});
        if (!acceptStreamSource(table->m_fd, &opened, &failure))
            return fail(failure);
    } else {
        const std::optional<int> fd = openStreamSource(path, &opened, &failure);
        if (!fd)
            return fail(failure);
        table->m_fd = *fd;
    }
    if (S_ISREG(opened.st_mode)) {
        // The current offset, not 0, so bytes already taken from standard input are not read
        // again; a failed lseek (-1) becomes 0.
        table->m_start = std::max<off_t>(::lseek(table->m_fd, 0, SEEK_CUR), 0);
    } else {
        // Pipes and terminals are read as they come, whole, once.
        ::fcntl(table->m_fd, F_SETFL, ::fcntl(table->m_fd, F_GETFL) & ~O_NONBLOCK);
        const std::optional<QByteArray> bytes = readStream(table->m_fd, maxStreamedTableBytes, &failure);
        if (!bytes)
            return fail(failure);
        ::close(table->m_fd);
        table->m_fd = -1;
        table->m_bytes = *bytes;
    }
    // Unbuffered so every read reaches readData and its version check instead of being answered
    // from a QIODevice buffer.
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
    // Memory mode only needs its counter reset; file mode must also seek.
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
        // The smaller of the bytes left and maxSize; once m_bytes is used up this is 0, which
        // QIODevice takes as the end.
        const qsizetype count = qsizetype(std::min<qint64>(m_bytes.size() - m_bytesRead, maxSize));
        std::copy_n(m_bytes.constData() + m_bytesRead, count, data);
        m_bytesRead += count;
        return count;
    }
    ssize_t got = -1;
    // A read cut short by a signal is retried instead of failing the table.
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
    // A table saved again during the run, even with the same size, changes the modification time,
    // so the read fails here.
    if (!sameVersion(now, m_opened)) {
        setErrorString(TableFileText::tr("the table was changed while the batch read it; run the batch again once it is saved"));
        return -1;
    }
    return got;
}

} // namespace velmora
