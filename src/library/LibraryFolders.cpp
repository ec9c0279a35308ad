#include "library/LibraryFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace velmora {

QString localFolder(const QString &folderName)
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    const QString folder = QDir(base).filePath(QStringLiteral("Velmora/") + folderName);
    QDir().mkpath(folder);
    return folder;
}

std::optional<QString> syncRoot()
{
    QString root = qEnvironmentVariable("VELMORA_SYNC_DIR");
    if (root.isEmpty()) {
        const QSettings settings(QStringLiteral("Velmora"), QStringLiteral("Velmora"));
        root = settings.value(QStringLiteral("sync/folder")).toString();
    }
    // A setting written by hand often starts with "~", which only a shell expands.
    if (root == u'~' || root.startsWith(QStringLiteral("~/")))
        root = QDir::homePath() + root.mid(1);
    if (root.isEmpty() || !QFileInfo(root).isDir())
        return std::nullopt;
    return QDir::cleanPath(QDir(root).absolutePath());
}

std::optional<QString> cloudFolder(const QString &folderName)
{
    const auto root = syncRoot();
    if (!root)
        return std::nullopt;
    const QString folder = QDir(*root).filePath(folderName);
    QDir().mkpath(folder);
    return folder;
}

bool isSameFolder(const QString &a, const QString &b)
{
    const QFileInfo first(a);
    const QFileInfo second(b);
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return QDir::cleanPath(first.absoluteFilePath()) == QDir::cleanPath(second.absoluteFilePath());
}

} // namespace velmora
