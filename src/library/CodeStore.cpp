/*
 * Keeps the saved codes through an ItemFolder, which holds the list and one file per code. This
 * class adds time stamps, conflict copies, duplicates, samples and search on top. save, restore,
 * duplicate and addSamples edit the folder's list in place, write the files, then emit
 * codesChanged. Search uses a cache of lower-cased texts per id: it is filled from each folder
 * read and rebuilt for a single code when that code's name or payload no longer matches the cached
 * copy.
 */
#include "library/CodeStore.h"

#include "content/PayloadEncoding.h"
#include "content/PayloadSummary.h"
#include "content/PayloadKind.h"
#include "library/ItemFiles.h"
#include "library/SampleLibrary.h"
#include "library/LegacyLibrary.h"
#include "library/LibraryFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace velmora {

namespace {

/// What a search matches besides name, summary and kind title: the scanner
/// text, except that links and phone numbers skip the full encoding.
QString searchableEncoding(const QRPayload &payload)
{
    // For example, a phone code whose number is " 555 " is searched as "tel:555", and a blank
    // number adds nothing.
    switch (payload.kind) {
    case PayloadKind::link: return normalizedLink(payload.link.url);
    case PayloadKind::phone: {
        const QString number = payload.phone.number.trimmed();
        return number.isEmpty() ? QString() : QStringLiteral("tel:") + number;
    }
    case PayloadKind::text: return payload.text.body;
    default: return encodedText(payload);
    }
}

} // namespace

// An empty folder argument selects the local folder named after SavedCode::folderName; each event
// callback only re-emits the matching signal.
CodeStore::CodeStore(const QString &folder, QObject *parent, Loading loading)
    : QObject(parent)
    , m_folder(this, folder.isEmpty() ? localFolder(QString::fromLatin1(SavedCode::folderName)) : folder,
               ItemFolderEvents{
                   [this] { emit codesChanged(); },
                   [this](const QString &message) { emit lastErrorChanged(message); },
                   [this](const QString &directory) { emit directoryChanged(directory); },
                   [this] { emit isSyncedChanged(true); },
                   [this] { emit unreadableFilesChanged(); },
                   [this] { emit loaded(); },
               },
               loading,
               // Search texts are built with the read, off the main thread,
               // so the first search does not build them all.
               [this](const QList<SavedCode> &codes) {
                   // The entries are computed when the read hands over its codes. The returned
                   // closure only merges them into the cache by id, replacing entries already held
                   // for the same ids.
                   return [this, cache = searchEntries(codes)] { m_searchCache.insert(cache); };
               })
{
    // Runs before any load, so an imported legacy library is read together with the folder's own
    // files.
    migrateLegacyLibrary(m_folder.directory());
    if (loading != Loading::whenAsked)
        m_folder.load();
}

CodeStore::~CodeStore() = default;

QFuture<void> CodeStore::startSync()
{
    return m_folder.startSync();
}

bool CodeStore::save(SavedCode code)
{
    QList<SavedCode> &codes = m_folder.editableItems();
    const auto existing = std::find_if(codes.begin(), codes.end(), [&](const SavedCode &c) { return c.id == code.id; });
    // Keeps the stamp no earlier than the listed copy's. With a listed 10:00:05 and a clock
    // reading 10:00:03, the code is saved stamped 10:00:05.
    code.updatedAt = updateInstant(m_clock(), existing != codes.end() ? existing->updatedAt : QDateTime());
    if (existing != codes.end())
        *existing = code;
    else
        codes.prepend(code);
    // Written before anybody hears of the change, so that listeners see
    // whether the file holds it.
    const bool written = m_folder.write(code);
    emit codesChanged();
    return written;
}

CodeStore::EditSaved CodeStore::saveEdit(const SavedCode &code, const SavedCode &loadedAs)
{
    std::optional<SavedCode> theirs;
    // The file is unchanged since loadedAs, or is absent: an ordinary save with no conflict copy.
    if (!changedElsewhere(loadedAs, &theirs))
        return {save(code), std::nullopt};

    // The other version replaces ours in the list without being written, since its file already
    // holds it. When the file could not be decoded, theirs is empty and the list is left as it is.
    if (theirs) {
        QList<SavedCode> &codes = m_folder.editableItems();
        const auto listed = std::find_if(codes.begin(), codes.end(), [&](const SavedCode &c) { return c.id == theirs->id; });
        if (listed != codes.end())
            *listed = *theirs;
        else
            codes.prepend(*theirs);
    }
    const QDateTime now = m_clock();
    SavedCode copy = code;
    // A fresh id keeps the copy from overwriting the other version's file; its name carries the
    // local date and time to the minute.
    copy.id = QUuid::createUuid();
    copy.name = QCoreApplication::translate("CodeStore", "%1 (conflict %2)", "name of this machine's version when another changed the code")
                    .arg(code.effectiveName(), now.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    copy.createdAt = now;
    copy.updatedAt = now;
    const bool written = save(copy);
    // Returns the listed record so the caller gets the stamps save() gave it; it falls back to the
    // local copy if the folder finds none.
    const SavedCode *saved = m_folder.find(copy.id);
    return {written, saved ? *saved : copy};
}

bool CodeStore::changedElsewhere(const SavedCode &loadedAs, std::optional<SavedCode> *onDisk) const
{
    const QString path = QDir(directory()).filePath(itemFileName(loadedAs.id, SavedCode::fileExtension));
    const QFileInfo file(path);
    // isSymLink makes a link whose target is missing count as present, since exists() follows the
    // link and reports false.
    if (!file.exists() && !file.isSymLink())
        return false; // never written, or removed elsewhere: nothing there to lose
    // A failure to read or to decode leaves onDisk empty.
    if (const std::optional<QByteArray> bytes = readRecordFile(path))
        *onDisk = decodeItem<SavedCode>(*bytes);
    if (!*onDisk)
        return true; // what cannot be read cannot be compared: it is kept
    // Only what the user made counts, not when it was stamped; both are
    // compared as written, so that numbers kept in memory match their text
    // in the file.
    SavedCode theirs = **onDisk;
    theirs.createdAt = loadedAs.createdAt;
    theirs.updatedAt = loadedAs.updatedAt;
    return encodeItem(theirs) != encodeItem(loadedAs);
}

void CodeStore::deleteCode(QUuid id)
{
    m_folder.remove(id);
}

bool CodeStore::restore(SavedCode code)
{
    QList<SavedCode> &codes = m_folder.editableItems();
    // Any listed code with the same id is dropped first, so the restored code appears once, in
    // front, with the stamps it carries.
    codes.removeIf([&](const SavedCode &c) { return c.id == code.id; });
    codes.prepend(code);
    const bool written = m_folder.write(code);
    emit codesChanged();
    return written;
}

SavedCode CodeStore::duplicate(SavedCode code)
{
    code.id = QUuid::createUuid();
    code.name = code.effectiveName() + QStringLiteral(" copy");
    code.createdAt = m_clock();
    code.updatedAt = m_clock();
    m_folder.editableItems().prepend(code);
    // The write's result is not returned; the copy comes back and stays listed either way.
    m_folder.write(code);
    emit codesChanged();
    return code;
}

CodeStore::SearchEntry CodeStore::searchEntry(const SavedCode &code)
{
    const QString summaryText = summary(code.payload);
    const QString encoding = searchableEncoding(code.payload);
    const QString kindTitle = title(code.payload.kind);
    QString text;
    // Room for the four parts plus three newline separators. The newlines keep a query from
    // matching across the end of one part and the start of the next unless the query itself holds
    // a newline.
    text.reserve(code.name.size() + summaryText.size() + encoding.size() + kindTitle.size() + 3);
    text.append(code.name).append(u'\n').append(summaryText).append(u'\n').append(encoding).append(u'\n').append(kindTitle);
    // The name and payload are stored beside the text so searchText can tell when an entry is
    // stale.
    return SearchEntry{code.name, code.payload, std::move(text).toLower()};
}

CodeStore::SearchCache CodeStore::searchEntries(const QList<SavedCode> &codes)
{
    SearchCache cache;
    cache.reserve(codes.size());
    for (const SavedCode &code : codes)
        cache.insert(code.id, searchEntry(code));
    return cache;
}

const QString &CodeStore::searchText(const SavedCode &code) const
{
    auto entry = m_searchCache.find(code.id);
    // Rebuilding on any difference in name or payload catches an edit made through any path on the
    // next search, without explicit invalidation.
    if (entry == m_searchCache.end() || entry->name != code.name || entry->payload != code.payload)
        entry = m_searchCache.insert(code.id, searchEntry(code));
    return entry->text;
}

QList<SavedCode> CodeStore::filtered(const QString &query) const
{
    const QList<SavedCode> &codes = m_folder.items();
    // With 100 codes, the cache is cleared once it holds more than 264 entries, then refilled one
    // code at a time by searchText.
    if (m_searchCache.size() > 2 * codes.size() + 64)
        m_searchCache.clear(); // forget codes that left the library

    // A blank query trims to empty and so keeps every code.
    const QString needle = query.trimmed().toLower();
    QList<const SavedCode *> candidates;
    candidates.reserve(codes.size());
    for (const SavedCode &code : codes) {
        if (needle.isEmpty() || searchText(code).contains(needle))
            candidates.append(&code);
    }
    // Pointers into the folder's list, which is not changed here, defer copying until the last
    // pass; stable_sort keeps list order among equal updatedAt.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const SavedCode *a, const SavedCode *b) { return a->updatedAt > b->updatedAt; });
    QList<SavedCode> result;
    result.reserve(candidates.size());
    for (const SavedCode *code : candidates)
        result.append(*code);
    return result;
}

void CodeStore::addSamples()
{
    const QList<SavedCode> samples = makeSamples(m_clock());
    // The samples lead in their own order ahead of the existing codes, and all of them are written
    // in one call.
    m_folder.editableItems() = samples + m_folder.items();
    m_folder.writeAll(samples);
    emit codesChanged();
}

void CodeStore::reload()
{
    m_folder.load();
}

} // namespace velmora
