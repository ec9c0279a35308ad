#pragma once

// Reading a logo file the user chose: the whole file, kept byte for byte
// when it decodes as an image. Safe to run on a worker thread.

#include <QByteArray>
#include <QString>

#include <optional>

namespace velmora {

/// Files above this size are refused before they are read (20 MB).
inline constexpr qint64 maxLogoFileBytes = 20 * 1024 * 1024;

struct LogoImport {
    std::optional<QByteArray> bytes; ///< the file as read; absent on failure
    QString error;                   ///< localised reason when bytes is absent
    bool operator==(const LogoImport &) const = default;
};

/// Reads `path` whole. Fails with the system's message when it cannot be
/// read, with a size message above maxLogoFileBytes, and with "That file
/// isn't an image Velmora can read." when the bytes do not decode.
LogoImport readLogoFile(const QString &path);

} // namespace velmora
