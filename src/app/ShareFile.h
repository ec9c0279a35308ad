#pragma once

// The file of the current code that the preview can be dragged out as and the
// export bar can share. It lives in a private per-user folder, never at a
// path another user of a shared /tmp could predict and plant first.

#include "base/PrivateFolder.h"
#include "render/ExportFormat.h"
#include "render/ExportSize.h"
#include "style/QRStyle.h"
#include "symbol/QRMatrix.h"

#include <QDateTime>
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

/// The share file of the code being edited: the folder it goes to, where the
/// file of the current key is, and whether the file there still holds what
/// was last written for that key, so a drag or Share writes it only once.
class ShareFile {
public:
    /// Absent turns share files off. Without a call, defaultShareFolder(),
    /// looked up the first time there is a matrix.
    void setFolder(const std::optional<QString> &folder);

    /// Where the file of `key` goes, kept as path(); absent while there can
    /// be none (no matrix, no share folder). Writes nothing.
    std::optional<QString> update(const ShareKey &key);
    const std::optional<QString> &path() const { return m_path; }

    /// True when the file at path() was written for `key` and is unchanged since.
    bool isWritten(const ShareKey &key) const;

    /// Writes the file of `key` unless isWritten. Its path, or nothing when
    /// there can be none or the write failed (then no older file is left
    /// under its name).
    std::optional<QString> prepare(const ShareKey &key);

private:
    std::optional<QString> m_folder;
    bool m_folderChosen = false; ///< false: the default folder, looked up on first use
    std::optional<QString> m_path;
    /// What the file was last written from, and the file as written: a
    /// rewrite is needed when either differs.
    struct Written {
        ShareKey key;
        QString path;
        qint64 size = 0;
        QDateTime modified;
    };
    std::optional<Written> m_written;
};

} // namespace velmora
