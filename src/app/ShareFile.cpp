#include "app/ShareFile.h"

#include "base/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QMutex>
#include <QFileInfo>
#include <QHashFunctions>

#include <cstdlib>
#include <unistd.h>

namespace velmora {

std::size_t qHash(const ShareKey &key, std::size_t seed) noexcept
{
    seed = key.matrix ? qHash(*key.matrix, seed) : qHashMulti(seed, -1);
    seed = qHash(key.style, seed);
    return qHashMulti(seed, static_cast<int>(key.format), key.size.value, static_cast<int>(key.size.unit),
                      key.size.dotsPerInch, key.filename);
}

std::optional<QString> defaultShareFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) {
        if (auto folder = privateFolder(runtime, QStringLiteral("Velmora-share")))
            return folder;
    }
    // Without a runtime directory, a fixed name in the shared temporary
    // folder could be taken first by anybody; a fresh folder with a random
    // name cannot. One per process, removed when the application ends.
    static QMutex mutex;
    static QHash<QString, QString> made; // temporary folder -> our folder in it
    const QMutexLocker locker(&mutex);
    const QString base = QDir::tempPath();
    if (const auto known = made.constFind(base); known != made.constEnd()) {
        if (privateFolder(QFileInfo(*known).absolutePath(), QFileInfo(*known).fileName()))
            return *known;
    }
    QByteArray pattern = QFile::encodeName(QDir(base).filePath(QStringLiteral("Velmora-share-XXXXXX")));
    if (!::mkdtemp(pattern.data()))
        return std::nullopt;
    const QString folder = QFile::decodeName(pattern);
    if (made.isEmpty() && QCoreApplication::instance())
        qAddPostRoutine([] {
            for (const QString &path : std::as_const(made))
                QDir(path).removeRecursively();
        });
    made.insert(base, folder);
    return folder;
}

QString shareFileName(const QString &filename, const QString &extension)
{
    // A lone surrogate has no form in a file name: the system's encoding
    // would write "?", a real character that also means "any" to a shell
    // and that some file systems refuse. U+FFFD shows that a character
    // could not be kept; the record keeps the name exactly.
    QString name = filename;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name.at(i).isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate())
            ++i;
        else if (name.at(i).isSurrogate())
            name[i] = QChar::ReplacementCharacter;
    }
    const QString suffix = QLatin1Char('.') + extension;
    return fitToBytes(name, maxFileNameBytes - suffix.toUtf8().size()) + suffix;
}

std::optional<QString> shareFilePath(const ShareKey &key, const QString &folder)
{
    if (!key.matrix || key.filename.isEmpty() || folder.isEmpty())
        return std::nullopt;
    return QDir(folder).filePath(shareFileName(key.filename, storedValue(key.format)));
}

std::optional<QString> writeShareFile(const ShareKey &key, const QString &folder)
{
    const std::optional<QString> path = shareFilePath(key, folder);
    if (!path)
        return std::nullopt;
    const std::optional<QByteArray> bytes = exportData(key.format, *key.matrix, key.style, key.size);
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    if (writeFileAtomically(*path, *bytes, exportWrite))
        return std::nullopt;
    return *path;
}

void ShareFile::setFolder(const std::optional<QString> &folder)
{
    m_folder = folder;
    m_folderChosen = true;
    m_written.reset(); // write again into the new folder
}

std::optional<QString> ShareFile::update(const ShareKey &key)
{
    if (!m_folderChosen && key.matrix) {
        m_folder = defaultShareFolder();
        m_folderChosen = true;
    }
    m_path = m_folder ? shareFilePath(key, *m_folder) : std::nullopt;
    return m_path;
}

bool ShareFile::isWritten(const ShareKey &key) const
{
    if (!m_path || !m_written)
        return false;
    const QFileInfo existing(*m_path);
    return m_written->key == key && m_written->path == *m_path && existing.isFile()
           && existing.size() == m_written->size && existing.lastModified() == m_written->modified;
}

std::optional<QString> ShareFile::prepare(const ShareKey &key)
{
    if (!update(key))
        return std::nullopt;
    if (isWritten(key))
        return m_path;
    m_written.reset();
    const std::optional<QString> written = writeShareFile(key, *m_folder);
    if (!written) {
        // An older file under this name shows another code, or another format.
        QFile::remove(*m_path);
        return std::nullopt;
    }
    const QFileInfo file(*written);
    m_written = Written{key, *written, file.size(), file.lastModified()};
    return written;
}

} // namespace velmora
