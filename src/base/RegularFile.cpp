#include "base/RegularFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <new>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

constexpr qint64 pieceBytes = 1024 * 1024;

RegularFileRead failed(RegularFileFailure failure, int code = 0)
{
    return {std::nullopt, failure, code};
}

RegularFileRead readOpenFile(int fd, qint64 expected, qint64 maxBytes, const std::atomic_bool *cancel)
try {
    // The file may grow while it is read: one byte past the limit tells.
    QByteArray bytes;
    bytes.resize(qsizetype(std::min(expected, maxBytes) + 1));
    qsizetype used = 0;
    for (;;) {
        if (cancel && cancel->load())
            return failed(RegularFileFailure::cancelled);
        if (used == bytes.size()) {
            if (used > maxBytes)
                return failed(RegularFileFailure::tooLarge);
            bytes.resize(qsizetype(std::min<qint64>(2 * qint64(used), maxBytes + 1)));
        }
        const size_t want = size_t(std::min<qint64>(bytes.size() - used, pieceBytes));
        const ssize_t got = ::read(fd, bytes.data() + used, want);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return failed(RegularFileFailure::system, errno);
        }
        if (got == 0)
            break;
        used += got;
    }
    if (used > maxBytes)
        return failed(RegularFileFailure::tooLarge);
    bytes.truncate(used);
    return {std::move(bytes), RegularFileFailure::system, 0};
} catch (const std::bad_alloc &) {
    return failed(RegularFileFailure::outOfMemory);
}

} // namespace

RegularFileRead readRegularFile(const QString &path, qint64 maxBytes, const std::atomic_bool *cancel)
{
    const QByteArray native = QFile::encodeName(path);
    // Looked at before opening: opening a named pipe waits for a writer, and
    // opening some devices has effects of its own.
    struct stat info;
    if (::stat(native.constData(), &info) != 0)
        return failed(RegularFileFailure::system, errno);
    if (!S_ISREG(info.st_mode))
        return failed(RegularFileFailure::notRegularFile);
    if (info.st_size > maxBytes)
        return failed(RegularFileFailure::tooLarge);
    // O_NONBLOCK in case the path was swapped for a pipe since; the open file
    // itself is checked again.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return failed(RegularFileFailure::system, errno);
    RegularFileRead read;
    if (::fstat(fd, &info) != 0)
        read = failed(RegularFileFailure::system, errno);
    else if (!S_ISREG(info.st_mode))
        read = failed(RegularFileFailure::notRegularFile);
    else if (info.st_size > maxBytes)
        read = failed(RegularFileFailure::tooLarge);
    else
        read = readOpenFile(fd, info.st_size, maxBytes, cancel);
    ::close(fd);
    return read;
}

} // namespace velmora
