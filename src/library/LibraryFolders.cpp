#include "library/LibraryFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

/// Makes `folder` with mode 0700 when missing: a library holds the user's
/// passwords and contact details. The errno of the failure, or 0.
int makePrivateFolder(const QString &folder)
{
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) == 0)
        return 0;
    const int error = errno;
    if (error == EEXIST && QFileInfo(folder).isDir())
        return 0;
    return error == EEXIST ? ENOTDIR : error;
}

} // namespace

QString localFolder(const QString &folderName)
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    QDir().mkpath(base);
    const QString velmora = QDir(base).filePath(QStringLiteral("Velmora"));
    const QString folder = QDir(velmora).filePath(folderName);
    makePrivateFolder(velmora);
    makePrivateFolder(folder);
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

std::optional<QString> syncFolder(const QString &folderName, QString *whyNot)
{
    const auto root = syncRoot();
    if (!root)
        return std::nullopt;
    const QString folder = QDir(*root).filePath(folderName);
    const QByteArray native = QFile::encodeName(folder);
    // Moving to a folder that cannot take a save would show an empty library
    // and fail every save; the store stays where it is instead. The reason is
    // the one the system gave for this very folder ("Read-only file system",
    // "Permission denied"), read before any other call can change errno.
    int error = makePrivateFolder(folder);
    if (error == 0 && ::access(native.constData(), W_OK | X_OK) != 0)
        error = errno;
    if (error != 0) {
        if (whyNot)
            *whyNot = QString::fromLocal8Bit(std::strerror(error));
        return std::nullopt;
    }
    return folder;
}

QString unusableSyncFolderMessageOnce(const QString &folder, const QString &why)
{
    static QMutex mutex;
    static QSet<QString> told;
    const QString root = QFileInfo(folder).absolutePath();
    {
        const QMutexLocker locker(&mutex);
        if (told.contains(root))
            return {};
        told.insert(root);
    }
    return QCoreApplication::translate("LibraryFolders",
                                       "Couldn't use the synchronised folder “%1”: %2. The library stays on this computer.")
        .arg(QDir::toNativeSeparators(root), why);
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
