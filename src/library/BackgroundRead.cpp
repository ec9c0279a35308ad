/*
 * Keeps a record of the store's edits made during a background read, and merges the read's result
 * with the in-memory list according to those edits. Reads run on a single-thread pool that is
 * created once and never freed. Tests can hook a callback into each read through a global guarded
 * by a mutex; the callback is copied out before it runs.
 */
#include "library/BackgroundRead.h"

#include "library/SavedCode.h"
#include "library/SavedStyle.h"

#include <QMutex>
#include <QThreadPool>

#include <algorithm>
#include <utility>

namespace velmora {

void ReadEdits::noteWritten(const QUuid &id, bool hadFile)
{
    // A record whose file is new goes in front, as on a loaded list; one
    // that had a file keeps the place the read gives it.
    if (!hadFile)
        added.insert(id);
    edited.insert(id);
    removed.remove(id);
}

void ReadEdits::noteRemoved(const QUuid &id)
{
    // A removal cancels any earlier write of the same id, and noteWritten cancels a removal, so
    // whichever came last decides the record's fate.
    removed.insert(id);
    edited.remove(id);
    added.remove(id);
}

template <LibraryItem Item>
QList<Item> mergeBackgroundRead(QList<Item> files, const QList<Item> &list, const ReadEdits &edits)
{
    QSet<QUuid> inFiles;
    for (const Item &item : std::as_const(files))
        inFiles.insert(item.id);
    QList<Item> merged;
    merged.reserve(files.size() + list.size());
    QSet<QUuid> inFront;
    for (const Item &item : list) {
        // First pass: records added during the read, and edited ones whose files the read did not
        // find, lead the result in the list's order. A record added during the read whose file the
        // read also found is put in front and skipped in the second pass.
        if (edits.added.contains(item.id) || (edits.edited.contains(item.id) && !inFiles.contains(item.id))) {
            merged.append(item);
            inFront.insert(item.id);
        }
    }
    for (Item &item : files) {
        if (edits.removed.contains(item.id) || inFront.contains(item.id))
            continue;
        if (edits.edited.contains(item.id)) {
            // The list's copy takes the file's place in file order; if the list no longer holds
            // the record, the file's copy is kept.
            const auto edited = std::find_if(list.cbegin(), list.cend(), [&](const Item &listed) { return listed.id == item.id; });
            if (edited != list.cend()) {
                merged.append(*edited);
                continue;
            }
        }
        merged.append(std::move(item));
    }
    return merged;
}

template QList<SavedCode> mergeBackgroundRead(QList<SavedCode>, const QList<SavedCode> &, const ReadEdits &);
template QList<SavedStyle> mergeBackgroundRead(QList<SavedStyle>, const QList<SavedStyle> &, const ReadEdits &);

QThreadPool *libraryReaderPool()
{
    static QThreadPool *pool = [] {
        auto *threads = new QThreadPool; // lives as long as the process
        threads->setMaxThreadCount(1);
        return threads;
    }();
    return pool;
}

namespace {

QMutex holdMutex;
std::function<void()> &readHold()
{
    static std::function<void()> hold;
    return hold;
}

} // namespace

void setBackgroundReadHold(std::function<void()> hold)
{
    const QMutexLocker locker(&holdMutex);
    readHold() = std::move(hold);
}

void runBackgroundReadHold()
{
    std::function<void()> hold;
    {
        const QMutexLocker locker(&holdMutex);
        // Copied under the lock and called outside it, so a hold that calls setBackgroundReadHold
        // does not block on the non-recursive mutex it would otherwise still hold.
        hold = readHold();
    }
    if (hold)
        hold();
}

} // namespace velmora
