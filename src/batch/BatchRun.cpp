/*
 * Turns a CSV table into one exported code per row, plus a report.csv beside them, in two passes
 * over one table file. runBatch's first pass checks the header and every row, keeps a hash of each
 * row and picks a unique file name for it, so bad input stops the batch before any file is
 * written. The second pass rewinds, matches each row against its first-pass hash, and hands rows
 * to a thread pool through a bounded window of futures, collecting results in row order into the
 * report. processRow builds each row's payload with rowPayload, then generates, exports,
 * optionally scan-checks and writes it; its failures only mark that row.
 */
#include "batch/BatchRun.h"

#include "base/AtomicFile.h"
#include "batch/CsvReader.h"
#include "batch/TableFile.h"
#include "content/MissingContent.h"
#include "content/PayloadEncoding.h"
#include "content/PayloadFields.h"
#include "content/PayloadKind.h"
#include "render/RasterRenderer.h"
#include "scan/ScanCheck.h"
#include "symbol/MatrixGenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>
#include <deque>

namespace velmora {

namespace {

// This file's messages, in the "BatchRun" translation context.
struct BatchRunText {
    Q_DECLARE_TR_FUNCTIONS(BatchRun)
};

// The header name that, when present, gives each row's kind; its cell is never passed to
// setPayloadField.
const QString kindColumn = QStringLiteral("kind");
// Entered in the taken-names set before any row is named, so no export can share the report's
// name, even in another case.
const QString reportName = QStringLiteral("report.csv");
// Upper bound on UTF-16 units of a name from safeFileName, applied together with the caller's byte
// limit.
constexpr qsizetype maxFileNameUnits = 120;

/// What every row needs to know about the table and the options.
struct BatchTable {
    QStringList columns;
    // -1 when the header has no kind column; every row then takes defaultKind.
    qsizetype kindIndex = -1;
    // -1 without --name; cell() then returns an empty string, so every file is named after the
    // table and its row number.
    qsizetype nameIndex = -1;
    // Set from --kind; used for rows whose kind cell is blank or missing.
    std::optional<PayloadKind> defaultKind;
    QString defaultKindName;
    ExportFormat format = ExportFormat::png;
    ExportSize size;
    QRStyle style;
    QDir folder;
    bool verify = false;
};

/// A row on its way to a worker: the record and the file name chosen for it.
struct RowJob {
    // 1-based data row, not counting the header; the same number appears in the report and in
    // fallback file names.
    qint64 row = 0;
    CsvRecord record;
    QString fileName;
};

// Every payload kind's text joined with commas, for messages that list the accepted kinds.
QString kindList()
{
    QStringList names;
    for (PayloadKind kind : allPayloadKinds)
        names << storedValue(kind);
    return names.join(QStringLiteral(", "));
}

// Whitespace-only cells count as blank, and a record with no fields is blank too.
bool isBlankRecord(const CsvRecord &record)
{
    for (const QString &field : record.fields)
        if (!field.trimmed().isEmpty())
            return false;
    return true;
}

// A negative or out-of-range index gives an empty string, so short rows read as empty cells and
// index -1 as no column at all.
QString cell(const CsvRecord &record, qsizetype index)
{
    return index >= 0 && index < record.fields.size() ? record.fields[index] : QString();
}

/// The payload a row describes, or nothing with `row` marked as bad or empty.
std::optional<QRPayload> rowPayload(const BatchTable &table, const CsvRecord &record, BatchRow &row)
{
    // Marks the row with the status and message and returns no payload, so each check below ends
    // in one line.
    const auto fail = [&](BatchStatus status, const QString &message) -> std::optional<QRPayload> {
        row.status = status;
        row.message = message;
        return std::nullopt;
    };
    // A problem reported by the reader makes the row bad before any cell is looked at.
    if (!record.problem.isEmpty())
        return fail(BatchStatus::badRow, record.problem);
    // Cells past the header are tolerated only when blank, such as a trailing comma; with 3
    // columns, a 4-cell row whose last cell is "x" is refused.
    for (qsizetype i = table.columns.size(); i < record.fields.size(); ++i)
        if (!record.fields[i].trimmed().isEmpty())
            return fail(BatchStatus::badRow, BatchRunText::tr("the row has %1 cells, the header %2")
                                                 .arg(record.fields.size())
                                                 .arg(table.columns.size()));
    // A blank row is reported as empty rather than bad.
    if (isBlankRecord(record))
        return fail(BatchStatus::empty, BatchRunText::tr("the row is empty"));

    QRPayload payload;
    const QString kindName = cell(record, table.kindIndex).trimmed();
    // A row's own kind cell wins over --kind; a blank cell needs --kind, and an unknown text is
    // refused with the list of kinds.
    if (kindName.isEmpty()) {
        if (!table.defaultKind)
            return fail(BatchStatus::badRow, BatchRunText::tr("the row names no kind"));
        payload.kind = *table.defaultKind;
    } else if (const auto kind = fromStoredValue<PayloadKind>(kindName)) {
        payload.kind = *kind;
    } else {
        return fail(BatchStatus::badRow,
                    BatchRunText::tr("\"%1\" is not a kind (%2)").arg(kindName, kindList()));
    }

    // Empty cells are skipped, so a blank cell leaves that field as the payload has it rather than
    // setting it.
    for (qsizetype i = 0; i < table.columns.size(); ++i) {
        const QString value = cell(record, i);
        if (i == table.kindIndex || value.isEmpty())
            continue;
        const QString &name = table.columns[i];
        switch (setPayloadField(payload, name, value)) {
        case FieldAssignment::set: break;
        case FieldAssignment::unknownField:
            // The name column may be any column; it only names the file.
            if (i == table.nameIndex)
                break;
            return fail(BatchStatus::badRow, BatchRunText::tr("\"%1\" is not a field of kind \"%2\" (%3)")
                                                 .arg(name, storedValue(payload.kind),
                                                      payloadFieldNames(payload.kind).join(QStringLiteral(", "))));
        case FieldAssignment::badValue:
            return fail(BatchStatus::badRow, BatchRunText::tr("%1 takes %2, not \"%3\"")
                                                 .arg(name, acceptedFieldValues(payload.kind, name), value));
        }
    }
    return payload;
}

/// Draws and writes one row; runs on a worker thread. Whatever fails is the
/// row's own outcome: one row never stops the others.
BatchRow processRow(const BatchTable &table, const RowJob &job)
{
    // Row number is copied first so that every early return still reports which row it was.
    BatchRow row;
    row.row = job.row;
    const auto notWritten = [&](const QString &message) {
        row.status = BatchStatus::notWritten;
        row.message = message;
        return row;
    };
    const std::optional<QRPayload> payload = rowPayload(table, job.record, row);
    if (!payload)
        return row;
    // An empty encoded text means the payload lacks content it needs; missingContentReason says
    // what.
    const QString text = encodedText(*payload);
    if (text.isEmpty()) {
        row.status = BatchStatus::empty;
        row.message = missingContentReason(*payload);
        return row;
    }
    // Counted in code points, so a surrogate pair counts as one.
    row.textLength = text.toUcs4().size();
    row.correction = table.style.correction;
    // No matrix means the text does not fit at the chosen correction level.
    const std::optional<QRMatrix> matrix = generateMatrix(text, table.style.correction);
    if (!matrix) {
        row.status = BatchStatus::tooLong;
        row.message = capacityProblemMessage();
        return row;
    }
    // A QR symbol of version v is 17 + 4v modules wide, so a matrix of size 25 is version 2.
    row.version = (matrix->size - 17) / 4;

    // The export is made in memory first, so it can be scan-checked before anything reaches the
    // disk.
    const std::optional<QByteArray> bytes = exportData(table.format, *matrix, table.style, table.size);
    const QString path = table.folder.filePath(job.fileName);
    if (!bytes)
        return notWritten(BatchRunText::tr("could not make the %1").arg(title(table.format)));
    // Stays in the report when verification is off; cleared below when the check cannot run at
    // all.
    row.scan = BatchRunText::tr("not checked");
    if (table.verify) {
        // A PNG is read as written; a vector export as a bitmap of its size
        // (points at 72 dpi, or the printed size at the resolution).
        std::optional<ScanCheckResult> scan;
        if (table.format == ExportFormat::png)
            scan = scanCheck(QImage::fromData(*bytes, "PNG"), *matrix, table.style, text.toUtf8());
        else
            scan = scanCheck(*matrix, table.style, text.toUtf8(),
                             int(std::clamp(table.size.pixels(), 1.0, double(maxRenderPixels))));
        // No result means either the readers failed to load or the code could not be drawn; an
        // empty scanReadersProblem tells the two apart.
        if (!scan) {
            row.scan.clear();
            const QString problem = scanReadersProblem();
            return notWritten(problem.isEmpty() ? BatchRunText::tr("could not draw the code to check that it scans")
                                                : BatchRunText::tr("cannot load the QR readers: %1").arg(problem));
        }
        // A code that some reader cannot read is not written; the message lists only the failing
        // readers.
        if (!scan->allRead()) {
            QStringList failures;
            for (const ReaderScan &reader : scan->readers)
                if (!reader.reads())
                    failures << readerLine(reader, *scan);
            row.scan = BatchRunText::tr("does not read");
            row.status = BatchStatus::doesNotScan;
            row.message = scanVerdict(*scan, *matrix, table.style) + QStringLiteral(" (")
                          + failures.join(QStringLiteral("; ")) + u')';
            return row;
        }
        row.scan = BatchRunText::tr("reads");
    }
    QString why;
    // Written only after every check passed; row.file is set just on success, so the report's file
    // cell stays empty for unwritten rows.
    if (!exportDocument(table.format, *bytes).writeToFile(path, &why))
        return notWritten(BatchRunText::tr("could not write %1: %2").arg(job.fileName, why));
    row.file = job.fileName;
    return row;
}

// Cells in the order of reportHeader in runBatch; a zero length or version and a missing
// correction become empty cells, as rows that stopped early never set them.
QStringList reportFields(const BatchRow &row)
{
    return {QString::number(row.row),
            row.file,
            row.textLength > 0 ? QString::number(row.textLength) : QString(),
            row.version > 0 ? QString::number(row.version) : QString(),
            row.correction ? storedValue(*row.correction) : QString(),
            row.scan,
            storedValue(row.status),
            row.message};
}

// A result that ends the batch before or without processing rows, with no row counts.
BatchResult stopped(BatchStop stop, const QString &message)
{
    BatchResult result;
    result.stop = stop;
    result.message = message;
    return result;
}

/// Reads and checks the header row; nothing with `result` set when the batch
/// cannot start.
std::optional<QStringList> readHeader(CsvReader &reader, const QString &tablePath, BatchResult *result)
{
    // badField >= 0 means a header cell did not decode in the chosen encoding, hence the advice
    // about UTF-8 and --encoding.
    const std::optional<CsvRecord> header = reader.next();
    if (header && header->badField >= 0) {
        *result = stopped(BatchStop::badInput, tablePath + QStringLiteral(": ")
                                                   + BatchRunText::tr("the header row: %1; save the table as UTF-8, or "
                                                                      "name its encoding with --encoding")
                                                         .arg(header->problem));
        return std::nullopt;
    }
    // A device error is reported before the record's own problem; no record at all means the table
    // is empty.
    if (!header || !header->problem.isEmpty()) {
        // clang-format off
        const QString why = !reader.deviceError().isEmpty() ? reader.deviceError()
                          : header ? header->problem
                                   : BatchRunText::tr("the table is empty; it needs a header row naming the columns");
        // clang-format on
        *result = stopped(BatchStop::badInput, tablePath + QStringLiteral(": ") + why);
        return std::nullopt;
    }
    // Names are trimmed, so " kind " still matches the kind column.
    QStringList columns;
    for (const QString &name : header->fields)
        columns << name.trimmed();
    return columns;
}

/// What pass two compares with pass one, to be sure it draws the row that
/// was named.
size_t recordHash(const CsvRecord &record)
{
    // Seed 0 in both passes, so an unchanged record hashes the same each time; any change to a
    // cell or to the reader's problem text changes the inputs.
    return qHashMulti(0, record.fields, record.problem);
}

/// How much of `text` fits in `maxUnits` UTF-16 units and `maxBytes` bytes of
/// UTF-8, ending on a grapheme boundary, or on a code point boundary when the
/// first grapheme alone is too long (a letter under hundreds of accents).
qsizetype fittingLength(const QString &text, qsizetype maxUnits, qsizetype maxBytes)
{
    // Walks the candidate ends in order, adding the UTF-8 bytes of each piece, and stops at the
    // first end past either limit; returns the last end that fit, or 0.
    const auto longestFit = [&](const QList<qsizetype> &ends) {
        qsizetype fit = 0;
        qsizetype bytes = 0;
        for (const qsizetype end : ends) {
            bytes += QStringView(text).mid(fit, end - fit).toUtf8().size();
            if (end > maxUnits || bytes > maxBytes)
                break;
            fit = end;
        }
        return fit;
    };
    QList<qsizetype> ends;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    // toNextBoundary returns -1 once the text is used up, which ends the loop.
    for (qsizetype end = graphemes.toNextBoundary(); end > 0; end = graphemes.toNextBoundary())
        ends << end;
    // A zero fit for non-empty text means the first grapheme alone is over a limit, so code point
    // ends are tried instead.
    if (const qsizetype fit = longestFit(ends); fit > 0 || text.isEmpty())
        return fit;
    ends.clear();
    for (qsizetype end = 0; end < text.size();)
        ends << (end += text[end].isHighSurrogate() && end + 1 < text.size() ? 2 : 1);
    return longestFit(ends);
}

/// `stem` + `suffix` + `extension`, the stem shortened so that the whole
/// fits the file-name limit.
QString fittedName(const QString &stem, const QString &suffix, const QString &extension)
{
    // The stem gets the byte limit minus the UTF-8 bytes of suffix and extension, so the
    // distinguishing end is never cut.
    const QString end = suffix + extension;
    return safeFileName(stem, maxBatchFileNameBytes - end.toUtf8().size()) + end;
}

} // namespace

// The texts of the report's status column; empty only for a value the switch does not name.
QString storedValue(BatchStatus status)
{
    switch (status) {
    case BatchStatus::ok: return QStringLiteral("ok");
    case BatchStatus::empty: return QStringLiteral("empty");
    case BatchStatus::tooLong: return QStringLiteral("too long");
    case BatchStatus::badRow: return QStringLiteral("bad row");
    case BatchStatus::doesNotScan: return QStringLiteral("does not scan");
    case BatchStatus::notWritten: return QStringLiteral("not written");
    case BatchStatus::notStarted: return QStringLiteral("not started");
    }
    return {};
}

// Replaces control characters, unpaired surrogates, path separators and characters reserved on
// common file systems with "-", drops leading dots and spaces, fits the name to both limits and
// trims trailing spaces; the result may be empty.
QString safeFileName(const QString &text, qsizetype maxBytes)
{
    QString name;
    name.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A valid pair is copied whole; an unpaired surrogate falls through and becomes "-".
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            name += c;
            name += text[++i];
            continue;
        }
        const bool unsafe = c.category() == QChar::Other_Control || c.isSurrogate() || c == u'/' || c == u'\\'
                            || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<'
                            || c == u'>' || c == u'|' || c == QChar::LineSeparator
                            || c == QChar::ParagraphSeparator;
        name += unsafe ? QChar(u'-') : c;
    }
    // ". .x" must not become the hidden ".x": dots and spaces go together.
    qsizetype start = 0;
    // Dots and spaces are dropped together, so ". .x" becomes "x".
    while (start < name.size() && (name[start] == u'.' || name[start].isSpace()))
        ++start;
    name.remove(0, start);
    // Only the start can stay; what lies past the most a name may have
    // needs no look (two units more tell where the last character ends).
    name.truncate(maxFileNameUnits + 2);
    // Cuts on a grapheme boundary when it can, so no character is left half written.
    name.truncate(fittingLength(name, maxFileNameUnits, maxBytes));
    // A cut can leave a space at the end, so trailing spaces are trimmed after it.
    while (!name.isEmpty() && name.back().isSpace())
        name.chop(1);
    return name;
}

// A field is quoted only when it holds a comma, a quote, CR or LF, or starts with a UTF-8 BOM, its
// quotes doubled: a"b becomes "a""b"; each line ends in CRLF.
QByteArray csvLine(const QStringList &fields)
{
    QByteArray line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        QByteArray field = fields[i].toUtf8();
        // A U+FEFF at the start of a line would read back as a byte order mark.
        if (field.contains(',') || field.contains('"') || field.contains('\n') || field.contains('\r')
            || field.startsWith("\xEF\xBB\xBF")) {
            field.replace("\"", "\"\"");
            field = '"' + field + '"';
        }
        line += field;
    }
    return line + "\r\n";
}

BatchResult runBatch(const BatchOptions &options, const BatchProgress &progress)
{
    BatchTable table;
    table.format = options.format;
    table.size = options.size;
    table.style = options.style;
    table.verify = options.verify;
    // --kind and --encoding are checked before the table is opened, so a bad value is a usage
    // error.
    if (!options.kind.isEmpty()) {
        table.defaultKind = fromStoredValue<PayloadKind>(options.kind);
        if (!table.defaultKind)
            return stopped(BatchStop::badUsage,
                           BatchRunText::tr("--kind \"%1\" is not a known kind (%2)").arg(options.kind, kindList()));
    }
    if (!CsvReader::canRead(options.encoding))
        return stopped(BatchStop::badUsage,
                       BatchRunText::tr("--encoding %1: not an encoding batch can read; it takes encodings that write "
                                        "commas, quotes and line breaks as in ASCII, such as windows-1252 or shift_jis")
                           .arg(QString::fromLatin1(options.encoding)));

    const QString tableLabel = options.tablePath + QStringLiteral(": ");
    QString why;
    const std::unique_ptr<TableFile> file = TableFile::open(options.tablePath, &why);
    if (!file)
        return stopped(BatchStop::badInput, tableLabel + why);

    // First pass: the header, the columns, every row's file name, and every
    // cell checked, so that a table that is not text or whose quote swallows
    // later rows stops the batch before anything is written.
    BatchResult result;
    // Reads through the TableFile, which is rewound for the second pass.
    CsvReader namingReader(file.get(), options.encoding);
    const std::optional<QStringList> columns = readHeader(namingReader, options.tablePath, &result);
    if (!columns)
        return result;
    table.columns = *columns;
    // Matches against trimmed names; -1 when there is no kind column.
    table.kindIndex = table.columns.indexOf(kindColumn);
    if (!options.nameColumn.isEmpty()) {
        table.nameIndex = table.columns.indexOf(options.nameColumn);
        if (table.nameIndex < 0)
            return stopped(BatchStop::badUsage,
                           BatchRunText::tr("--name %1: the table has no such column").arg(options.nameColumn));
    }
    QStringList unknown;
    QSet<QString> seenColumns;
    for (qsizetype i = 0; i < table.columns.size(); ++i) {
        const QString &name = table.columns[i];
        // A repeated name would give a row two values for one field, so it is refused.
        if (seenColumns.contains(name))
            return stopped(BatchStop::badInput,
                           tableLabel + BatchRunText::tr("the column \"%1\" appears twice").arg(name));
        seenColumns.insert(name);
        // Every column but the kind and --name columns must be a field name of some kind.
        if (i != table.kindIndex && i != table.nameIndex && !isPayloadFieldName(name))
            unknown << QStringLiteral("\"%1\"").arg(name);
    }
    if (!unknown.isEmpty())
        return stopped(BatchStop::badInput,
                       tableLabel
                           + BatchRunText::tr("unknown columns %1; columns are kind and the field names of the kinds")
                                 .arg(unknown.join(QStringLiteral(", "))));
    if (table.kindIndex < 0 && !table.defaultKind)
        return stopped(BatchStop::badUsage, BatchRunText::tr("the table has no kind column; add one or give --kind"));

    const QString extension = u'.' + storedValue(options.format);
    // A table read from "-" has no base name, so "stdin" stands in for it in fallback names.
    const QString tableName = safeFileName(options.tablePath == QLatin1String("-")
                                               ? QStringLiteral("stdin")
                                               : QFileInfo(options.tablePath).completeBaseName());
    table.folder = QDir(options.outputFolder);
    QStringList fileNames;
    std::vector<size_t> recordHashes;
    // Names are compared case-folded; the report's name is taken from the start.
    QSet<QString> taken{reportName.toCaseFolded()};
    while (const std::optional<CsvRecord> record = namingReader.next()) {
        if (options.interrupt && options.interrupt->load())
            return stopped(BatchStop::interrupted,
                           BatchRunText::tr("the batch was interrupted before anything was written"));
        // Each accepted row gets one name, so the count of names plus one is this row's number.
        const qint64 row = fileNames.size() + 1;
        if (record->badField >= 0) {
            // The bad cell is named by its header when it lies within the header, else by its
            // 1-based position.
            const QString column = record->badField < table.columns.size()
                                       ? QStringLiteral("\"%1\"").arg(table.columns[record->badField])
                                       : QString::number(record->badField + 1);
            const QString encoding = options.encoding.isEmpty() ? QStringLiteral("UTF-8")
                                                                : QString::fromLatin1(options.encoding);
            return stopped(BatchStop::badInput,
                           tableLabel
                               + BatchRunText::tr("row %1 (line %2), column %3 is not %4 text, so nothing was "
                                                  "written; save the table as UTF-8, or name its encoding with "
                                                  "--encoding (such as windows-1252)")
                                     .arg(row)
                                     .arg(record->line)
                                     .arg(column, encoding));
        }
        // A row whose quote runs over later rows stops the batch, since every row after it would
        // be misread.
        if (record->swallowsRows)
            return stopped(BatchStop::badInput,
                           tableLabel
                               + BatchRunText::tr("row %1 (line %2): %3; nothing was written")
                                     .arg(row)
                                     .arg(record->line)
                                     .arg(record->problem));
        // Kept by position, for the second pass to compare row by row.
        recordHashes.push_back(recordHash(*record));
        // A file's name is its stem, then what keeps it apart, then the
        // extension; only the stem is ever shortened.
        QString stem = safeFileName(cell(*record, table.nameIndex));
        QString suffix;
        // An empty name (no --name, a blank cell, or only leading dots and spaces) falls back to
        // the table name and the row number, such as "orders-7".
        if (stem.isEmpty()) {
            stem = tableName.isEmpty() ? QStringLiteral("row") : tableName;
            suffix = u'-' + QString::number(row);
        }
        // Names that differ only in case collide on some file systems.
        QString name = fittedName(stem, suffix, extension);
        // Clashes add -2, -3 and so on after the suffix: rows named "A" and "a" give "A" and
        // "a-2", each with the extension.
        for (int copy = 2; taken.contains(name.toCaseFolded()); ++copy)
            name = fittedName(stem, suffix + u'-' + QString::number(copy), extension);
        taken.insert(name.toCaseFolded());
        fileNames << name;
    }
    // A device error here means the read ended early, so the names cover only part of the table.
    if (!namingReader.deviceError().isEmpty())
        return stopped(BatchStop::badInput, tableLabel + namingReader.deviceError());
    // All names and the report are checked before the folder is created or anything written,
    // unless --force.
    if (!options.force) {
        for (const QString &name : std::as_const(fileNames) + QStringList{reportName})
            if (QFileInfo::exists(table.folder.filePath(name)))
                return stopped(BatchStop::cannotWrite,
                               BatchRunText::tr("%1 already exists; --force replaces it").arg(table.folder.filePath(name)));
    }
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(options.outputFolder))
        return stopped(BatchStop::cannotWrite, BatchRunText::tr("could not create the folder %1").arg(options.outputFolder));

    // The report is written whole at the end, like the exports beside it:
    // atomically, without waiting for the disk.
    QByteArray report;
    const QStringList reportHeader{QStringLiteral("row"), QStringLiteral("file"),
                                   QStringLiteral("length"), QStringLiteral("version"),
                                   QStringLiteral("correction"), QStringLiteral("scan"),
                                   QStringLiteral("status"), QStringLiteral("message")};
    report += csvLine(reportHeader);

    // Second pass: rows go to the workers in order and come back in order;
    // only a bounded window of them is in flight, whatever the table's length.
    // Each row must be the one the first pass named; when the table changed,
    // the rows from there on are not started.
    QString stopReason;
    // A second reader over the same file, reading again from the start.
    CsvReader reader(file.get(), options.encoding);
    // A failed rewind sets the stop reason, so no row starts and every row is reported as not
    // started.
    if (!file->rewind())
        stopReason = file->errorString();
    else
        reader.next(); // the header, read and checked above

    QThreadPool pool;
    // A jobs count of 0 or less means the machine's ideal thread count.
    pool.setMaxThreadCount(options.jobs > 0 ? options.jobs : QThread::idealThreadCount());
    // Four rows per thread may be pending: with 8 threads, once 32 futures are held the oldest is
    // awaited.
    const qsizetype window = 4 * pool.maxThreadCount();
    std::deque<QFuture<BatchRow>> inFlight;
    const qint64 total = fileNames.size();
    qint64 submitted = 0;

    // Counts the row, adds its report line and reports progress with rows done, the total and the
    // file name, which is empty for an unwritten row.
    const auto addLine = [&](const BatchRow &line) {
        ++result.rows;
        if (line.status != BatchStatus::ok)
            ++result.failedRows;
        report += csvLine(reportFields(line));
        if (progress)
            progress(result.rows, total, line.file);
    };
    // result() waits for the oldest future, so report lines come in row order whatever order the
    // workers finish in.
    const auto finishOldest = [&] {
        const BatchRow line = inFlight.front().result();
        inFlight.pop_front();
        addLine(line);
    };

    while (stopReason.isEmpty() && submitted < total) {
        if (options.interrupt && options.interrupt->load()) {
            stopReason = BatchRunText::tr("the batch was interrupted");
            break;
        }
        std::optional<CsvRecord> record = reader.next();
        // An early end or a hash that differs from pass one means the table changed; rows from
        // here on are not started.
        if (!record || recordHash(*record) != recordHashes[size_t(submitted)]) {
            stopReason = !reader.deviceError().isEmpty()
                             ? reader.deviceError()
                             : BatchRunText::tr("the table was changed while the batch read it (row %1 is not what "
                                                "it was); run the batch again once it is saved")
                                   .arg(submitted + 1);
            break;
        }
        // Moves the record into the job; its file name is the one pass one gave the same row.
        RowJob job{submitted + 1, std::move(*record), fileNames[submitted]};
        ++submitted;
        // table is captured by reference; every future is awaited below before runBatch returns.
        inFlight.push_back(QtConcurrent::run(&pool, [&table, job = std::move(job)] {
            return processRow(table, job);
        }));
        while (std::ssize(inFlight) >= window)
            finishOldest();
    }
    // Drains what is still pending, also after a stop.
    while (!inFlight.empty())
        finishOldest();
    // Rows never submitted get a not-started line with the stop reason, so the report keeps one
    // line for each row pass one found.
    for (qint64 row = submitted + 1; row <= total; ++row) {
        BatchRow line;
        line.row = row;
        line.status = BatchStatus::notStarted;
        line.message = stopReason;
        addLine(line);
    }

    const QString reportPath = table.folder.filePath(reportName);
    // The report is written even when the batch stopped; failing to write it replaces any other
    // outcome.
    if (const std::optional<WriteError> error = writeFileAtomically(reportPath, report, exportWrite))
        return stopped(BatchStop::cannotWrite,
                       BatchRunText::tr("could not write %1: %2").arg(reportPath, error->message));
    if (!stopReason.isEmpty()) {
        // The interrupt flag decides whether the stop counts as an interruption or as bad input.
        const bool interrupted = options.interrupt && options.interrupt->load();
        result.stop = interrupted ? BatchStop::interrupted : BatchStop::badInput;
        result.message = tableLabel
                         + BatchRunText::tr("%1; %2 of %3 rows were not started, see %4")
                               .arg(stopReason)
                               .arg(total - submitted)
                               .arg(total)
                               .arg(reportPath);
    }
    return result;
}

} // namespace velmora
