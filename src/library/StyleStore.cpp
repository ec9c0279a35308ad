/*
 * Keeps the user's style presets in memory and on disk by driving an ItemFolder of SavedStyle.
 * Each public change edits the folder's list through editableItems, emits stylesChanged, and then
 * writes or removes the one file affected. The folder's own events are turned into the store's
 * signals. Instants come from m_clock, which can be replaced. Seeding the starter presets is
 * guarded by a flag kept in QSettings.
 */
#include "library/StyleStore.h"

#include "library/LibraryFolders.h"
#include "library/StarterStyles.h"

#include <QCoreApplication>
#include <QSettings>

#include <algorithm>

namespace velmora {

// The events map folder notifications to signals in this order: list changed, error message, new
// directory, synced. The last two slots are left empty.
StyleStore::StyleStore(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_folder(this, folder.isEmpty() ? localFolder(QString::fromLatin1(SavedStyle::folderName)) : folder,
               ItemFolderEvents{
                   [this] { emit stylesChanged(); },
                   [this](const QString &message) { emit lastErrorChanged(message); },
                   [this](const QString &directory) { emit directoryChanged(directory); },
                   [this] { emit isSyncedChanged(true); },
                   {},
                   {},
               })
{
    // Loading happens at once, so styles() is already filled when the constructor returns.
    m_folder.load();
}

StyleStore::~StyleStore() = default;

QFuture<void> StyleStore::startSync()
{
    return m_folder.startSync();
}

void StyleStore::seedStartersIfNeeded()
{
    QSettings settings(QStringLiteral("Velmora"), QStringLiteral("Velmora"));
    const QString key = QString::fromLatin1(seededKey);
    // Once the flag is set nothing is checked again, even if the folder later becomes empty.
    if (settings.value(key, false).toBool())
        return;
    // An existing library counts as seeded, so starters are never mixed into presets the user
    // already has.
    if (!m_folder.items().isEmpty()) {
        settings.setValue(key, true);
        return;
    }
    const QList<SavedStyle> starters = makeStarterStyles(m_clock());
    // The list is set and listeners are told before any write, so the presets show even when a
    // write fails.
    m_folder.editableItems() = starters;
    emit stylesChanged();
    const bool allWritten = m_folder.writeAll(starters);
    // Starters that never reached the disk come again at the next start.
    if (allWritten) {
        settings.setValue(key, true);
        // sync stores the flag now rather than at some later point.
        settings.sync();
    }
}

QString StyleStore::suggestedName() const
{
    const QList<SavedStyle> &styles = m_folder.items();
    // Two presets named "Style 3" and "Logo" give n = 3. That name is taken, so the result is
    // "Style 4".
    qsizetype n = styles.size() + 1;
    const auto candidate = [](qsizetype number) {
        return QCoreApplication::translate("StyleStore", "Style %1").arg(number);
    };
    const auto taken = [&styles](const QString &name) {
        return std::any_of(styles.cbegin(), styles.cend(),
                           [&](const SavedStyle &s) { return s.effectiveName() == name; });
    };
    while (taken(candidate(n)))
        ++n;
    return candidate(n);
}

void StyleStore::saveStyle(const QString &name, const QRStyle &style)
{
    const QString trimmed = name.trimmed();
    QList<SavedStyle> &styles = m_folder.editableItems();
    const auto match = std::find_if(styles.begin(), styles.end(), [&](const SavedStyle &s) {
        // An empty trimmed name never matches, so it always creates a new preset whose name is
        // empty and shows as "Untitled style".
        return !trimmed.isEmpty() && s.effectiveName().compare(trimmed, Qt::CaseInsensitive) == 0;
    });
    SavedStyle saved;
    if (match != styles.end()) {
        // Copying the match keeps its id, name, createdAt and place in the list. Only the style
        // and updatedAt change.
        saved = *match;
        saved.style = style;
        saved.updatedAt = updateInstant(m_clock(), saved.updatedAt);
        *match = saved;
    } else {
        saved.name = trimmed;
        saved.style = style;
        // createdAt is taken from m_clock, replacing the time the default constructor read from
        // the system clock.
        saved.createdAt = m_clock();
        saved.updatedAt = saved.createdAt;
        styles.prepend(saved);
    }
    emit stylesChanged();
    // Listeners are told before the write happens. A failed write is reported through the folder's
    // error event.
    m_folder.write(saved);
}

void StyleStore::rename(const QUuid &id, const QString &newName)
{
    QList<SavedStyle> &styles = m_folder.editableItems();
    const auto match = std::find_if(styles.begin(), styles.end(), [&](const SavedStyle &s) { return s.id == id; });
    if (match == styles.end())
        return;
    match->name = newName;
    match->updatedAt = updateInstant(m_clock(), match->updatedAt);
    // The renamed preset is copied before the signal, so the write uses it even if listeners
    // change the list.
    const SavedStyle renamed = *match;
    emit stylesChanged();
    m_folder.write(renamed);
}

void StyleStore::deleteStyle(QUuid id)
{
    m_folder.remove(id);
}

bool StyleStore::restore(SavedStyle saved)
{
    QList<SavedStyle> &styles = m_folder.editableItems();
    // Any entry with the same id is removed first, so restoring twice leaves a single entry.
    styles.removeIf([&](const SavedStyle &s) { return s.id == saved.id; });
    styles.prepend(saved);
    // The file is written before listeners are told, and the result goes back to the caller.
    const bool written = m_folder.write(saved);
    emit stylesChanged();
    return written;
}

void StyleStore::reload()
{
    m_folder.load();
}

} // namespace velmora
