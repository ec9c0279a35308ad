#include "batch/CsvReader.h"

#include <QCoreApplication>
#include <QList>
#include <QStringDecoder>

namespace velmora {

namespace {

constexpr qsizetype readChunk = 64 * 1024;

// This file's messages, in the "CsvReader" translation context.
struct CsvReaderText {
    Q_DECLARE_TR_FUNCTIONS(CsvReader)
};

} // namespace

CsvReader::CsvReader(QIODevice *device)
    : m_device(device)
{
}

bool CsvReader::readMore()
{
    if (m_ended)
        return false;
    m_buffer.remove(0, m_position);
    m_position = 0;
    const qsizetype kept = m_buffer.size();
    m_buffer.resize(kept + readChunk);
    const qint64 got = m_device->read(m_buffer.data() + kept, readChunk);
    if (got < 0)
        m_deviceError = m_device->errorString();
    m_buffer.resize(kept + (got > 0 ? got : 0));
    if (got <= 0)
        m_ended = true;
    return got > 0;
}

int CsvReader::peekByte()
{
    if (m_position == m_buffer.size() && !readMore())
        return -1;
    return static_cast<unsigned char>(m_buffer[m_position]);
}

int CsvReader::nextByte()
{
    const int byte = peekByte();
    if (byte >= 0)
        ++m_position;
    if (byte == '\n')
        ++m_line;
    return byte;
}

std::optional<CsvRecord> CsvReader::next()
{
    if (!m_started) {
        m_started = true;
        // A byte order mark is only recognised as the very first bytes.
        static const QByteArray bom = QByteArrayLiteral("\xEF\xBB\xBF");
        while (m_buffer.size() - m_position < bom.size() && readMore()) {
        }
        if (m_buffer.mid(m_position, bom.size()) == bom)
            m_position += bom.size();
    }

    CsvRecord record;
    record.line = m_line;
    int byte = nextByte();
    if (byte < 0)
        return std::nullopt;

    QList<QByteArray> fields;
    QByteArray field;
    qsizetype recordBytes = 0;
    bool tooLong = false;
    bool unclosedQuote = false;
    enum class State {
        fieldStart,
        unquoted,
        quoted,
        afterQuote,
    } state = State::fieldStart;

    const auto append = [&](char c) {
        if (++recordBytes > maxRecordBytes) {
            tooLong = true;
            return;
        }
        if (!tooLong)
            field += c;
    };
    const auto endField = [&] {
        if (++recordBytes > maxRecordBytes)
            tooLong = true;
        if (!tooLong)
            fields << field;
        field.clear();
        state = State::fieldStart;
    };

    for (;; byte = nextByte()) {
        if (byte < 0) {
            unclosedQuote = state == State::quoted;
            break;
        }
        const char c = char(byte);
        if (state == State::quoted) {
            if (c != '"') {
                append(c);
                continue;
            }
            // A doubled quote is a quote in the text; a single one closes.
            if (peekByte() == '"') {
                nextByte();
                append('"');
                continue;
            }
            state = State::afterQuote;
            continue;
        }
        if (c == ',') {
            endField();
            continue;
        }
        if (c == '\n')
            break;
        if (c == '\r') {
            // CRLF, or a lone CR as old spreadsheets on other systems wrote.
            if (peekByte() == '\n')
                nextByte();
            else
                ++m_line;
            break;
        }
        if (c == '"' && state == State::fieldStart) {
            state = State::quoted;
            continue;
        }
        // Text after a closing quote, or a quote inside an unquoted field,
        // is kept as it stands: spreadsheets write neither, people do.
        append(c);
        state = State::unquoted;
    }
    fields << field;

    if (tooLong) {
        record.problem = CsvReaderText::tr("the row is longer than %1 MiB").arg(maxRecordBytes / (1024 * 1024));
        return record;
    }
    if (unclosedQuote) {
        record.problem = CsvReaderText::tr("a quoted field starting on line %1 is never closed").arg(record.line);
        return record;
    }
    for (const QByteArray &bytes : std::as_const(fields)) {
        QStringDecoder decoder(QStringConverter::Utf8);
        QString text = decoder(bytes);
        if (decoder.hasError()) {
            record.fields.clear();
            record.problem = CsvReaderText::tr("the row is not UTF-8 text");
            return record;
        }
        record.fields << text;
    }
    return record;
}

} // namespace velmora
