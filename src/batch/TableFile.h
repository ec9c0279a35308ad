#pragma once

// The table of a batch, opened once and read in several passes. A regular
// file is read where it lies, in constant memory, and every read checks that
// its size and modification time are still those it had when opened: a table
// rewritten during the run makes the read fail instead of mixing two
// versions. Anything else that can be read (a pipe, standard input, a
// terminal) is read whole into memory once, up to maxStreamedTableBytes.

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>
#include <sys/stat.h>

namespace velmora {

class TableFile : public QIODevice {
public:
    /// The most bytes a table that is not a regular file may have: it is
    /// held in memory, and a stream that never ends (a pipe from `yes`) has
    /// to stop somewhere. Some 800,000 rows of links.
    static constexpr qint64 maxStreamedTableBytes = 64 * 1024 * 1024;

    /// Opens `path` ("-" is standard input) for reading from the start;
    /// nothing with `why` set when it is a folder, a device that never ends
    /// (/dev/zero, a disk), a stream over the limit, or cannot be read.
    static std::unique_ptr<TableFile> open(const QString &path, QString *why);

    ~TableFile() override;

    /// Read front to back; rewind() starts again.
    bool isSequential() const override { return true; }
    /// Goes back to the table's first byte; false with errorString() set
    /// when the file cannot.
    bool rewind();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    TableFile() = default;

    /// -1 when the table is held in m_bytes.
    int m_fd = -1;
    QByteArray m_bytes;
    qsizetype m_bytesRead = 0;
    /// Where a file's table starts: standard input may have been read from
    /// before it was handed over.
    off_t m_start = 0;
    struct stat m_opened = {};
};

} // namespace velmora
