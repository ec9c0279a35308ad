#include "batch/CsvReader.h"

#include <QCoreApplication>
#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

namespace velmora {

namespace {

constexpr qsizetype readChunk = 64 * 1024;

// This file's messages, in the "CsvReader" translation context.
struct CsvReaderText {
    Q_DECLARE_TR_FUNCTIONS(CsvReader)
};

// Each cell is decoded on its own and whole: a sequence cut off at the end
// of a cell is an error rather than held back for more bytes, and a U+FEFF at
// a cell's start is text (only the table's own first bytes are a byte order
// mark, and those are skipped before any cell).
constexpr auto cellDecoding = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

QStringDecoder cellDecoder(const QByteArray &encoding)
{
    return encoding.isEmpty() ? QStringDecoder(QStringConverter::Utf8, cellDecoding)
                              : QStringDecoder(encoding.constData(), cellDecoding);
}

} // namespace

CsvReader::CsvReader(QIODevice *device, const QByteArray &encoding)
    : m_device(device)
    , m_encoding(encoding)
{
}

bool CsvReader::canRead(const QByteArray &encoding)
{
    if (encoding.isEmpty())
        return true;
    QStringEncoder encoder(encoding.constData());
    if (!encoder.isValid() || !cellDecoder(encoding).isValid())
        return false;
    const QString structure = QStringLiteral(",\"\r\nAz09");
    const QByteArray bytes = encoder(structure);
    return !encoder.hasError() && bytes == structure.toLatin1();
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
        // A byte order mark is only recognised as the very first bytes, and
        // only in a UTF-8 table.
        static const QByteArray bom = QByteArrayLiteral("\xEF\xBB\xBF");
        const bool utf8 = m_encoding.isEmpty()
                          || QStringConverter::encodingForName(m_encoding.constData()) == QStringConverter::Utf8;
        while (utf8 && m_buffer.size() - m_position < bom.size() && readMore()) {
        }
        if (utf8 && m_buffer.mid(m_position, bom.size()) == bom)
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
    // Where the last quote opened, and whether text followed a line break
    // inside it: a broken quote then took later rows with it.
    qint64 quoteLine = 0;
    bool breakInQuotes = false;
    bool textAfterBreakInQuotes = false;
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
            if (c == '\n' || c == '\r')
                breakInQuotes = true;
            else if (breakInQuotes)
                textAfterBreakInQuotes = true;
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
            quoteLine = m_line;
            breakInQuotes = false;
            continue;
        }
        // Text after a closing quote, or a quote inside an unquoted field,
        // is kept as it stands: spreadsheets write neither, people do.
        append(c);
        state = State::unquoted;
    }
    fields << field;

    const int limitMiB = int(maxRecordBytes / (1024 * 1024));
    if (tooLong || unclosedQuote) {
        record.swallowsRows = textAfterBreakInQuotes;
        // clang-format off
        record.problem =
            !record.swallowsRows ? (tooLong ? CsvReaderText::tr("the row is longer than %1 MiB").arg(limitMiB)
                                            : CsvReaderText::tr("a quoted field starting on line %1 is never closed").arg(quoteLine))
            : unclosedQuote ? CsvReaderText::tr("the quote opened on line %1 is never closed, so every later line is part of one cell").arg(quoteLine)
                            : CsvReaderText::tr("the quote opened on line %1 runs over line breaks past %2 MiB; is it left open?").arg(quoteLine).arg(limitMiB);
        // clang-format on
        return record;
    }
    for (qsizetype i = 0; i < fields.size(); ++i) {
        QStringDecoder decoder = cellDecoder(m_encoding);
        QString text = decoder(fields[i]);
        if (decoder.hasError()) {
            record.fields.clear();
            record.badField = i;
            record.problem = m_encoding.isEmpty()
                                 ? CsvReaderText::tr("cell %1 is not UTF-8 text").arg(i + 1)
                                 : CsvReaderText::tr("cell %1 is not %2 text").arg(i + 1).arg(QString::fromLatin1(m_encoding));
            return record;
        }
        record.fields << std::move(text);
    }
    return record;
}

} // namespace velmora
