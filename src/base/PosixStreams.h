#pragma once

// Reading and writing through file descriptors, where the system may do less
// than asked: a write may take part of the bytes, a read gives what has come
// so far, and either may be interrupted by a signal. Streams (standard input,
// a pipe from <(...), a named pipe, a terminal) are read as they come, up to
// a limit, since a stream may never end; devices that never end or hold no
// text (/dev/zero, a disk) and folders are turned away before reading.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <sys/stat.h>

namespace velmora {

/// Writes every byte of `bytes` to `fd`, again after an interrupted or
/// partial write. 0 when all were written, else the errno of the write that
/// failed.
int writeAll(int fd, QByteArrayView bytes);

enum class StreamFault {
    system,      ///< the system refused; see systemError
    folder,      ///< the path is a folder
    device,      ///< a block device, or a character device that is no terminal
    tooLarge,    ///< the stream gave more than the limit
    outOfMemory, ///< the bytes could not be held
};

struct StreamFailure {
    StreamFault fault = StreamFault::system;
    int systemError = 0; ///< errno, for StreamFault::system
    bool operator==(const StreamFailure &) const = default;
};

/// `path` opened for blocking reads, with what it is in `info`. Looked at
/// before opening: a named pipe is waited for (its writer comes), anything
/// else is opened without waiting, so that a device is judged by the open
/// file and never hangs the open. A regular file is opened too. Nothing, with
/// `failure` set, for a folder, a device or when the system refuses.
std::optional<int> openStreamSource(const QString &path, struct stat *info, StreamFailure *failure);

/// The checks of openStreamSource on a descriptor already open (standard
/// input): fills `info`; false with `failure` set for a folder or a device.
bool acceptStreamSource(int fd, struct stat *info, StreamFailure *failure);

/// Everything `fd` gives until its end, read in chunks up to one past
/// `maxBytes`: nothing with `failure` set when a read fails, the stream
/// passes `maxBytes` or memory runs out.
std::optional<QByteArray> readStream(int fd, qint64 maxBytes, StreamFailure *failure);

} // namespace velmora
