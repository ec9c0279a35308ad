#pragma once

// The folder operations both stores are built from: write one record, read
// all records, delete one record, move every record to another folder.
// Files are replaced whole (temporary file, fsync, rename), so a reader sees
// the old or the new content and never a torn one; an advisory lock excludes
// a concurrent writer of the same file in this or another process.
//
// Writers return a WriteError holding the system's description of the failure
// ("Permission denied"); nothing means success. Reading never fails as a whole and never
// deletes or repairs a file.

#include "base/AtomicFile.h"
#include "library/LibraryFolders.h"
#include "library/LibraryItem.h"
#include "library/RecordFormat.h"
#include "library/RecordJsonWriter.h"
#include "library/UnreadableFile.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QList>
#include <QStringList>
#include <QString>
#include <QThreadPool>
#include <QUuid>
#include <QtConcurrent/QtConcurrentMap>

#include <atomic>
#include <functional>
#include <new>
#include <optional>

namespace velmora {

/// "<UPPER-CASE-ID>.<extension>".
QString itemFileName(const QUuid &id, const char *extension);

/// Replaces the record file `path` with `bytes` (writeFileAtomically with
/// recordWrite: mode 0600, or the old file's when that is more private)
/// under the writer lock for its folder, and closes that folder to other
/// users (mode 0700) when it is this user's. On failure the old file, if
/// any, is untouched. Only benchmarks pass Durability::unsynced.
std::optional<WriteError> writeRecordFile(const QString &path, const QByteArray &bytes,
                                          Durability durability = Durability::synced);

/// Removes `path` under the writer lock; a missing file is no error.
std::optional<WriteError> removeFileLocked(const QString &path);

/// The most bytes any reader accepts from one record file (and from the
/// legacy library file). Far above any record the app writes (a record
/// carrying the largest logo the style editor takes stays below it), far
/// below what would strain memory. A larger file is skipped like any other
/// unreadable one.
inline constexpr qint64 maxRecordFileBytes = 32 * 1024 * 1024;

/// Paths of the direct entries of `folder` (hidden ones included) whose
/// names end in "." + `extension` exactly (case-sensitive), in file-name
/// order, whatever kind of file they are; readRecordFile decides which can
/// be read. Empty when the folder cannot be listed.
QStringList itemFilePaths(const QString &folder, const char *extension);

/// The one rule every reader of a record-named path follows: the path must
/// be a regular file once symbolic links are resolved (a named pipe or a
/// device would block the open or never end), at most maxRecordFileBytes
/// long, and readable; the read itself is bounded, and an allocation that
/// fails is a failure like any other. Nothing, with the reason, otherwise.
/// Never blocks on the file and never throws.
std::optional<QByteArray> readRecordFile(const QString &path, QString *whyNot = nullptr,
                                         qint64 maxBytes = maxRecordFileBytes);

/// Calls `visit` with the path and bytes of each readable file of
/// itemFilePaths(folder, extension), in that order.
void forEachItemFile(const QString &folder, const char *extension,
                     const std::function<void(const QString &path, const QByteArray &bytes)> &visit);

/// Removes the hidden temporary files that writeRecordFile leaves when a
/// writer dies mid-save (isWriterTemporary), but only
/// while no writer of this machine is saving into `folder`, so a save in
/// progress never loses its temporary. Failures are ignored.
void removeStaleTemporaries(const QString &folder, const char *extension);

/// removeStaleTemporaries, then itemFilePaths, from one listing of the
/// folder. Once `stop` turns true the listing ends early: the paths are then
/// incomplete and only good to be thrown away.
QStringList tidyAndListItemFiles(const QString &folder, const char *extension,
                                 const std::atomic_bool *stop = nullptr);

/// The same JSON text with every escaped slash (backslash, slash) written as a plain
/// one. Our files escape every slash, and the JSON reader leaves its fast path
/// for any string holding an escape: a logo's Base64 text is full of them.
/// Returns `json` itself when it holds no escaped slash.
QByteArray withPlainSlashes(const QByteArray &json);

/// The record a file's bytes hold, by the strict reading rules; nothing
/// (with a reason) otherwise.
template <LibraryItem Item>
std::optional<Item> decodeItem(const QByteArray &bytes, QString *whyNot = nullptr)
try {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(withPlainSlashes(bytes), &error);
    if (error.error != QJsonParseError::NoError) {
        if (whyNot)
            *whyNot = error.errorString();
        return std::nullopt;
    }
    if (!document.isObject()) {
        if (whyNot)
            *whyNot = QCoreApplication::translate("RecordFormat", "the file does not hold a JSON object");
        return std::nullopt;
    }
    return Item::fromJson(document.object(), whyNot);
} catch (const std::bad_alloc &) {
    // Decoding a file near the size limit needs several times its size.
    if (whyNot)
        *whyNot = QCoreApplication::translate("RecordFormat", "there is not enough memory to read it");
    return std::nullopt;
}

/// The exact bytes of the record's file; nothing (with a reason) when the
/// record cannot be written, e.g. a number that is not finite.
template <LibraryItem Item>
std::optional<QByteArray> encodeItem(const Item &item, QString *whyNot = nullptr)
{
    const auto json = item.toJson(whyNot);
    if (!json)
        return std::nullopt;
    return recordJsonBytes(*json, whyNot);
}

/// Writes `item` to folder/<ID>.<extension>, replacing any earlier file.
/// Encoding errors are reported before the disk is touched.
template <LibraryItem Item>
std::optional<WriteError> writeItem(const Item &item, const QString &folder,
                                    Durability durability = Durability::synced)
{
    QString whyNot;
    const auto bytes = encodeItem(item, &whyNot);
    if (!bytes)
        return WriteError{whyNot};
    return writeRecordFile(QDir(folder).filePath(itemFileName(item.id, Item::fileExtension)), *bytes,
                           durability);
}

/// From this many files on, loading reads and decodes on all cores.
inline constexpr qsizetype parallelLoadThreshold = 64;

/// What loading a folder found: the records, and the files it had to skip.
template <LibraryItem Item>
struct LoadedItems {
    QList<Item> items;                ///< in file-name order
    QList<UnreadableFile> unreadable; ///< in file-name order
};

/// Every readable record of `folder` and every record-named file that could
/// not be read or decoded. Not de-duplicated: two files carrying one "id"
/// give two records. Stale temporaries of dead writers are removed first.
/// Once `stop` turns true the remaining files are passed over (the result is
/// then incomplete and only good to be thrown away). A large folder is read
/// on the threads of `pool`, the global pool when null.
template <LibraryItem Item>
LoadedItems<Item> loadItemsReporting(const QString &folder, const std::atomic_bool *stop = nullptr,
                                     QThreadPool *pool = nullptr)
{
    const QStringList paths = tidyAndListItemFiles(folder, Item::fileExtension, stop);
    struct Outcome {
        std::optional<Item> item;
        QString reason;
    };
    const auto load = [stop](const QString &path) -> Outcome {
        Outcome outcome;
        if (stop && stop->load(std::memory_order_relaxed))
            return outcome;
        if (const auto bytes = readRecordFile(path, &outcome.reason))
            outcome.item = decodeItem<Item>(*bytes, &outcome.reason);
        return outcome;
    };
    // Decoding is pure, so a large folder is read on worker threads; the
    // result keeps the file-name order either way.
    QThreadPool *threads = pool ? pool : QThreadPool::globalInstance();
    QList<Outcome> outcomes;
    // A pool of one thread is read on the calling thread: that thread may be
    // the pool's only one, and a map would wait for it forever.
    if (paths.size() < parallelLoadThreshold || threads->maxThreadCount() < 2) {
        outcomes.reserve(paths.size());
        for (const QString &path : paths)
            outcomes.append(load(path));
    } else {
        outcomes = QtConcurrent::blockingMapped<QList<Outcome>>(threads, paths, load);
    }
    LoadedItems<Item> loaded;
    loaded.items.reserve(outcomes.size());
    for (qsizetype i = 0; i < outcomes.size(); ++i) {
        if (outcomes[i].item)
            loaded.items.append(std::move(*outcomes[i].item));
        else
            loaded.unreadable.append({paths[i], outcomes[i].reason});
    }
    return loaded;
}

/// Every readable record of `folder`, in file-name order; files that cannot
/// be read or decoded are skipped (loadItemsReporting names them).
template <LibraryItem Item>
QList<Item> loadItems(const QString &folder)
{
    return loadItemsReporting<Item>(folder).items;
}

/// The record in folder/<ID>.<extension>, if that file exists and decodes.
template <LibraryItem Item>
std::optional<Item> readItem(const QUuid &id, const QString &folder)
{
    const auto bytes = readRecordFile(QDir(folder).filePath(itemFileName(id, Item::fileExtension)));
    return bytes ? decodeItem<Item>(*bytes) : std::nullopt;
}

/// Removes folder/<ID>.<extension>; a missing file is no error.
template <LibraryItem Item>
std::optional<WriteError> deleteItem(const QUuid &id, const QString &folder)
{
    return removeFileLocked(QDir(folder).filePath(itemFileName(id, Item::fileExtension)));
}

/// Moves every readable record of `source` into `target`. When both hold a
/// record, the copy with the later updatedAt wins and the target's on a tie;
/// a target file that cannot be read is kept as it is. The source file is
/// removed only once the target holds a readable copy at least as new, so
/// undecodable files, records that could not be written and records facing
/// an unreadable target copy stay in `source`. Failures are ignored.
template <LibraryItem Item>
void migrateItems(const QString &source, const QString &target)
{
    if (isSameFolder(source, target))
        return;
    for (const Item &item : loadItems<Item>(source)) {
        const QString targetPath = QDir(target).filePath(itemFileName(item.id, Item::fileExtension));
        bool targetIsCurrent = true;
        if (QFileInfo::exists(targetPath)) {
            // An unreadable synced copy (say, half downloaded) is neither
            // replaced nor trusted: the local file waits for the next move.
            const auto existing = readItem<Item>(item.id, target);
            if (!existing)
                targetIsCurrent = false;
            else if (item.updatedAt > existing->updatedAt)
                targetIsCurrent = !writeItem(item, target).has_value();
        } else {
            targetIsCurrent = !writeItem(item, target).has_value();
        }
        if (targetIsCurrent)
            deleteItem<Item>(item.id, source);
    }
}

/// Asks the sync tool to fetch what is not yet downloaded in `folder`. Plain
/// folders kept by a sync tool are always current, so nothing is requested;
/// the call stays so the monitor's sequence reads as it behaves.
void requestDownloads(const QString &folder);

} // namespace velmora
