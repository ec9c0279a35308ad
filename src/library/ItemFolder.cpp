/*
 * Keeps an in-memory list of one record folder's items and the files it could not read, loading
 * them on the calling thread or on the library reader pool, and writing and deleting each record
 * through ItemFiles with a user-facing message for each failure. A background read carries a
 * generation number, and only the latest read's result is applied. While a read runs, writes and
 * removals are noted in m_duringRead so finishRead can merge them with the read's older snapshot.
 * startSync looks for a synchronised folder off the main thread; finishSync then migrates the
 * records there, switches m_directory, reloads, and starts a UbiquityMonitor whose changes trigger
 * load again.
 */
#include "library/ItemFolder.h"

#include "library/ItemFiles.h"
#include "library/LibraryFolders.h"
#include "library/SavedCode.h"
#include "library/SavedStyle.h"
#include "library/UbiquityMonitor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <utility>

namespace velmora {

// The outcome of one background read, built on a reader thread and handed to finishRead on the
// owner's thread.
template <LibraryItem Item>
struct ItemFolder<Item>::Read {
    LoadedItems<Item> files;
    std::function<void()> adopt; ///< what the store derived from the files, for the main thread
};

template <LibraryItem Item>
ItemFolder<Item>::ItemFolder(QObject *owner, QString directory, ItemFolderEvents events, Loading loading,
                             BackgroundWork work)
    : m_owner(owner)
    , m_directory(std::move(directory))
    , m_events(std::move(events))
    , m_loading(loading)
    , m_work(std::move(work))
{
}

template <LibraryItem Item>
ItemFolder<Item>::~ItemFolder()
{
    // A read still under way is of no use any more; it stops early so
    // that quitting never waits for it.
    m_stopReading->store(true);
}

template <LibraryItem Item>
const Item *ItemFolder<Item>::find(const QUuid &id) const
{
    // A linear search; the returned pointer points into m_items and holds only until m_items next
    // changes.
    const auto found = std::find_if(m_items.cbegin(), m_items.cend(), [&](const Item &item) { return item.id == id; });
    return found == m_items.cend() ? nullptr : &*found;
}

template <LibraryItem Item>
void ItemFolder<Item>::load()
{
    // Only Loading::now reads synchronously; every other mode goes through the background path.
    if (m_loading != Loading::now) {
        loadInBackground();
        return;
    }
    LoadedItems<Item> loaded = loadItemsReporting<Item>(m_directory);
    setItems(std::move(loaded.items));
    setUnreadable(std::move(loaded.unreadable));
    markLoaded();
}

template <LibraryItem Item>
void ItemFolder<Item>::setItems(QList<Item> items)
{
    // Cleared even when the list is unchanged; finishRead saves the ids that must survive and
    // restores them after this call.
    m_unwritten.clear();
    if (items == m_items)
        return;
    m_items = std::move(items);
    notify(m_events.itemsChanged);
}

template <LibraryItem Item>
bool ItemFolder<Item>::write(const Item &item)
{
    const auto error = writeFile(item);
    if (error)
        setLastError(QCoreApplication::translate("ItemFolder", "Couldn't save “%1”: %2").arg(item.effectiveName(), error->message));
    return !error;
}

template <LibraryItem Item>
bool ItemFolder<Item>::writeAll(const QList<Item> &items)
{
    // Failures are grouped by message in order of first occurrence: three items failing with
    // "Permission denied" and one with "No space left" give two lines, the first naming all three
    // items. The result is true only when every write succeeded.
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

template <LibraryItem Item>
std::optional<WriteError> ItemFolder<Item>::writeFile(const Item &item)
{
    // Records whether the file already existed, so the merge after the read can tell this write
    // from what the read saw on disk.
    if (m_reading)
        m_duringRead.noteWritten(item.id,
                                 QFileInfo::exists(QDir(m_directory).filePath(itemFileName(item.id, Item::fileExtension))));
    const auto error = writeItem(item, m_directory);
    // m_unwritten holds the ids whose latest write failed; a later successful write clears the id.
    if (error)
        m_unwritten.insert(item.id);
    else
        m_unwritten.remove(item.id);
    noteOwnChange(item.id);
    return error;
}

template <LibraryItem Item>
void ItemFolder<Item>::remove(const QUuid &id)
{
    // The name is taken before removal so the error message can still name the record; otherwise
    // the id text is used.
    QString name = uuidText(id);
    if (const Item *stored = find(id))
        name = stored->effectiveName();
    // The in-memory list changes and itemsChanged is sent before the file is deleted, so the
    // record is gone from the list even when deleting fails.
    m_items.removeIf([&](const Item &item) { return item.id == id; });
    m_unwritten.remove(id);
    if (m_reading)
        m_duringRead.noteRemoved(id);
    notify(m_events.itemsChanged);
    if (const auto error = deleteItem<Item>(id, m_directory))
        setLastError(QCoreApplication::translate("ItemFolder", "Couldn't delete “%1”: %2").arg(name, error->message));
    noteOwnChange(id);
}

template <LibraryItem Item>
void ItemFolder<Item>::setLastError(const QString &message)
{
    if (message == m_lastError)
        return;
    m_lastError = message;
    if (m_events.lastErrorChanged)
        m_events.lastErrorChanged(m_lastError);
}

template <LibraryItem Item>
QFuture<void> ItemFolder<Item>::startSync()
{
    if (m_isSynced)
        return QtFuture::makeReadyFuture();
    // A lookup still in flight is shared rather than started a second time.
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

template <LibraryItem Item>
void ItemFolder<Item>::loadInBackground()
{
    // Requests made during a read are coalesced: a single further read starts from finishRead.
    if (m_reading) {
        m_readAgain = true;
        return;
    }
    m_reading = true;
    m_duringRead = {};
    const quint64 generation = ++m_readGeneration;
    // The worker captures copies of the folder, the work function and the shared stop flag rather
    // than this. The flag therefore outlives the object, so the destructor can set it while the
    // read is still running.
    QtConcurrent::run(libraryReaderPool(), [folder = m_directory, prepare = m_work, stop = m_stopReading] {
        Read read;
        read.files = loadItemsReporting<Item>(folder, stop.get(), libraryReaderPool());
        if (prepare && !stop->load())
            read.adopt = prepare(read.files.items);
        runBackgroundReadHold();
        return read;
    }).then(m_owner, [this, generation](Read read) {
        // A result from a read that finishSync superseded is dropped here.
        if (generation == m_readGeneration)
            finishRead(std::move(read));
    });
}

template <LibraryItem Item>
void ItemFolder<Item>::finishRead(Read read)
{
    m_reading = false;
    QList<Item> merged = mergeBackgroundRead(std::move(read.files.items), m_items, m_duringRead);
    // Writes that failed during the read are still not stored.
    const QSet<QUuid> unwritten = m_unwritten & m_duringRead.edited;
    m_duringRead = {};
    // Runs before setItems, so the derived state is in place when itemsChanged is sent.
    if (read.adopt)
        read.adopt();
    setItems(std::move(merged));
    m_unwritten = unwritten;
    setUnreadable(std::move(read.files.unreadable));
    markLoaded();
    if (m_readAgain) {
        m_readAgain = false;
        loadInBackground();
    }
}

template <LibraryItem Item>
void ItemFolder<Item>::setUnreadable(QList<UnreadableFile> unreadable)
{
    if (unreadable == m_unreadable)
        return;
    m_unreadable = std::move(unreadable);
    notify(m_events.unreadableFilesChanged);
}

template <LibraryItem Item>
void ItemFolder<Item>::markLoaded()
{
    // The loaded event is sent once, on the first completed load.
    if (m_isLoaded)
        return;
    m_isLoaded = true;
    notify(m_events.loaded);
}

template <LibraryItem Item>
void ItemFolder<Item>::finishSync(const QString &folder)
{
    if (m_isSynced)
        return;
    // Runs before the switch, while m_directory still names the old folder; it returns immediately
    // when both folders are the same.
    migrateItems<Item>(m_directory, folder);
    if (m_directory != folder) {
        // A read of the old folder under way is of no use any more: it
        // stops early rather than keep the one reader thread from the new
        // folder, and later reads get a stop flag of their own.
        m_stopReading->store(true);
        m_stopReading = std::make_shared<std::atomic_bool>(false);
        // Makes the old read's continuation fail its generation check, so its result never reaches
        // finishRead.
        ++m_readGeneration;
        m_reading = false;
        m_readAgain = false;
        m_directory = folder;
        if (m_events.directoryChanged)
            m_events.directoryChanged(m_directory);
    }
    requestDownloads(m_directory);
    // Reads the new folder; when m_loading is not now, the read runs in the background and
    // m_isSynced is set before it finishes.
    load();
    m_isSynced = true;
    notify(m_events.synced);

    // Created only once, because any later call to finishSync returns at the m_isSynced check.
    m_monitor = std::make_unique<UbiquityMonitor>(m_directory, QString::fromLatin1(Item::fileExtension));
    QObject::connect(m_monitor.get(), &UbiquityMonitor::changed, m_owner, [this] { load(); });
    m_monitor->start();
}

template <LibraryItem Item>
void ItemFolder<Item>::noteOwnChange(const QUuid &id)
{
    // Nothing is reported before sync, when there is no monitor yet.
    if (m_monitor)
        m_monitor->noteOwnChange(itemFileName(id, Item::fileExtension));
}

// The member templates are defined only in this file, so these two instantiations are the only
// ItemFolder types that link.
template class ItemFolder<SavedCode>;
template class ItemFolder<SavedStyle>;

} // namespace velmora
