#pragma once

// The file of the current code that the preview can be dragged out as and the
// export bar can share. It lives in a private per-user folder, never at a
// path another user of a shared /tmp could predict and plant first.

#include "base/PrivateFolder.h"
#include "render/ExportFormat.h"
#include "render/ExportSize.h"
#include "style/QRStyle.h"
#include "symbol/QRMatrix.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace velmora {

/// What one share file depends on; the file is rewritten only when it changes.
struct ShareKey {
    std::optional<QRMatrix> matrix; ///< absent: there is no file to make
    QRStyle style;
    ExportFormat format = ExportFormat::png;
    ExportSize size;  ///< as chosen for Export, so the file is what Export writes
    QString filename; ///< without extension; already safe as a file name
    bool operator==(const ShareKey &) const = default;
};

/// Hash over all five fields, consistent with ==.
std::size_t qHash(const ShareKey &key, std::size_t seed = 0) noexcept;

/// The share folder: "Velmora-share" in $XDG_RUNTIME_DIR when that is set,
/// exists and it can be made private there; else a fresh folder with a random
/// name ("Velmora-share-XXXXXX", mode 0700) in the temp folder, made once per
/// process and removed when the application ends. Nothing only when no
/// folder can be created at all.
std::optional<QString> defaultShareFolder();

/// "<filename>.<extension>" as a name any file system here takes: lone
/// surrogates become U+FFFD, and a name longer than maxFileNameBytes in
/// UTF-8 is cut at the last character boundary that leaves room for the
/// extension.
QString shareFileName(const QString &filename, const QString &extension);

/// Where writeShareFile puts the file of `key` in `folder`: its
/// shareFileName. Nothing without a matrix, a file name or a folder.
std::optional<QString> shareFilePath(const ShareKey &key, const QString &folder);

/// Writes the export bytes of `key` to "<filename>.<extension>" in `folder`,
/// atomically, replacing an older file of that name. The file's path, or
/// nothing without a matrix, when no bytes can be made or the write fails.
std::optional<QString> writeShareFile(const ShareKey &key, const QString &folder);

} // namespace velmora
