#pragma once

// Reading a file the user or a folder hands us, whole and bounded. The one
// rule for every path that names a record or a logo: it must be a regular
// file once symbolic links are resolved (opening a named pipe waits for a
// writer, a device may never end), no larger than the caller's limit, and
// readable. The size is checked before anything is read.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <optional>

namespace velmora {

enum class RegularFileFailure {
    system,         ///< the system refused; see systemError
    notRegularFile, ///< a folder, a named pipe, a device or a socket
    tooLarge,       ///< more bytes than the limit, checked before reading
    outOfMemory,    ///< the bytes could not be held
    cancelled,      ///< the reader's cancel flag was raised
};

struct RegularFileRead {
    std::optional<QByteArray> bytes; ///< the whole file; absent on failure
    RegularFileFailure failure = RegularFileFailure::system;
    int systemError = 0; ///< errno, for RegularFileFailure::system
};

/// Reads `path` whole by the rule above, in pieces of a mebibyte; between
/// them `cancel`, when given, is looked at. Never blocks on a pipe or a
/// device and never throws; a file that grows past `maxBytes` while it is
/// read is refused as too large.
RegularFileRead readRegularFile(const QString &path, qint64 maxBytes,
                                const std::atomic_bool *cancel = nullptr);

} // namespace velmora
