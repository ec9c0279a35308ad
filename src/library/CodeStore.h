#pragma once

// The single owner of the user's saved codes: the list in memory, one file per
// code in the library folder, the move to the synchronised folder when there
// is one, and the sidebar's search. It never shows anything: a failed write
// or delete becomes lastError, which the window shows.
//
// Every member runs on the main thread; only the lookup of the synchronised
// folder inside startSync runs on a worker thread.

#include "library/Clock.h"
#include "library/ItemFolder.h"
#include "library/SavedCode.h"
#include "library/UnreadableFile.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace velmora {

class CodeStore : public QObject {
    Q_OBJECT

public:
    /// Opens `folder`, or the local codes folder when empty; imports a legacy
    /// "library.json" beside it once, then loads every readable code: before
    /// the constructor returns, or with Loading::inBackground on a worker
    /// thread (isLoaded and loaded() tell when the list is in; saves and
    /// deletes made meanwhile are kept). With Loading::whenAsked the read
    /// starts at the first reload(): the application asks once the window's
    /// first frame is on screen, so that it shows at once however large the
    /// library, and the read does not take the processor from the window
    /// being built and painted.
    explicit CodeStore(const QString &folder = {}, QObject *parent = nullptr, Loading loading = Loading::now);
    ~CodeStore() override;

    /// The library: loaded codes in file-name order, new ones in front.
    const QList<SavedCode> &codes() const { return m_folder.items(); }
    /// False until the first read of the folder is in codes().
    bool isLoaded() const { return m_folder.isLoaded(); }
    /// True once the store has moved to the synchronised folder; never false again.
    bool isSynced() const { return m_folder.isSynced(); }
    /// The message of the last failed write or delete; empty until the first
    /// failure, never cleared afterwards.
    QString lastError() const { return m_folder.lastError(); }
    /// The folder the store reads and writes.
    QString directory() const { return m_folder.directory(); }
    /// The code files of the folder that the last load could not read or
    /// decode, with the reason for each, in file-name order.
    const QList<UnreadableFile> &unreadableFiles() const { return m_folder.unreadableFiles(); }

    /// Moves the library to the synchronised folder if there is one: looks it
    /// up on a worker thread, then on the main thread moves local records in
    /// (the later updatedAt wins), switches to it, reloads and starts
    /// watching. Does nothing without a synchronised folder or once synced. A
    /// call while one is under way returns that one's future.
    QFuture<void> startSync();

    /// Where updatedAt and createdAt come from; the system clock by default.
    void setClock(Clock clock) { m_clock = std::move(clock); }

    /// Stamps updatedAt with the clock (never earlier than the stored copy's),
    /// replaces the code with the same id in place (or inserts it in front)
    /// and writes its file. True when the file was written; on failure the
    /// code stays in the list as edited and lastError says why.
    bool save(SavedCode code);

    /// What saving an edit came to.
    struct EditSaved {
        bool written = false; ///< the file holding the edit (or its copy) was written
        /// Set when the code's file had been changed elsewhere: the edit went
        /// to this new code instead, and the other version stayed.
        std::optional<SavedCode> conflictCopy;
    };

    /// Saves `code`, an edit of `loadedAs` (the record as the editor last read
    /// or wrote it), after a look at the code's file. When that file holds
    /// another name, content or style than `loadedAs` (time stamps do not
    /// count) — another machine changed it in the synchronised folder — or
    /// cannot be read, the file stays as it is
    /// and its record takes the code's place in the list, and the edit is
    /// saved as a new code named "<name> (conflict <date>)" in front: both
    /// versions are kept. Otherwise as save().
    EditSaved saveEdit(const SavedCode &code, const SavedCode &loadedAs);

    /// True when the list holds `code` exactly as its file was last written:
    /// false for a code whose last write failed.
    bool isStored(const QUuid &id) const { return m_folder.isStored(id); }

    /// Removes every code with this id from the list, then its file. The code
    /// stays out of the list even when the file cannot be removed. The id is
    /// taken by value: listeners of codesChanged may drop whatever it came from.
    void deleteCode(QUuid id);

    /// Writes `code` back exactly as given (instants included) and puts it
    /// in front: what undoing a delete does. True when the file was written.
    bool restore(SavedCode code);

    /// A copy named "<effective name> copy" with a fresh id and new instants,
    /// inserted in front and written. Returned even when the write failed.
    SavedCode duplicate(SavedCode code);

    /// The codes matching `query` (trimmed, case-insensitive, a substring of
    /// name, summary, encoded text or kind title), newest updatedAt first;
    /// ties keep list order. An empty or blank query matches every code.
    QList<SavedCode> filtered(const QString &query) const;

    /// Puts a fresh set of the nine sample codes in front and writes them.
    void addSamples();

    /// Reads the folder again, or for the first time (in the background when
    /// the store loads there); notifies only when the list differs.
    void reload();

signals:
    void codesChanged();
    void isSyncedChanged(bool isSynced);
    void lastErrorChanged(const QString &lastError);
    void directoryChanged(const QString &directory);
    void unreadableFilesChanged();
    /// The first read of the folder is in codes().
    void loaded();

private:
    struct SearchEntry {
        QString name;
        QRPayload payload;
        QString text;
    };
    using SearchCache = QHash<QUuid, SearchEntry>;
    static SearchEntry searchEntry(const SavedCode &code);
    static SearchCache searchEntries(const QList<SavedCode> &codes);
    const QString &searchText(const SavedCode &code) const;
    /// True when the file of `loadedAs.id` holds something else than
    /// `loadedAs`; `onDisk` receives its record when it can be read.
    bool changedElsewhere(const SavedCode &loadedAs, std::optional<SavedCode> *onDisk) const;

    ItemFolder<SavedCode> m_folder;
    Clock m_clock = systemClock();
    mutable SearchCache m_searchCache; ///< lower-cased search texts by id
};

} // namespace velmora
