/*
 * Implements the descriptor helpers, each reporting failure through fail, which fills the caller's
 * optional StreamFailure and returns an empty result. writeAll loops until every byte is written.
 * openStreamSource looks at the path first, opens it without blocking unless it is a named pipe,
 * re-checks the open descriptor with acceptStreamSource, then makes it blocking again. readStream
 * grows its buffer in 64 KiB reads until the stream ends or passes the limit.
 */
#include "base/PosixStreams.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace velmora {

namespace {

// Result{} is false for bool and an empty optional for the stream results; a null `failure` is
// allowed and just skips the report.
template <typename Result>
Result fail(StreamFailure *failure, StreamFault fault, int systemError = 0)
{
    if (failure)
        *failure = {fault, systemError};
    return Result{};
}

} // namespace

int writeAll(int fd, QByteArrayView bytes)
{
    const char *data = bytes.data();
    qsizetype size = bytes.size();
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A partial write advances past the bytes taken, and the loop writes the rest.
        data += written;
        size -= written;
    }
    return 0;
}

bool acceptStreamSource(int fd, struct stat *info, StreamFailure *failure)
{
    if (::fstat(fd, info) != 0)
        return fail<bool>(failure, StreamFault::system, errno);
    if (S_ISDIR(info->st_mode))
        return fail<bool>(failure, StreamFault::folder);
    // A terminal ends when the user says so; other devices (/dev/zero,
    // /dev/urandom, disks) never end or hold no text.
    if (S_ISBLK(info->st_mode) || (S_ISCHR(info->st_mode) && !::isatty(fd)))
        return fail<bool>(failure, StreamFault::device);
    return true;
}

std::optional<int> openStreamSource(const QString &path, struct stat *info, StreamFailure *failure)
{
    using Result = std::optional<int>;
    const QByteArray native = QFile::encodeName(path);
    // stat before open: folders and block devices are refused without opening them, and the pipe
    // check needs the type in advance.
    if (::stat(native.constData(), info) != 0)
        return fail<Result>(failure, StreamFault::system, errno);
    if (S_ISDIR(info->st_mode))
        return fail<Result>(failure, StreamFault::folder);
    if (S_ISBLK(info->st_mode))
        return fail<Result>(failure, StreamFault::device);
    // Opening a named pipe waits for its writer, as reading one does.
    const int wait = S_ISFIFO(info->st_mode) ? 0 : O_NONBLOCK;
    int fd = -1;
    do
        fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | wait);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return fail<Result>(failure, StreamFault::system, errno);
    // Character devices can only be judged as terminals on an open descriptor; fstat here also
    // refreshes `info` for the file actually opened.
    if (!acceptStreamSource(fd, info, failure)) {
        ::close(fd);
        return std::nullopt;
    }
    // Clears only O_NONBLOCK and keeps the other flags, so later reads block.
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd);
        return fail<Result>(failure, StreamFault::system, error);
    }
    return fd;
}

std::optional<QByteArray> readStream(int fd, qint64 maxBytes, StreamFailure *failure)
{
    using Result = std::optional<QByteArray>;
    try {
        QByteArray bytes;
        constexpr qsizetype chunk = 64 * 1024;
        for (;;) {
            const qsizetype used = bytes.size();
            // The buffer grows before each read, and the resize below trims it to what came.
            bytes.resize(used + chunk);
            const ssize_t got = ::read(fd, bytes.data() + used, size_t(chunk));
            if (got < 0) {
                bytes.resize(used);
                if (errno == EINTR)
                    continue;
                return fail<Result>(failure, StreamFault::system, errno);
            }
            bytes.resize(used + got);
            // Checked before the end test, so a stream of exactly `maxBytes` is still accepted.
            // With `maxBytes` 100000, reads of 65536 and then 40000 make 105536, which is
            // tooLarge.
            if (bytes.size() > maxBytes)
                return fail<Result>(failure, StreamFault::tooLarge);
            if (got == 0)
                return bytes;
        }
    } catch (const std::bad_alloc &) {
        return fail<Result>(failure, StreamFault::outOfMemory);
    }
}

} // namespace velmora
