#pragma once

// What CodeStore and StyleStore share: the folder, the list of records, the
// move to the synchronised folder and its monitor, and writing, deleting and
// reporting one record. Not an observable object itself: the store that owns
// it hears of every change through ItemFolderEvents and turns it into its own
// signals; the store's own rules (how a save is keyed, what a search
// matches) stay in the store.
//
// Main thread only; the lookup of the synchronised folder runs on a worker,
// and so does reading the folder when the store asks for loading in the
// background. Then the list fills in when the read is done: records saved or
// deleted meanwhile keep what the user did (mergeBackgroundRead), and a
// change the folder monitor reports meanwhile is read again right after.
//
// Defined in ItemFolder.cpp for SavedCode and SavedStyle.

#include "library/BackgroundRead.h"
#include "library/LibraryItem.h"
#include "library/UnreadableFile.h"

#include <QFuture>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace velmora {

class UbiquityMonitor;
struct WriteError;

/// How the owning store hears of changes; any of them may be left empty.
struct ItemFolderEvents {
    std::function<void()> itemsChanged;
    std::function<void(const QString &)> lastErrorChanged;
    std::function<void(const QString &)> directoryChanged;
    std::function<void()> synced;
    std::function<void()> unreadableFilesChanged;
    std::function<void()> loaded; ///< the first read of the folder is in
};

enum class Loading {
    now,          ///< the folder is read on the calling thread, before load() returns
    inBackground, ///< the folder is read on a worker thread; the list fills in later
    whenAsked     ///< as inBackground, but the store reads nothing until first asked to
};

template <LibraryItem Item>
class ItemFolder {
public:
    /// What a store derives from the records while they are read in the
    /// background (say, search texts): `prepare` runs on the worker thread
    /// with the records read and returns what the main thread then runs,
    /// with the list.
    using BackgroundWork = std::function<std::function<void()>(const QList<Item> &)>;

    /// `owner` receives the results of the synchronised-folder lookup (they
    /// are dropped once it is gone) and the monitor's.
    ItemFolder(QObject *owner, QString directory, ItemFolderEvents events, Loading loading = Loading::now,
               BackgroundWork work = {});
    ~ItemFolder();
    ItemFolder(const ItemFolder &) = delete;
    ItemFolder &operator=(const ItemFolder &) = delete;

    /// False until the first read of the folder is in the list.
    bool isLoaded() const { return m_isLoaded; }

    const QList<Item> &items() const { return m_items; }
    /// For the store's own edits; it reports them with notifyItemsChanged.
    QList<Item> &editableItems() { return m_items; }
    void notifyItemsChanged() const { notify(m_events.itemsChanged); }

    const QString &directory() const { return m_directory; }
    bool isSynced() const { return m_isSynced; }
    const QString &lastError() const { return m_lastError; }
    const QList<UnreadableFile> &unreadableFiles() const { return m_unreadable; }
    /// False for a record whose last write failed.
    bool isStored(const QUuid &id) const { return !m_unwritten.contains(id); }

    /// The first record with this id, or null.
    const Item *find(const QUuid &id) const;

    /// Reads the folder, now or in the background; notifies only when the
    /// list or the unreadable files differ. In the background, a call while a
    /// read is under way reads again once it is done.
    void load();

    /// Replaces the list as read from the folder: every record in it is stored.
    void setItems(QList<Item> items);

    /// Writes `item`'s file; on failure lastError says why and the record is
    /// marked as not stored. True when the file was written.
    bool write(const Item &item);

    /// Writes the files of `items` as write does, one after the other, and
    /// names every record that could not be saved in one message: on a full
    /// disk the user learns which records are missing, not only the last.
    /// True when every file was written.
    bool writeAll(const QList<Item> &items);

    /// Removes every record with this id from the list, tells the store, then
    /// removes the file; the record stays out of the list even when that fails.
    void remove(const QUuid &id);

    void setLastError(const QString &message);

    /// Looks the synchronised folder up on a worker thread, then on the main
    /// thread moves the records in (the later updatedAt wins), switches to it,
    /// loads it and starts watching. A call while one is under way returns
    /// that one's future; once synchronised, a finished one.
    QFuture<void> startSync();

private:
    struct Read;

    std::optional<WriteError> writeFile(const Item &item);
    void loadInBackground();
    /// Puts a background read in place, keeping what happened meanwhile.
    void finishRead(Read read);
    void setUnreadable(QList<UnreadableFile> unreadable);
    void markLoaded();
    void finishSync(const QString &folder);
    void noteOwnChange(const QUuid &id);
    static void notify(const std::function<void()> &event)
    {
        if (event)
            event();
    }

    QObject *m_owner;
    QString m_directory;
    ItemFolderEvents m_events;
    QList<Item> m_items;
    bool m_isSynced = false;
    QString m_lastError;
    QList<UnreadableFile> m_unreadable;
    QSet<QUuid> m_unwritten; ///< ids whose last write failed
    std::unique_ptr<UbiquityMonitor> m_monitor;
    QFuture<void> m_sync;

    Loading m_loading;
    BackgroundWork m_work;
    bool m_isLoaded = false;
    bool m_reading = false;   ///< a background read is under way
    bool m_readAgain = false; ///< the folder changed during it: read once more after it
    quint64 m_readGeneration = 0;
    ReadEdits m_duringRead; ///< what the store did while the read was under way
    std::shared_ptr<std::atomic_bool> m_stopReading = std::make_shared<std::atomic_bool>(false);
};

} // namespace velmora
