#include "library/CodeStore.h"

#include "content/PayloadEncoding.h"
#include "content/PayloadKind.h"
#include "content/SampleLibrary.h"
#include "library/ItemFiles.h"
#include "library/LegacyLibrary.h"
#include "library/LibraryFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace velmora {

namespace {

QString saveFailure(const QString &name, const QString &error)
{
    return QCoreApplication::translate("CodeStore", "Couldn't save “%1”: %2").arg(name, error);
}

QString deleteFailure(const QString &name, const QString &error)
{
    return QCoreApplication::translate("CodeStore", "Couldn't delete “%1”: %2").arg(name, error);
}

/// What a search matches besides name, summary and kind title: the scanner
/// text, except that links and phone numbers skip the full encoding.
QString searchableEncoding(const QRPayload &payload)
{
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

CodeStore::CodeStore(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_directory(folder.isEmpty() ? localFolder(QString::fromLatin1(SavedCode::folderName)) : folder)
{
    migrateLegacyLibrary(m_directory);
    LoadedItems<SavedCode> loaded = loadItemsReporting<SavedCode>(m_directory);
    m_codes = std::move(loaded.items);
    m_unreadable = std::move(loaded.unreadable);
}

CodeStore::~CodeStore() = default;

QFuture<void> CodeStore::startSync()
{
    if (m_isSynced)
        return QtFuture::makeReadyFuture();
    if (m_sync.isValid() && !m_sync.isFinished())
        return m_sync;
    struct Lookup {
        std::optional<QString> folder;
        QString whyNot; ///< set when a synchronised folder exists but cannot be used
        QString unusable; ///< that folder
    };
    m_sync = QtConcurrent::run([] {
                 Lookup lookup;
                 const QString name = QString::fromLatin1(SavedCode::folderName);
                 lookup.folder = syncFolder(name, &lookup.whyNot);
                 if (!lookup.whyNot.isEmpty())
                     lookup.unusable = QDir(syncRoot().value_or(QString())).filePath(name);
                 return lookup;
             }).then(this, [this](const Lookup &lookup) {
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

void CodeStore::finishSync(const QString &syncFolder)
{
    if (m_isSynced)
        return;
    migrateItems<SavedCode>(m_directory, syncFolder);
    if (m_directory != syncFolder) {
        m_directory = syncFolder;
        emit directoryChanged(m_directory);
    }
    requestDownloads(m_directory);
    loadFolder();
    m_isSynced = true;
    emit isSyncedChanged(true);

    m_monitor = std::make_unique<UbiquityMonitor>(m_directory, QString::fromLatin1(SavedCode::fileExtension));
    connect(m_monitor.get(), &UbiquityMonitor::changed, this, &CodeStore::reload);
    m_monitor->start();
}

bool CodeStore::save(SavedCode code)
{
    const auto existing = std::find_if(m_codes.begin(), m_codes.end(),
                                       [&](const SavedCode &c) { return c.id == code.id; });
    code.updatedAt = updateInstant(m_clock(), existing != m_codes.end() ? existing->updatedAt : QDateTime());
    if (existing != m_codes.end())
        *existing = code;
    else
        m_codes.prepend(code);
    // Written before anybody hears of the change, so that listeners see
    // whether the file holds it.
    const bool written = writeAndReport(code);
    emit codesChanged();
    return written;
}

void CodeStore::deleteCode(QUuid id)
{
    QString name = id.toString(QUuid::WithoutBraces).toUpper();
    if (const auto stored = std::find_if(m_codes.cbegin(), m_codes.cend(), [&](const SavedCode &c) { return c.id == id; });
        stored != m_codes.cend())
        name = stored->effectiveName();
    m_codes.removeIf([&](const SavedCode &c) { return c.id == id; });
    m_unwritten.remove(id);
    emit codesChanged();
    if (const auto error = deleteItem<SavedCode>(id, m_directory))
        setLastError(deleteFailure(name, error->message));
    if (m_monitor)
        m_monitor->noteOwnChange(itemFileName(id, SavedCode::fileExtension));
}

bool CodeStore::restore(SavedCode code)
{
    m_codes.removeIf([&](const SavedCode &c) { return c.id == code.id; });
    m_codes.prepend(code);
    const bool written = writeAndReport(code);
    emit codesChanged();
    return written;
}

SavedCode CodeStore::duplicate(SavedCode code)
{
    code.id = QUuid::createUuid();
    code.name = code.effectiveName() + QStringLiteral(" copy");
    code.createdAt = m_clock();
    code.updatedAt = m_clock();
    m_codes.prepend(code);
    writeAndReport(code);
    emit codesChanged();
    return code;
}

const QString &CodeStore::searchText(const SavedCode &code) const
{
    auto entry = m_searchCache.find(code.id);
    if (entry == m_searchCache.end() || entry->name != code.name || entry->payload != code.payload) {
        const QString summaryText = summary(code.payload);
        const QString encoding = searchableEncoding(code.payload);
        const QString kindTitle = title(code.payload.kind);
        QString text;
        text.reserve(code.name.size() + summaryText.size() + encoding.size() + kindTitle.size() + 3);
        text.append(code.name).append(u'\n').append(summaryText).append(u'\n').append(encoding).append(u'\n').append(kindTitle);
        text = std::move(text).toLower();
        entry = m_searchCache.insert(code.id, SearchEntry{code.name, code.payload, text});
    }
    return entry->text;
}

QList<SavedCode> CodeStore::filtered(const QString &query) const
{
    if (m_searchCache.size() > 2 * m_codes.size() + 64)
        m_searchCache.clear(); // forget codes that left the library

    const QString needle = query.trimmed().toLower();
    QList<const SavedCode *> candidates;
    candidates.reserve(m_codes.size());
    for (const SavedCode &code : m_codes) {
        if (needle.isEmpty() || searchText(code).contains(needle))
            candidates.append(&code);
    }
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
    m_codes = samples + m_codes;
    for (const SavedCode &sample : samples)
        writeAndReport(sample);
    emit codesChanged();
}

void CodeStore::reload()
{
    loadFolder();
}

void CodeStore::loadFolder()
{
    LoadedItems<SavedCode> loaded = loadItemsReporting<SavedCode>(m_directory);
    setCodes(std::move(loaded.items));
    if (loaded.unreadable != m_unreadable) {
        m_unreadable = std::move(loaded.unreadable);
        emit unreadableFilesChanged();
    }
}

void CodeStore::setCodes(QList<SavedCode> codes)
{
    // Whatever was loaded is what the folder holds.
    m_unwritten.clear();
    if (codes == m_codes)
        return;
    m_codes = std::move(codes);
    emit codesChanged();
}

void CodeStore::setLastError(const QString &message)
{
    if (message == m_lastError)
        return;
    m_lastError = message;
    emit lastErrorChanged(m_lastError);
}

bool CodeStore::writeAndReport(const SavedCode &code)
{
    const auto error = writeItem(code, m_directory);
    if (error)
        m_unwritten.insert(code.id);
    else
        m_unwritten.remove(code.id);
    if (m_monitor)
        m_monitor->noteOwnChange(itemFileName(code.id, SavedCode::fileExtension));
    if (error)
        setLastError(saveFailure(code.effectiveName(), error->message));
    return !error;
}

} // namespace velmora
