#pragma once

// Helpers shared by the library tests: fixture files, records with fixed
// contents, and waiting on the event loop.

#include "library/SavedCode.h"
#include "support/FileBytes.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <ostream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::testing {

/// A clock for the stores that moves only when the test says so.
struct ManualClock {
    QDateTime now = QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);

    void advance(qint64 milliseconds) { now = now.addMSecs(milliseconds); }
    /// The store reads this object, which must outlive it.
    std::function<QDateTime()> reader()
    {
        return [this] { return now; };
    }
};

using test::readBytes;
using test::writeBytes;

inline QString fixturePath(const QString &name)
{
    return QStringLiteral(VELMORA_FIXTURES_DIR "/library/") + name;
}

inline QDateTime utc(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toUTC();
}

/// `record` as it reads back from its file: instants without sub-seconds.
template <typename Record>
Record asStored(Record record)
{
    record.createdAt = record.createdAt.addMSecs(-record.createdAt.time().msec());
    record.updatedAt = record.updatedAt.addMSecs(-record.updatedAt.time().msec());
    return record;
}

/// Every entry of `folder`, hidden ones included, sorted by name.
inline QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

/// A saved code with the given name, link URL and update time.
inline SavedCode linkCode(const QString &name, const QString &url, const QDateTime &updatedAt)
{
    QRPayload payload;
    payload.kind = PayloadKind::link;
    payload.link.url = url;
    return SavedCode(QUuid::createUuid(), name, payload, QRStyle(), updatedAt, updatedAt);
}

/// Runs the event loop until `done` holds or `timeoutMs` passed; the result
/// of the last check.
inline bool waitFor(const std::function<bool()> &done, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

/// A named pipe at `path` for as long as the object lives. Opening it for
/// reading blocks until a writer comes; if something is still blocked on it
/// `graceMs` after creation, the watchdog opens it for writing once, which
/// releases the reader, and `blockedSomebody()` turns true.
class PipeWatchdog {
public:
    explicit PipeWatchdog(const QString &path, int graceMs = 2000)
        : m_path(QFile::encodeName(path))
    {
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
        m_thread = std::thread([this, graceMs] {
            std::unique_lock lock(m_mutex);
            if (m_done.wait_for(lock, std::chrono::milliseconds(graceMs), [this] { return m_finished; }))
                return;
            // Succeeds only while a reader has it open, that is, is stuck on it.
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_blocked = true;
                ::close(fd);
            }
        });
    }
    ~PipeWatchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_thread.join();
        ::unlink(m_path.constData());
    }
    PipeWatchdog(const PipeWatchdog &) = delete;
    PipeWatchdog &operator=(const PipeWatchdog &) = delete;

    bool made() const { return m_made; }
    bool blockedSomebody() const { return m_blocked; }

private:
    QByteArray m_path;
    bool m_made = false;
    std::atomic<bool> m_blocked = false;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

} // namespace velmora::testing
