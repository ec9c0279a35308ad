#pragma once

// The single owner of the user's style presets. Works like CodeStore (one file
// per preset, a move to the synchronised folder, a folder monitor, a last-error
// text), but saving is keyed by name: saving under a name that exists,
// in any letter case, updates that preset. It also offers a default name for
// a new preset and fills an empty library with the starter styles once.
//
// Every member runs on the main thread; only the lookup of the synchronised
// folder inside startSync runs on a worker thread.

#include "library/Clock.h"
#include "library/ItemFolder.h"
#include "library/SavedStyle.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

namespace velmora {

class StyleStore : public QObject {
    Q_OBJECT

public:
    /// Opens `folder`, or the local styles folder when empty, and loads every
    /// readable preset.
    explicit StyleStore(const QString &folder = {}, QObject *parent = nullptr);
    ~StyleStore() override;

    /// The presets: loaded ones in file-name order, new ones in front. Views
    /// sort them newest first.
    const QList<SavedStyle> &styles() const { return m_folder.items(); }
    /// True once the store has moved to the synchronised folder.
    bool isSynced() const { return m_folder.isSynced(); }
    /// The message of the last failed write or delete; empty until the first
    /// failure, never cleared afterwards.
    QString lastError() const { return m_folder.lastError(); }
    /// The folder the store reads and writes.
    QString directory() const { return m_folder.directory(); }

    /// Where updatedAt and createdAt come from; the system clock by default.
    void setClock(Clock clock) { m_clock = std::move(clock); }

    /// As CodeStore::startSync, for the styles folder.
    QFuture<void> startSync();

    /// Once per user and machine (setting "styles.didSeedStarters"): when the
    /// library is empty, fills it with the six starter styles and writes them.
    /// The flag is set even when presets already exist.
    void seedStartersIfNeeded();

    /// "Style n" with n = number of presets + 1, counted up past names in use
    /// (compared exactly with each preset's effective name).
    QString suggestedName() const;

    /// Updates the first preset whose effective name equals the trimmed `name`
    /// ignoring case (style and updatedAt change; name, id, createdAt and
    /// position stay), or puts a new preset named the trimmed `name` in front.
    /// Writes it.
    void saveStyle(const QString &name, const QRStyle &style);

    /// Sets the preset's name exactly as given and moves its updatedAt; no
    /// clash check. An unknown id does nothing.
    void rename(const QUuid &id, const QString &newName);

    /// Removes every preset with this id from the list, then its file. The id
    /// is taken by value: listeners of stylesChanged may drop what it came from.
    void deleteStyle(QUuid id);

    /// Writes `saved` back exactly as given (instants included) and puts it in
    /// front: what undoing a delete does. True when the file was written.
    bool restore(SavedStyle saved);

    /// Reads the folder again; notifies only when the list differs.
    void reload();

    /// The settings key of the once-per-installation starter flag.
    static constexpr const char *seededKey = "styles.didSeedStarters";

signals:
    void stylesChanged();
    void isSyncedChanged(bool isSynced);
    void lastErrorChanged(const QString &lastError);
    void directoryChanged(const QString &directory);

private:
    ItemFolder<SavedStyle> m_folder;
    Clock m_clock = systemClock();
};

} // namespace velmora
