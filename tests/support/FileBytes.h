#pragma once

// Reading and writing whole files in tests, where a fixture file is set up
// or an output is compared byte for byte.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace velmora::test {

/// The file's bytes; empty when it cannot be read.
inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Replaces the file's contents with `bytes`; false when that failed.
inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace velmora::test
