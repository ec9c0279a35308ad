#include "library/UbiquityMonitor.h"

#include "library/ItemFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>

namespace velmora {

UbiquityMonitor::UbiquityMonitor(QString directory, QString fileExtension, QObject *parent)
    : QObject(parent)
    , m_directory(QDir::cleanPath(directory))
    , m_suffix(u'.' + fileExtension)
    , m_extension(fileExtension.toLatin1())
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMilliseconds);
    connect(&m_settle, &QTimer::timeout, this, &UbiquityMonitor::compareAndTrigger);
    // The directory reports created, renamed and removed entries; the files
    // themselves report edits made in place, which the directory does not.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_settle, qOverload<>(&QTimer::start));
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, &m_settle, qOverload<>(&QTimer::start));
}

void UbiquityMonitor::start()
{
    if (m_started)
        return;
    m_started = true;
    watchFolder();
    QTimer::singleShot(0, this, [this] {
        // The picture is taken right before the store loads, so that it shows
        // what the store saw; anything changed after it is a later batch.
        m_picture = takePicture(m_picture);
        watchFiles();
        trigger();
        emit looked();
    });
}

void UbiquityMonitor::noteOwnChange(const QString &fileName)
{
    if (!m_started || !fileName.endsWith(m_suffix))
        return;
    const QString path = QDir(m_directory).filePath(fileName);
    m_watcher.removePath(path); // the write replaced the inode that was watched
    if (QFileInfo::exists(path)) {
        m_picture.insert(fileName, stateOf(fileName, nullptr));
        m_watcher.addPath(path);
    } else {
        m_picture.remove(fileName);
    }
}

UbiquityMonitor::FileState UbiquityMonitor::stateOf(const QString &fileName, const FileState *previous) const
{
    const QString path = QDir(m_directory).filePath(fileName);
    FileState state;
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return state;
    state.size = info.st_size;
    state.modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    state.inode = info.st_ino;
    state.device = info.st_dev;
    if (previous && previous->sameOnDisk(state)) {
        state.readable = previous->readable;
        state.digest = previous->digest; // unchanged on disk: no need to read it again
        return state;
    }
    if (const auto bytes = readRecordFile(path)) {
        state.readable = true;
        state.digest = qHash(*bytes);
    }
    return state;
}

UbiquityMonitor::Picture UbiquityMonitor::takePicture(const Picture &previous) const
{
    Picture picture;
    for (const QString &path : itemFilePaths(m_directory, m_extension.constData())) {
        // Pipes, devices and broken links are no records and never become
        // one without a change that shows here anyway; they are not looked at.
        struct stat info;
        if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        const QString name = QFileInfo(path).fileName();
        const auto known = previous.constFind(name);
        picture.insert(name, stateOf(name, known == previous.constEnd() ? nullptr : &*known));
    }
    return picture;
}

void UbiquityMonitor::compareAndTrigger()
{
    Picture now = takePicture(m_picture);
    const auto sameContent = [](const Picture &a, const Picture &b) {
        if (a.size() != b.size())
            return false;
        for (auto it = a.constBegin(); it != a.constEnd(); ++it) {
            const auto other = b.constFind(it.key());
            if (other == b.constEnd() || !other->sameForLoading(*it))
                return false;
        }
        return true;
    };
    const bool changed = !sameContent(now, m_picture);
    // A file replaced by a rename is a new inode; watch the new one.
    for (auto it = now.constBegin(); it != now.constEnd(); ++it) {
        const auto before = m_picture.constFind(it.key());
        if (before != m_picture.constEnd() && !(*before == *it))
            m_watcher.removePath(QDir(m_directory).filePath(it.key()));
    }
    m_picture = std::move(now);
    watchFolder();
    watchFiles();
    if (changed)
        trigger();
    emit looked();
}

void UbiquityMonitor::trigger()
{
    requestDownloads(m_directory);
    emit changed();
}

void UbiquityMonitor::watchFolder()
{
    // A removed folder drops out of the watcher. While it is missing its
    // parent is watched instead, so that a folder created again (a sync tool
    // replacing it) is watched from then on.
    const QStringList watched = m_watcher.directories();
    const QString parent = QFileInfo(m_directory).absolutePath();
    if (QFileInfo(m_directory).isDir()) {
        if (!watched.contains(m_directory))
            m_watcher.addPath(m_directory);
        if (watched.contains(parent))
            m_watcher.removePath(parent);
    } else if (!watched.contains(parent) && QFileInfo(parent).isDir()) {
        m_watcher.addPath(parent);
    }
}

void UbiquityMonitor::watchFiles()
{
    // Watch every record file present; files that went away drop out of the
    // watcher by themselves. Running out of watches only loses in-place edits.
    const QStringList watched = m_watcher.files();
    const QSet<QString> already(watched.cbegin(), watched.cend());
    QStringList missing;
    for (auto it = m_picture.constBegin(); it != m_picture.constEnd(); ++it) {
        const QString path = QDir(m_directory).filePath(it.key());
        if (!already.contains(path))
            missing.append(path);
    }
    if (!missing.isEmpty())
        m_watcher.addPaths(missing);
}

} // namespace velmora
