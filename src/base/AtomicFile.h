#pragma once

// Replacing a file whole: the bytes go to a hidden temporary beside the
// target, which is renamed over it, so a reader sees the old or the new
// content and never a torn one, and a failure leaves the old file as it was.
// Library records, exports and the share file are all written this way; they
// differ only in the options below.

#include <QByteArray>
#include <QString>

#include <optional>

namespace velmora {

/// Why a write or a removal failed: the system's description of the failure
/// ("Permission denied", "No space left on device"), the text a store puts
/// after "Couldn't save “name”: ".
struct WriteError {
    QString message;
    bool operator==(const WriteError &) const = default;
};

/// The WriteError of an errno value.
WriteError systemWriteError(int errorNumber);

enum class Durability {
    synced,  ///< fsync the file and its folder before reporting success: records
    unsynced ///< leave flushing to the kernel: exports, which can simply be made again
};

/// What happens when the path is a symbolic link.
enum class LinkHandling {
    replaceLink, ///< the link is replaced by a new file; its target is never touched
    writeThrough ///< the file the link points to is replaced; the link stays
};

struct AtomicWriteOptions {
    Durability durability = Durability::synced;
    LinkHandling links = LinkHandling::replaceLink;
    /// Permission bits of a file that did not exist, before the umask.
    int newFileMode = 0644;
    /// The most a replaced file keeps of its own permission bits: a file that
    /// existed keeps its mode masked by this (never set-id or sticky bits), so
    /// a record the user made more private stays so and a more open one is
    /// closed on its next write.
    int keptModeMask = 0777;
    bool operator==(const AtomicWriteOptions &) const = default;
};

/// How library records are written: the user's alone (they hold Wi-Fi
/// passwords and contact details), whatever the umask.
inline constexpr AtomicWriteOptions recordWrite{Durability::synced, LinkHandling::replaceLink, 0600, 0600};
/// How exports and the share file are written: the user's file keeps being
/// the file a link names, new files follow the umask, and nothing waits for
/// the disk.
inline constexpr AtomicWriteOptions exportWrite{Durability::unsynced, LinkHandling::writeThrough, 0666, 0777};

/// The longest file name, in bytes, that the file systems in use take.
inline constexpr qsizetype maxFileNameBytes = 255;

/// Replaces `path` with `bytes`. The temporary is named
/// "." + file name + "." + random + ".tmp" (see isWriterTemporary), with the
/// file name cut short when that would pass maxFileNameBytes, so any name the
/// file system takes can be written. Takes no lock; callers that share a
/// folder with other writers hold their own.
std::optional<WriteError> writeFileAtomically(const QString &path, const QByteArray &bytes,
                                              const AtomicWriteOptions &options = recordWrite);

/// `name` cut to at most `maxBytes` bytes of UTF-8, at the last character
/// boundary that fits (a grapheme's end when one fits, else a code point's),
/// never splitting a surrogate pair.
QString fitToBytes(const QString &name, qsizetype maxBytes);

/// True when `name` is a temporary that writeFileAtomically makes for a file
/// whose name ends in `suffix` (e.g. ".velmoracode").
bool isWriterTemporary(const QString &name, const QString &suffix);

} // namespace velmora
