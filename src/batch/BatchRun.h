#pragma once

// Many codes from one table: each row of a comma-separated table becomes one
// exported file, drawn on all cores, and a report names every row's outcome.
// The table is read twice, a row at a time (once to name the files, find
// clashes and check every cell before anything is written, once to draw), so
// the length of a table file does not matter for memory; both passes read the
// same open file, and a table changed in between stops the run (see
// TableFile). One row that fails never stops the others.

#include "style/CorrectionText.h"
#include "render/ExportFormat.h"
#include "render/ExportSize.h"
#include "style/QRStyle.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

namespace velmora {

struct BatchOptions {
    /// The table: a header row of column names, then one row per code; "-"
    /// for standard input.
    QString tablePath;
    /// The table's text encoding as ICU names it ("windows-1252"); empty for
    /// UTF-8.
    QByteArray encoding;
    /// Where the files and report.csv go; created when missing.
    QString outputFolder;
    ExportFormat format = ExportFormat::png;
    ExportSize size;
    QRStyle style;
    /// The kind (stored value, e.g. "wifi") of rows whose kind cell is empty or
    /// missing; empty when every row names its own.
    QString kind;
    /// The column whose text names each row's file; empty: the table's name
    /// and the row number ("tables-12.png").
    QString nameColumn;
    /// Rows drawn at once; 0 or less: one per core.
    int jobs = 0;
    /// Replace files that exist; without it any clash stops the batch before
    /// anything is written.
    bool force = false;
    /// Read every code back before writing it (see ScanCheck); a code that
    /// does not scan is not written and its row says so.
    bool verify = false;
    /// When set (by another thread or a signal handler), no further row is
    /// started: the rows under way finish, the rest are reported "not
    /// started", and the batch stops as interrupted.
    const std::atomic_bool *interrupt = nullptr;
};

enum class BatchStatus {
    ok,
    empty,
    tooLong,
    badRow,
    doesNotScan,
    notWritten, ///< the file could not be made or written (the message says why)
    notStarted, ///< the batch stopped before this row (the message says why)
};

/// "ok", "empty", "too long", "bad row", "does not scan", "not written",
/// "not started".
QString storedValue(BatchStatus status);

/// One line of the report.
struct BatchRow {
    /// The row's number among the rows after the header, from 1.
    qint64 row = 0;
    /// The written file's name inside the output folder; empty when none.
    QString file;
    /// Characters of the encoded text; 0 when there is none.
    qsizetype textLength = 0;
    /// The symbol's version (1–40); 0 when there is no symbol.
    int version = 0;
    std::optional<Correction> correction;
    /// Whether the code was read back: "reads", "does not read", or "not
    /// checked" without verify; empty when there is no symbol.
    QString scan;
    BatchStatus status = BatchStatus::ok;
    QString message;
    bool operator==(const BatchRow &) const = default;
};

/// Why a batch stopped as a whole (rather than a row failing).
enum class BatchStop {
    none,
    badUsage, ///< an option does not fit the table (no such name column, no kind)
    /// The table cannot be read, has no header or unknown columns, a cell that
    /// is not text or a quote that swallows later rows (all found before
    /// anything is written), or it changed during the run (the report then
    /// lists the rows not started).
    badInput,
    cannotWrite, ///< a file exists (without force), the folder or the report cannot be written
    interrupted, ///< BatchOptions::interrupt was set (the report lists the rows not started)
};

struct BatchResult {
    BatchStop stop = BatchStop::none;
    /// One sentence on why the batch stopped; empty when it did not.
    QString message;
    qint64 rows = 0;
    /// Rows whose status is not ok.
    qint64 failedRows = 0;
};

/// Told after each row in order: rows done, rows in all, the row's file name
/// (empty when it has none).
using BatchProgress = std::function<void(qint64 done, qint64 total, const QString &file)>;

/// Runs the batch. The files and the report do not depend on `jobs`.
BatchResult runBatch(const BatchOptions &options, const BatchProgress &progress = {});

/// The longest file name a batch writes, in bytes of UTF-8: the 255 that
/// common file systems take, less the 13 that the writer's temporary adds
/// ("." + name + "." + up to 7 random characters + ".tmp").
inline constexpr qsizetype maxBatchFileNameBytes = 255 - 13;

/// `text` as a file name: characters that are not allowed or not safe in
/// file names on common systems (path separators, control characters,
/// \ : * ? " < > |, a lone surrogate) become "-", leading dots and spaces and
/// trailing spaces are dropped, and it is cut at the end of a character (a
/// whole grapheme where one fits) to at most 120 UTF-16 units and `maxBytes`
/// bytes of UTF-8; empty when nothing is left.
QString safeFileName(const QString &text, qsizetype maxBytes = maxBatchFileNameBytes);

/// One report line as comma-separated text ending in CRLF, quoting fields
/// that need it.
QByteArray csvLine(const QStringList &fields);

} // namespace velmora
