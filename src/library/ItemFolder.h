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
// deleted meanwhile keep what the user did (a saved record is not replaced by
// its older file, a deleted one does not come back), and a change the folder
// monitor reports meanwhile is read again right after.

#include "library/ItemFiles.h"
#include "library/LibraryFolders.h"
#include "library/UbiquityMonitor.h"
#include "library/UnreadableFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

namespace velmora {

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

/// `Extra` is what a store derives from the records while they are read in
/// the background (say, search texts), handed to it with the list.
template <LibraryItem Item, typename Extra = std::monostate>
class ItemFolder {
public:
    struct BackgroundWork {
        std::function<Extra(const QList<Item> &)> prepare; ///< on the worker thread
        std::function<void(Extra)> adopt;                  ///< on the main thread, with the list
    };

    /// `owner` receives the results of the synchronised-folder lookup (they
    /// are dropped once it is gone) and the monitor's.
    ItemFolder(QObject *owner, QString directory, ItemFolderEvents events, Loading loading = Loading::now,
               BackgroundWork work = {})
        : m_owner(owner)
        , m_directory(std::move(directory))
        , m_events(std::move(events))
        , m_loading(loading)
        , m_work(std::move(work))
    {
    }

    ~ItemFolder()
    {
        // A read still under way is of no use any more; it stops early so
        // that quitting never waits for it.
        m_stopReading->store(true);
    }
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
    const Item *find(const QUuid &id) const
    {
        const auto found = std::find_if(m_items.cbegin(), m_items.cend(), [&](const Item &item) { return item.id == id; });
        return found == m_items.cend() ? nullptr : &*found;
    }

    /// Reads the folder, now or in the background; notifies only when the
    /// list or the unreadable files differ. In the background, a call while a
    /// read is under way reads again once it is done.
    void load()
    {
        if (m_loading != Loading::now) {
            loadInBackground();
            return;
        }
        LoadedItems<Item> loaded = loadItemsReporting<Item>(m_directory);
        setItems(std::move(loaded.items));
        setUnreadable(std::move(loaded.unreadable));
        markLoaded();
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
        const auto error = writeFile(item);
        if (error)
            setLastError(QCoreApplication::translate("ItemFolder", "Couldn't save “%1”: %2")
                             .arg(item.effectiveName(), error->message));
        return !error;
    }

    /// Writes the files of `items` as write does, one after the other, and
    /// names every record that could not be saved in one message: on a full
    /// disk the user learns which records are missing, not only the last.
    /// True when every file was written.
    bool writeAll(const QList<Item> &items)
    {
        QList<std::pair<QString, QStringList>> failures; // reason -> names, in order
        for (const Item &item : items) {
            const auto error = writeFile(item);
            if (!error)
                continue;
            const auto same = std::find_if(failures.begin(), failures.end(),
                                           [&](const auto &failure) { return failure.first == error->message; });
            const QString name = QStringLiteral("“%1”").arg(item.effectiveName());
            if (same == failures.end())
                failures.append({error->message, {name}});
            else
                same->second.append(name);
        }
        QStringList lines;
        for (const auto &[reason, names] : std::as_const(failures))
            lines << QCoreApplication::translate("ItemFolder", "Couldn't save %1: %2").arg(names.join(QStringLiteral(", ")), reason);
        if (!lines.isEmpty())
            setLastError(lines.join(u'\n'));
        return failures.isEmpty();
    }

private:
    std::optional<WriteError> writeFile(const Item &item)
    {
        if (m_reading) {
            // A record whose file is new goes in front, as on a loaded list;
            // one that had a file keeps the place the read gives it.
            if (!QFileInfo::exists(QDir(m_directory).filePath(itemFileName(item.id, Item::fileExtension))))
                m_newDuringRead.insert(item.id);
            m_editedDuringRead.insert(item.id);
            m_removedDuringRead.remove(item.id);
        }
        const auto error = writeItem(item, m_directory);
        if (error)
            m_unwritten.insert(item.id);
        else
            m_unwritten.remove(item.id);
        noteOwnChange(item.id);
        return error;
    }

public:
    /// Removes every record with this id from the list, tells the store, then
    /// removes the file; the record stays out of the list even when that fails.
    void remove(const QUuid &id)
    {
        QString name = uuidText(id);
        if (const Item *stored = find(id))
            name = stored->effectiveName();
        m_items.removeIf([&](const Item &item) { return item.id == id; });
        m_unwritten.remove(id);
        if (m_reading) {
            m_removedDuringRead.insert(id);
            m_editedDuringRead.remove(id);
            m_newDuringRead.remove(id);
        }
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
    struct Read {
        LoadedItems<Item> files;
        Extra extra{};
    };

    void loadInBackground()
    {
        if (m_reading) {
            m_readAgain = true;
            return;
        }
        m_reading = true;
        m_editedDuringRead.clear();
        m_removedDuringRead.clear();
        m_newDuringRead.clear();
        const quint64 generation = ++m_readGeneration;
        QtConcurrent::run(readerPool(), [folder = m_directory, prepare = m_work.prepare, stop = m_stopReading] {
            Read read;
            read.files = loadItemsReporting<Item>(folder, stop.get(), readerPool());
            if (prepare && !stop->load())
                read.extra = prepare(read.files.items);
            return read;
        }).then(m_owner, [this, generation](Read read) {
            if (generation == m_readGeneration)
                finishRead(std::move(read));
        });
    }

    /// One thread: reading a large library on every core would take the
    /// core the window needs while it starts.
    static QThreadPool *readerPool()
    {
        static QThreadPool *pool = [] {
            auto *threads = new QThreadPool; // lives as long as the process
            threads->setMaxThreadCount(1);
            return threads;
        }();
        return pool;
    }

    /// Puts a background read in place, keeping what happened meanwhile.
    void finishRead(Read read)
    {
        m_reading = false;
        QList<Item> merged;
        merged.reserve(read.files.items.size() + m_items.size());
        QSet<QUuid> inFiles;
        for (const Item &item : std::as_const(read.files.items))
            inFiles.insert(item.id);
        // The list ends as if the read had come first and the edits after it:
        // records that are new since the read began stay in front, in the
        // list's order; the others take their place in file order, the
        // list's copy winning for those saved meanwhile.
        QSet<QUuid> inFront;
        for (const Item &item : std::as_const(m_items)) {
            if (m_newDuringRead.contains(item.id)
                || (m_editedDuringRead.contains(item.id) && !inFiles.contains(item.id))) {
                merged.append(item);
                inFront.insert(item.id);
            }
        }
        for (Item &item : read.files.items) {
            if (m_removedDuringRead.contains(item.id) || inFront.contains(item.id))
                continue;
            if (m_editedDuringRead.contains(item.id)) {
                if (const Item *edited = find(item.id)) {
                    merged.append(*edited);
                    continue;
                }
            }
            merged.append(std::move(item));
        }
        // Writes that failed during the read are still not stored.
        const QSet<QUuid> unwritten = m_unwritten & m_editedDuringRead;
        m_editedDuringRead.clear();
        m_removedDuringRead.clear();
        m_newDuringRead.clear();
        if (m_work.adopt)
            m_work.adopt(std::move(read.extra));
        setItems(std::move(merged));
        m_unwritten = unwritten;
        setUnreadable(std::move(read.files.unreadable));
        markLoaded();
        if (m_readAgain) {
            m_readAgain = false;
            loadInBackground();
        }
    }

    void setUnreadable(QList<UnreadableFile> unreadable)
    {
        if (unreadable == m_unreadable)
            return;
        m_unreadable = std::move(unreadable);
        notify(m_events.unreadableFilesChanged);
    }

    void markLoaded()
    {
        if (m_isLoaded)
            return;
        m_isLoaded = true;
        notify(m_events.loaded);
    }

    void finishSync(const QString &folder)
    {
        if (m_isSynced)
            return;
        migrateItems<Item>(m_directory, folder);
        if (m_directory != folder) {
            // A read of the old folder under way is of no use any more: it
            // stops early rather than keep the one reader thread from the new
            // folder, and later reads get a stop flag of their own.
            m_stopReading->store(true);
            m_stopReading = std::make_shared<std::atomic_bool>(false);
            ++m_readGeneration;
            m_reading = false;
            m_readAgain = false;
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

    Loading m_loading;
    BackgroundWork m_work;
    bool m_isLoaded = false;
    bool m_reading = false;   ///< a background read is under way
    bool m_readAgain = false; ///< the folder changed during it: read once more after it
    quint64 m_readGeneration = 0;
    QSet<QUuid> m_editedDuringRead;  ///< written during the read: the list's copy wins
    QSet<QUuid> m_removedDuringRead; ///< deleted during the read: its file copy is dropped
    QSet<QUuid> m_newDuringRead;     ///< written during the read where no file was: in front
    std::shared_ptr<std::atomic_bool> m_stopReading = std::make_shared<std::atomic_bool>(false);
};

} // namespace velmora
