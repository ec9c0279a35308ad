#include "library/StyleStore.h"

#include "library/ItemFiles.h"
#include "library/LibraryFolders.h"
#include "library/StarterStyles.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace velmora {

namespace {

QString saveFailure(const QString &name, const QString &error)
{
    return QCoreApplication::translate("StyleStore", "Couldn't save “%1”: %2").arg(name, error);
}

QString deleteFailure(const QString &name, const QString &error)
{
    return QCoreApplication::translate("StyleStore", "Couldn't delete “%1”: %2").arg(name, error);
}

} // namespace

StyleStore::StyleStore(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_directory(folder.isEmpty() ? localFolder(QString::fromLatin1(SavedStyle::folderName)) : folder)
{
    m_styles = loadItems<SavedStyle>(m_directory);
}

StyleStore::~StyleStore() = default;

QFuture<void> StyleStore::startSync()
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
                 const QString name = QString::fromLatin1(SavedStyle::folderName);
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

void StyleStore::finishSync(const QString &syncFolder)
{
    if (m_isSynced)
        return;
    migrateItems<SavedStyle>(m_directory, syncFolder);
    if (m_directory != syncFolder) {
        m_directory = syncFolder;
        emit directoryChanged(m_directory);
    }
    requestDownloads(m_directory);
    setStyles(loadItems<SavedStyle>(m_directory));
    m_isSynced = true;
    emit isSyncedChanged(true);

    m_monitor = std::make_unique<UbiquityMonitor>(m_directory, QString::fromLatin1(SavedStyle::fileExtension));
    connect(m_monitor.get(), &UbiquityMonitor::changed, this, &StyleStore::reload);
    m_monitor->start();
}

void StyleStore::seedStartersIfNeeded()
{
    QSettings settings(QStringLiteral("Velmora"), QStringLiteral("Velmora"));
    const QString key = QString::fromLatin1(seededKey);
    if (settings.value(key, false).toBool())
        return;
    if (!m_styles.isEmpty()) {
        settings.setValue(key, true);
        return;
    }
    const QList<SavedStyle> starters = makeStarterStyles(m_clock());
    m_styles = starters;
    emit stylesChanged();
    bool allWritten = true;
    for (const SavedStyle &starter : starters)
        allWritten = writeAndReport(starter) && allWritten;
    // Starters that never reached the disk come again at the next start.
    if (allWritten) {
        settings.setValue(key, true);
        settings.sync();
    }
}

QString StyleStore::suggestedName() const
{
    qsizetype n = m_styles.size() + 1;
    const auto candidate = [](qsizetype number) {
        return QCoreApplication::translate("StyleStore", "Style %1").arg(number);
    };
    const auto taken = [this](const QString &name) {
        return std::any_of(m_styles.cbegin(), m_styles.cend(),
                           [&](const SavedStyle &s) { return s.effectiveName() == name; });
    };
    while (taken(candidate(n)))
        ++n;
    return candidate(n);
}

void StyleStore::saveStyle(const QString &name, const QRStyle &style)
{
    const QString trimmed = name.trimmed();
    const auto match = std::find_if(m_styles.begin(), m_styles.end(), [&](const SavedStyle &s) {
        return !trimmed.isEmpty() && s.effectiveName().compare(trimmed, Qt::CaseInsensitive) == 0;
    });
    SavedStyle saved;
    if (match != m_styles.end()) {
        saved = *match;
        saved.style = style;
        saved.updatedAt = updateInstant(m_clock(), saved.updatedAt);
        *match = saved;
    } else {
        saved.name = trimmed;
        saved.style = style;
        saved.createdAt = m_clock();
        saved.updatedAt = saved.createdAt;
        m_styles.prepend(saved);
    }
    emit stylesChanged();
    writeAndReport(saved);
}

void StyleStore::rename(const QUuid &id, const QString &newName)
{
    const auto match = std::find_if(m_styles.begin(), m_styles.end(), [&](const SavedStyle &s) { return s.id == id; });
    if (match == m_styles.end())
        return;
    match->name = newName;
    match->updatedAt = updateInstant(m_clock(), match->updatedAt);
    const SavedStyle renamed = *match;
    emit stylesChanged();
    writeAndReport(renamed);
}

void StyleStore::deleteStyle(QUuid id)
{
    QString name = id.toString(QUuid::WithoutBraces).toUpper();
    if (const auto stored = std::find_if(m_styles.cbegin(), m_styles.cend(), [&](const SavedStyle &s) { return s.id == id; });
        stored != m_styles.cend())
        name = stored->effectiveName();
    m_styles.removeIf([&](const SavedStyle &s) { return s.id == id; });
    emit stylesChanged();
    if (const auto error = deleteItem<SavedStyle>(id, m_directory))
        setLastError(deleteFailure(name, error->message));
    if (m_monitor)
        m_monitor->noteOwnChange(itemFileName(id, SavedStyle::fileExtension));
}

void StyleStore::reload()
{
    setStyles(loadItems<SavedStyle>(m_directory));
}

void StyleStore::setStyles(QList<SavedStyle> styles)
{
    if (styles == m_styles)
        return;
    m_styles = std::move(styles);
    emit stylesChanged();
}

void StyleStore::setLastError(const QString &message)
{
    if (message == m_lastError)
        return;
    m_lastError = message;
    emit lastErrorChanged(m_lastError);
}

bool StyleStore::writeAndReport(const SavedStyle &style)
{
    const auto error = writeItem(style, m_directory);
    if (error)
        setLastError(saveFailure(style.effectiveName(), error->message));
    if (m_monitor)
        m_monitor->noteOwnChange(itemFileName(style.id, SavedStyle::fileExtension));
    return !error;
}

} // namespace velmora
