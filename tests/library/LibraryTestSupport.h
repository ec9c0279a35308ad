#pragma once

// Helpers shared by the library tests: fixture files, records with fixed
// contents, and waiting on the event loop.

#include "library/SavedCode.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>

// Readable QStrings in test failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace velmora::testing {

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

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

} // namespace velmora::testing
