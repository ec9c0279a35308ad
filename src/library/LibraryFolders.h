#pragma once

// Where library folders live: locally under the user's data directory, and in
// the synchronised folder a user points at a directory that a sync tool keeps
// up to date on every machine.

#include <QString>

#include <optional>

namespace velmora {

/// <data home>/Velmora/<folderName>, e.g. ~/.local/share/Velmora/Codes, where
/// <data home> is $XDG_DATA_HOME (default ~/.local/share), or the temporary
/// directory when no data home can be found. The folder and its parents are
/// created when missing, Velmora's own with mode 0700 (records are private);
/// a failure to create them is left to later reads and writes to show.
QString localFolder(const QString &folderName);

/// The synchronised folder's root: the directory named by $VELMORA_SYNC_DIR,
/// else by the setting "sync/folder" (organisation and application
/// "Velmora"). Nothing when neither names an existing directory. May block
/// on a slow network mount; call it off the main thread.
std::optional<QString> syncRoot();

/// <sync root>/<folderName>, created with mode 0700 when missing. Nothing when there is no
/// synchronised folder, and nothing with `whyNot` set (one phrase, e.g. "Read-only
/// file system") when there is one but its folder cannot be created or
/// written: a store only moves to a folder that can take its saves. May
/// block: see syncRoot.
std::optional<QString> syncFolder(const QString &folderName, QString *whyNot = nullptr);

/// The message a store shows when the synchronised folder `folder` cannot
/// be used, or empty when another store of this process has already said so
/// about the same synchronised folder: the user hears it once.
QString unusableSyncFolderMessageOnce(const QString &folder, const QString &why);

/// True when `a` and `b` name the same directory (symbolic links resolved
/// when both exist).
bool isSameFolder(const QString &a, const QString &b);

} // namespace velmora
