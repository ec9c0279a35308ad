#pragma once

// Reads a comma-separated table (RFC 4180) one record at a time: fields in
// double quotes may hold commas, line breaks and doubled quotes; lines end in
// CRLF or LF; a UTF-8 byte order mark at the start is skipped. Only one
// record is held at a time, so a table of any length reads in constant memory.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

/// One record as read.
struct CsvRecord {
    QStringList fields;
    /// The line of the table the record starts on, counting from 1.
    qint64 line = 0;
    /// Why the record is unusable (a cell that is not text in the table's
    /// encoding, longer than the limit, a quoted field left open at the end of
    /// the table); empty when fine. The fields are then empty.
    QString problem;
    /// The cell (from 0) that is not text in the table's encoding; -1 when
    /// every cell is, or the record is unusable for another reason.
    qsizetype badField = -1;
    /// An unusable record that took line breaks with it: a quote left open
    /// ran to the end of the table or past the limit, so the rows after its
    /// first line went into it and cannot be told apart.
    bool swallowsRows = false;
    bool operator==(const CsvRecord &) const = default;
};

class CsvReader {
public:
    /// The most bytes one record may take; a longer one is skipped whole and
    /// reported, so a broken quote cannot pull the rest of a big file into
    /// memory.
    static constexpr qsizetype maxRecordBytes = 1024 * 1024;

    /// Reads from `device`, which must be open for reading and outlive the
    /// reader. `encoding` names the table's text encoding as ICU knows it
    /// ("windows-1252", "shift_jis"); empty for UTF-8.
    explicit CsvReader(QIODevice *device, const QByteArray &encoding = {});

    /// Whether `encoding` is one the reader can use: known, and writing
    /// commas, quotes and line breaks as the ASCII bytes the fields are split
    /// on (so not UTF-16 or UTF-32).
    static bool canRead(const QByteArray &encoding);

    /// The next record; nothing at the end of the table or when the device
    /// fails (then deviceError() says why). A blank line is a record of one
    /// empty field; a line break at the very end adds no record.
    std::optional<CsvRecord> next();

    /// The device's error when reading failed; empty otherwise.
    QString deviceError() const { return m_deviceError; }

private:
    /// Appends the next chunk of the device to the buffer; false at the end.
    bool readMore();
    /// The next byte without taking it, or -1 at the end (or on a device error).
    int peekByte();
    /// Takes the next byte, or -1 at the end.
    int nextByte();

    QIODevice *m_device;
    QByteArray m_encoding;
    QByteArray m_buffer;
    qsizetype m_position = 0;
    qint64 m_line = 1;
    bool m_started = false;
    bool m_ended = false;
    QString m_deviceError;
};

} // namespace velmora
