#pragma once

// Watches the synchronised folder.
//
// Tells a store that the synchronised copy of its records may have changed:
// a record added, edited or removed on another machine. Watching starts with
// one trigger (the changed() signal); after that each batch of changes to
// files of the watched extension gives one trigger, on the main thread. A batch whose files hold
// exactly the bytes seen before (our own saves, a sync tool touching a file
// without changing it) gives none. What changed is decided from each file's
// size, modification time and inode; only a file whose of those changed is
// read again, by the same rule as loading (readRecordFile), so a pipe, a
// device or a huge file in the folder never blocks or fills memory.

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

namespace velmora {

class UbiquityMonitor : public QObject {
    Q_OBJECT

public:
    /// Watches `directory` for files named "*.<fileExtension>" (case-sensitive;
    /// `fileExtension` without the dot). Idle until start().
    UbiquityMonitor(QString directory, QString fileExtension, QObject *parent = nullptr);

    /// Begins watching and queues the initial trigger, which takes the first
    /// picture of the folder. A second call does nothing.
    void start();

    /// Records that this process has just written or removed `fileName` in
    /// the folder, so the change it causes triggers nothing.
    void noteOwnChange(const QString &fileName);

    /// Quiet time after the last change event before the folder is compared,
    /// so that one sync batch gives one trigger. In milliseconds.
    static constexpr int settleMilliseconds = 150;

    /// True while change events are being gathered into one batch.
    bool isSettling() const { return m_settle.isActive(); }

signals:
    /// The folder's records may have changed: emitted on the main thread
    /// after requestDownloads(directory).
    void changed();
    /// After each look at the folder, the first one included, whether it
    /// triggered or not.
    void looked();

private:
    struct FileState {
        qint64 size = -1;
        qint64 modified = 0; ///< modification time, ns since the epoch
        quint64 inode = 0;
        quint64 device = 0;
        bool readable = false; ///< readRecordFile could read it
        size_t digest = 0;     ///< hash of the content, when readable
        bool operator==(const FileState &) const = default;
        /// Same size, time and inode: taken as unchanged without reading.
        bool sameOnDisk(const FileState &other) const
        {
            return size == other.size && modified == other.modified && inode == other.inode
                   && device == other.device;
        }
        /// What a load would make of the file is the same.
        bool sameForLoading(const FileState &other) const
        {
            if (readable != other.readable)
                return false;
            return !readable || (size == other.size && digest == other.digest);
        }
    };
    using Picture = QHash<QString, FileState>; // file name -> state

    Picture takePicture(const Picture &previous) const;
    FileState stateOf(const QString &fileName, const FileState *previous) const;
    void compareAndTrigger();
    void trigger();
    void watchFolder();
    void watchFiles();

    QString m_directory;
    QString m_suffix;
    QByteArray m_extension;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    Picture m_picture;
    bool m_started = false;
};

} // namespace velmora
