#include "batch/BatchRun.h"

#include "base/AtomicFile.h"
#include "batch/CsvReader.h"
#include "content/MissingContent.h"
#include "content/PayloadEncoding.h"
#include "content/PayloadFields.h"
#include "content/PayloadKind.h"
#include "render/RasterRenderer.h"
#include "render/ScanCheck.h"
#include "symbol/MatrixGenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QSet>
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

const QString kindColumn = QStringLiteral("kind");
const QString reportName = QStringLiteral("report.csv");
constexpr qsizetype maxFileNameCharacters = 120;

/// What every row needs to know about the table and the options.
struct BatchTable {
    QStringList columns;
    qsizetype kindIndex = -1;
    qsizetype nameIndex = -1;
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
    qint64 row = 0;
    CsvRecord record;
    QString fileName;
};

/// A worker's answer: the report line, or why the batch has to stop.
struct RowOutcome {
    BatchRow line;
    QString writeFailure;
};

QString kindList()
{
    QStringList names;
    for (PayloadKind kind : allPayloadKinds)
        names << storedValue(kind);
    return names.join(QStringLiteral(", "));
}

bool isBlankRecord(const CsvRecord &record)
{
    for (const QString &field : record.fields)
        if (!field.trimmed().isEmpty())
            return false;
    return true;
}

QString cell(const CsvRecord &record, qsizetype index)
{
    return index >= 0 && index < record.fields.size() ? record.fields[index] : QString();
}

/// The payload a row describes, or nothing with `row` marked as bad or empty.
std::optional<QRPayload> rowPayload(const BatchTable &table, const CsvRecord &record, BatchRow &row)
{
    const auto fail = [&](BatchStatus status, const QString &message) -> std::optional<QRPayload> {
        row.status = status;
        row.message = message;
        return std::nullopt;
    };
    if (!record.problem.isEmpty())
        return fail(BatchStatus::badRow, record.problem);
    for (qsizetype i = table.columns.size(); i < record.fields.size(); ++i)
        if (!record.fields[i].trimmed().isEmpty())
            return fail(BatchStatus::badRow, BatchRunText::tr("the row has %1 cells, the header %2")
                                                 .arg(record.fields.size())
                                                 .arg(table.columns.size()));
    if (isBlankRecord(record))
        return fail(BatchStatus::empty, BatchRunText::tr("the row is empty"));

    QRPayload payload;
    const QString kindName = cell(record, table.kindIndex).trimmed();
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

/// Draws and writes one row; runs on a worker thread.
RowOutcome processRow(const BatchTable &table, const RowJob &job)
{
    RowOutcome outcome;
    BatchRow &row = outcome.line;
    row.row = job.row;
    const std::optional<QRPayload> payload = rowPayload(table, job.record, row);
    if (!payload)
        return outcome;
    const QString text = encodedText(*payload);
    if (text.isEmpty()) {
        row.status = BatchStatus::empty;
        row.message = missingContentReason(*payload);
        return outcome;
    }
    row.textLength = text.toUcs4().size();
    row.correction = table.style.correction;
    const std::optional<QRMatrix> matrix = generateMatrix(text, table.style.correction);
    if (!matrix) {
        row.status = BatchStatus::tooLong;
        row.message = capacityProblemMessage();
        return outcome;
    }
    row.version = (matrix->size - 17) / 4;

    const std::optional<QByteArray> bytes = exportData(table.format, *matrix, table.style, table.size);
    const QString path = table.folder.filePath(job.fileName);
    if (!bytes) {
        outcome.writeFailure = BatchRunText::tr("could not make the %1 for row %2").arg(title(table.format)).arg(job.row);
        return outcome;
    }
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
        if (!scan) {
            const QString problem = scanReadersProblem();
            outcome.writeFailure =
                problem.isEmpty() ? BatchRunText::tr("could not draw row %1 to check that it scans").arg(job.row)
                                  : BatchRunText::tr("cannot load the QR readers: %1").arg(problem);
            return outcome;
        }
        if (!scan->allRead()) {
            QStringList failures;
            for (const ReaderScan &reader : scan->readers)
                if (!reader.reads())
                    failures << readerLine(reader, *scan);
            row.scan = BatchRunText::tr("does not read");
            row.status = BatchStatus::doesNotScan;
            row.message = scanVerdict(*scan, *matrix, table.style) + QStringLiteral(" (")
                          + failures.join(QStringLiteral("; ")) + u')';
            return outcome;
        }
        row.scan = BatchRunText::tr("reads");
    }
    QString why;
    if (!exportDocument(table.format, *bytes).writeToFile(path, &why)) {
        outcome.writeFailure = BatchRunText::tr("could not write %1: %2").arg(path, why);
        return outcome;
    }
    row.file = job.fileName;
    return outcome;
}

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

BatchResult stopped(BatchStop stop, const QString &message)
{
    BatchResult result;
    result.stop = stop;
    result.message = message;
    return result;
}

/// Opens the table for reading from the start; `why` says why not.
bool openTable(QFile &file, QString *why)
{
    const QFileInfo info(file.fileName());
    if (info.isDir()) {
        *why = BatchRunText::tr("is a folder, not a file");
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *why = file.errorString();
        return false;
    }
    return true;
}

/// Reads and checks the header row; nothing with `result` set when the batch
/// cannot start.
std::optional<QStringList> readHeader(CsvReader &reader, const QString &tablePath, BatchResult *result)
{
    const std::optional<CsvRecord> header = reader.next();
    if (!header || !header->problem.isEmpty()) {
        // clang-format off
        const QString why = !reader.deviceError().isEmpty() ? reader.deviceError()
                          : header ? header->problem
                                   : BatchRunText::tr("the table is empty; it needs a header row naming the columns");
        // clang-format on
        *result = stopped(BatchStop::badInput, tablePath + QStringLiteral(": ") + why);
        return std::nullopt;
    }
    QStringList columns;
    for (const QString &name : header->fields)
        columns << name.trimmed();
    return columns;
}

} // namespace

QString storedValue(BatchStatus status)
{
    switch (status) {
    case BatchStatus::ok: return QStringLiteral("ok");
    case BatchStatus::empty: return QStringLiteral("empty");
    case BatchStatus::tooLong: return QStringLiteral("too long");
    case BatchStatus::badRow: return QStringLiteral("bad row");
    case BatchStatus::doesNotScan: return QStringLiteral("does not scan");
    }
    return {};
}

QString safeFileName(const QString &text)
{
    QString name;
    for (const QChar c : text) {
        const bool unsafe = c.category() == QChar::Other_Control || c == u'/' || c == u'\\'
                            || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<'
                            || c == u'>' || c == u'|' || c == QChar::LineSeparator
                            || c == QChar::ParagraphSeparator;
        name += unsafe ? QChar(u'-') : c;
    }
    name = name.trimmed();
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    if (name.size() > maxFileNameCharacters) {
        name.truncate(maxFileNameCharacters);
        // Never leave half of a surrogate pair at the end.
        if (name.back().isHighSurrogate())
            name.chop(1);
    }
    return name.trimmed();
}

QByteArray csvLine(const QStringList &fields)
{
    QByteArray line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        QByteArray field = fields[i].toUtf8();
        if (field.contains(',') || field.contains('"') || field.contains('\n') || field.contains('\r')) {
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
    if (!options.kind.isEmpty()) {
        table.defaultKind = fromStoredValue<PayloadKind>(options.kind);
        if (!table.defaultKind)
            return stopped(BatchStop::badUsage,
                           BatchRunText::tr("--kind \"%1\" is not a known kind (%2)").arg(options.kind, kindList()));
    }

    QFile file(options.tablePath);
    QString why;
    if (!openTable(file, &why))
        return stopped(BatchStop::badInput, options.tablePath + QStringLiteral(": ") + why);

    // First pass: the header, the columns and every row's file name.
    BatchResult result;
    CsvReader namingReader(&file);
    const std::optional<QStringList> columns = readHeader(namingReader, options.tablePath, &result);
    if (!columns)
        return result;
    table.columns = *columns;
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
        if (seenColumns.contains(name))
            return stopped(BatchStop::badInput, options.tablePath + QStringLiteral(": ")
                                                    + BatchRunText::tr("the column \"%1\" appears twice").arg(name));
        seenColumns.insert(name);
        if (i != table.kindIndex && i != table.nameIndex && !isPayloadFieldName(name))
            unknown << QStringLiteral("\"%1\"").arg(name);
    }
    if (!unknown.isEmpty())
        return stopped(BatchStop::badInput,
                       options.tablePath + QStringLiteral(": ")
                           + BatchRunText::tr("unknown columns %1; columns are kind and the field names of the kinds")
                                 .arg(unknown.join(QStringLiteral(", "))));
    if (table.kindIndex < 0 && !table.defaultKind)
        return stopped(BatchStop::badUsage, BatchRunText::tr("the table has no kind column; add one or give --kind"));

    const QString extension = u'.' + storedValue(options.format);
    const QString tableName = safeFileName(QFileInfo(options.tablePath).completeBaseName());
    table.folder = QDir(options.outputFolder);
    QStringList fileNames;
    QSet<QString> taken{reportName.toCaseFolded()};
    while (const std::optional<CsvRecord> record = namingReader.next()) {
        const qint64 row = fileNames.size() + 1;
        QString base = safeFileName(cell(*record, table.nameIndex));
        if (base.isEmpty())
            base = (tableName.isEmpty() ? QStringLiteral("row") : tableName) + u'-' + QString::number(row);
        // Names that differ only in case collide on some file systems.
        QString name = base + extension;
        for (int copy = 2; taken.contains(name.toCaseFolded()); ++copy)
            name = base + u'-' + QString::number(copy) + extension;
        taken.insert(name.toCaseFolded());
        fileNames << name;
    }
    if (!namingReader.deviceError().isEmpty())
        return stopped(BatchStop::badInput, options.tablePath + QStringLiteral(": ") + namingReader.deviceError());
    if (!options.force) {
        for (const QString &name : std::as_const(fileNames) + QStringList{reportName})
            if (QFileInfo::exists(table.folder.filePath(name)))
                return stopped(BatchStop::cannotWrite,
                               BatchRunText::tr("%1 already exists; --force replaces it").arg(table.folder.filePath(name)));
    }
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
    if (!file.seek(0))
        return stopped(BatchStop::badInput, options.tablePath + QStringLiteral(": ") + file.errorString());
    CsvReader reader(&file);
    reader.next(); // the header, read and checked above

    QThreadPool pool;
    pool.setMaxThreadCount(options.jobs > 0 ? options.jobs : QThread::idealThreadCount());
    const qsizetype window = 4 * pool.maxThreadCount();
    std::deque<QFuture<RowOutcome>> inFlight;
    const qint64 total = fileNames.size();
    qint64 submitted = 0;
    QString writeFailure;

    const auto finishOldest = [&] {
        const RowOutcome outcome = inFlight.front().result();
        inFlight.pop_front();
        if (!outcome.writeFailure.isEmpty()) {
            if (writeFailure.isEmpty())
                writeFailure = outcome.writeFailure;
            return;
        }
        ++result.rows;
        if (outcome.line.status != BatchStatus::ok)
            ++result.failedRows;
        report += csvLine(reportFields(outcome.line));
        if (progress)
            progress(result.rows, total, outcome.line.file);
    };

    while (writeFailure.isEmpty() && submitted < total) {
        std::optional<CsvRecord> record = reader.next();
        if (!record)
            break; // the table changed since the first pass
        RowJob job{submitted + 1, std::move(*record), fileNames[submitted]};
        ++submitted;
        inFlight.push_back(QtConcurrent::run(&pool, [&table, job = std::move(job)] {
            return processRow(table, job);
        }));
        while (std::ssize(inFlight) >= window)
            finishOldest();
    }
    while (!inFlight.empty())
        finishOldest();

    const QString reportPath = table.folder.filePath(reportName);
    if (const std::optional<WriteError> error = writeFileAtomically(reportPath, report, exportWrite))
        return stopped(BatchStop::cannotWrite,
                       BatchRunText::tr("could not write %1: %2").arg(reportPath, error->message));
    if (!writeFailure.isEmpty()) {
        result.stop = BatchStop::cannotWrite;
        result.message = writeFailure;
    }
    return result;
}

} // namespace velmora
