#pragma once

// What CodeStore and StyleStore share: the folder, the list of records, the
// move to the synchronised folder and its monitor, and writing, deleting and
// reporting one record. Not an observable object itself: the store that owns
// it hears of every change through ItemFolderEvents and turns it into its own
// signals; the store's own rules (how a save is keyed, what a search
// matches) stay in the store.
//
// Main thread only; the lookup of the synchronised folder runs on a worker.

#include "library/ItemFiles.h"
#include "library/LibraryFolders.h"
#include "library/UbiquityMonitor.h"
#include "library/UnreadableFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace velmora {

/// How the owning store hears of changes; any of them may be left empty.
struct ItemFolderEvents {
    std::function<void()> itemsChanged;
    std::function<void(const QString &)> lastErrorChanged;
    std::function<void(const QString &)> directoryChanged;
    std::function<void()> synced;
    std::function<void()> unreadableFilesChanged;
};

template <LibraryItem Item>
class ItemFolder {
public:
    /// `owner` receives the results of the synchronised-folder lookup (they
    /// are dropped once it is gone) and the monitor's.
    ItemFolder(QObject *owner, QString directory, ItemFolderEvents events)
        : m_owner(owner)
        , m_directory(std::move(directory))
        , m_events(std::move(events))
    {
    }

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
    const Item *find(const QUuid &id) const
    {
        const auto found = std::find_if(m_items.cbegin(), m_items.cend(), [&](const Item &item) { return item.id == id; });
        return found == m_items.cend() ? nullptr : &*found;
    }

    /// Reads the folder; notifies only when the list or the unreadable files differ.
    void load()
    {
        LoadedItems<Item> loaded = loadItemsReporting<Item>(m_directory);
        setItems(std::move(loaded.items));
        if (loaded.unreadable != m_unreadable) {
            m_unreadable = std::move(loaded.unreadable);
            notify(m_events.unreadableFilesChanged);
        }
    }

    /// Replaces the list as read from the folder: every record in it is stored.
    void setItems(QList<Item> items)
    {
        m_unwritten.clear();
        if (items == m_items)
            return;
        m_items = std::move(items);
        notify(m_events.itemsChanged);
    }

    /// Writes `item`'s file; on failure lastError says why and the record is
    /// marked as not stored. True when the file was written.
    bool write(const Item &item)
    {
        const auto error = writeItem(item, m_directory);
        if (error)
            m_unwritten.insert(item.id);
        else
            m_unwritten.remove(item.id);
        noteOwnChange(item.id);
        if (error)
            setLastError(QCoreApplication::translate("ItemFolder", "Couldn't save “%1”: %2")
                             .arg(item.effectiveName(), error->message));
        return !error;
    }

    /// Removes every record with this id from the list, tells the store, then
    /// removes the file; the record stays out of the list even when that fails.
    void remove(const QUuid &id)
    {
        QString name = uuidText(id);
        if (const Item *stored = find(id))
            name = stored->effectiveName();
        m_items.removeIf([&](const Item &item) { return item.id == id; });
        m_unwritten.remove(id);
        notify(m_events.itemsChanged);
        if (const auto error = deleteItem<Item>(id, m_directory))
            setLastError(QCoreApplication::translate("ItemFolder", "Couldn't delete “%1”: %2").arg(name, error->message));
        noteOwnChange(id);
    }

    void setLastError(const QString &message)
    {
        if (message == m_lastError)
            return;
        m_lastError = message;
        if (m_events.lastErrorChanged)
            m_events.lastErrorChanged(m_lastError);
    }

    /// Looks the synchronised folder up on a worker thread, then on the main
    /// thread moves the records in (the later updatedAt wins), switches to it,
    /// loads it and starts watching. A call while one is under way returns
    /// that one's future; once synchronised, a finished one.
    QFuture<void> startSync()
    {
        if (m_isSynced)
            return QtFuture::makeReadyFuture();
        if (m_sync.isValid() && !m_sync.isFinished())
            return m_sync;
        struct Lookup {
            std::optional<QString> folder;
            QString whyNot;   ///< set when a synchronised folder exists but cannot be used
            QString unusable; ///< that folder
        };
        m_sync = QtConcurrent::run([] {
                     Lookup lookup;
                     const QString name = QString::fromLatin1(Item::folderName);
                     lookup.folder = syncFolder(name, &lookup.whyNot);
                     if (!lookup.whyNot.isEmpty())
                         lookup.unusable = QDir(syncRoot().value_or(QString())).filePath(name);
                     return lookup;
                 }).then(m_owner, [this](const Lookup &lookup) {
                     if (lookup.folder)
                         finishSync(*lookup.folder);
                     else if (!lookup.whyNot.isEmpty()) {
                         // The store stays local; the user hears about it once.
                         const QString message = unusableSyncFolderMessageOnce(lookup.unusable, lookup.whyNot);
                         if (!message.isEmpty())
                             setLastError(message);
                     }
                 });
        return m_sync;
    }

private:
    void finishSync(const QString &folder)
    {
        if (m_isSynced)
            return;
        migrateItems<Item>(m_directory, folder);
        if (m_directory != folder) {
            m_directory = folder;
            if (m_events.directoryChanged)
                m_events.directoryChanged(m_directory);
        }
        requestDownloads(m_directory);
        load();
        m_isSynced = true;
        notify(m_events.synced);

        m_monitor = std::make_unique<UbiquityMonitor>(m_directory, QString::fromLatin1(Item::fileExtension));
        QObject::connect(m_monitor.get(), &UbiquityMonitor::changed, m_owner, [this] { load(); });
        m_monitor->start();
    }

    void noteOwnChange(const QUuid &id)
    {
        if (m_monitor)
            m_monitor->noteOwnChange(itemFileName(id, Item::fileExtension));
    }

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
};

} // namespace velmora
