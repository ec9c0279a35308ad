// A batch stopped while it runs, by a table rewritten in place or an
// interrupt: no file may hold another row's content, none is left half
// written, and every row is in the report.

#include "support/FileBytes.h"

#include "batch/BatchRun.h"
#include "content/PayloadEncoding.h"
#include "content/PayloadFields.h"
#include "render/ExportFormat.h"
#include "render/ExportSize.h"
#include "symbol/MatrixGenerator.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace velmora {
namespace {

using test::readBytes;
using test::writeBytes;

TEST(BatchRun, TableRewrittenDuringTheRunStopsWithoutMixingRows)
{
    QTemporaryDir dir;
    // Rows long enough that the table takes several reads, so the rewrite
    // lands while the second pass is under way.
    const int rowCount = 300;
    QByteArrayList rows;
    for (int i = 1; i <= rowCount; ++i) {
        const QByteArray name = "code-" + QByteArray::number(i).rightJustified(5, '0');
        rows << "text," + name + ' ' + QByteArray(600, 'x') + ',' + name;
    }
    QByteArrayList reversed = rows;
    std::reverse(reversed.begin(), reversed.end());
    const QString tablePath = dir.filePath(QStringLiteral("t.csv"));
    ASSERT_TRUE(writeBytes(tablePath, "kind,body,name\n" + rows.join('\n') + '\n'));
    {
        // An old time stamp, so that the rewrite's is another whatever the
        // clock's granularity.
        QFile table(tablePath);
        ASSERT_TRUE(table.open(QIODevice::ReadWrite));
        ASSERT_TRUE(table.setFileTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC),
                                      QFileDevice::FileModificationTime));
    }

    BatchOptions options;
    options.tablePath = tablePath;
    options.outputFolder = dir.filePath(QStringLiteral("out"));
    options.nameColumn = QStringLiteral("name");
    options.size.value = 256;
    options.jobs = 1;
    bool rewritten = false;
    // Told after the first row is done, on the thread that reads the table:
    // the same bytes in another order, written over the same file.
    const auto rewriteOnce = [&](qint64, qint64, const QString &) {
        if (std::exchange(rewritten, true))
            return;
        QFile table(tablePath);
        ASSERT_TRUE(table.open(QIODevice::ReadWrite));
        table.write("kind,body,name\n" + reversed.join('\n') + '\n');
    };
    const BatchResult result = runBatch(options, rewriteOnce);
    ASSERT_TRUE(rewritten);
    EXPECT_EQ(result.stop, BatchStop::badInput);
    EXPECT_TRUE(result.message.contains(QStringLiteral("changed"))) << result.message.toStdString();
    EXPECT_EQ(result.rows, rowCount);

    const QByteArrayList report = readBytes(options.outputFolder + QStringLiteral("/report.csv")).split('\n');
    ASSERT_EQ(report.size(), rowCount + 2); // header, every row, nothing after the last CRLF
    int written = 0;
    for (int i = 1; i <= rowCount; ++i) {
        const QByteArray &line = report[i];
        const QByteArray name = rows[i - 1].split(',').last();
        if (line.contains(",ok,")) {
            // Written rows come first, and each file holds its own row.
            ASSERT_EQ(written, i - 1) << line.constData();
            ++written;
            QRPayload payload;
            payload.kind = PayloadKind::text;
            ASSERT_EQ(setPayloadField(payload, QStringLiteral("body"), QString::fromLatin1(rows[i - 1].split(',')[1])),
                      FieldAssignment::set);
            const auto matrix = generateMatrix(encodedText(payload), options.style.correction);
            ASSERT_TRUE(matrix);
            EXPECT_EQ(readBytes(options.outputFolder + u'/' + QString::fromLatin1(name) + QStringLiteral(".png")),
                      *exportData(ExportFormat::png, *matrix, options.style, options.size))
                << name.constData();
        } else {
            EXPECT_TRUE(line.startsWith(QByteArray::number(i) + ",,,,,,not started,")) << line.constData();
            EXPECT_FALSE(QFileInfo::exists(options.outputFolder + u'/' + QString::fromLatin1(name) + QStringLiteral(".png")));
        }
    }
    EXPECT_GE(written, 1);
    EXPECT_LT(written, rowCount);
}

TEST(BatchRun, AnInterruptFinishesTheRowsUnderWayAndReportsTheRest)
{
    QTemporaryDir dir;
    QByteArray table = "kind,url\n";
    for (int i = 1; i <= 40; ++i)
        table += "link,https://velmora.example/" + QByteArray::number(i) + '\n';
    ASSERT_TRUE(writeBytes(dir.filePath(QStringLiteral("t.csv")), table));
    BatchOptions options;
    options.tablePath = dir.filePath(QStringLiteral("t.csv"));
    options.outputFolder = dir.filePath(QStringLiteral("out"));
    options.size.value = 64;
    options.jobs = 2;
    std::atomic_bool interrupt{false};
    options.interrupt = &interrupt;
    const BatchResult result = runBatch(options, [&](qint64, qint64, const QString &) { interrupt = true; });
    EXPECT_EQ(result.stop, BatchStop::interrupted);
    EXPECT_EQ(result.rows, 40);

    const QByteArray report = readBytes(options.outputFolder + QStringLiteral("/report.csv"));
    const qsizetype written = report.count(",ok,");
    EXPECT_GE(written, 1);
    EXPECT_EQ(report.count(",not started,the batch was interrupted"), 40 - written) << report.constData();
    // Every row under way finished: its file is whole, and no temporary is left.
    QStringList files = QDir(options.outputFolder).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(files.size(), written + 1) << files.join(u' ').toStdString();
    EXPECT_TRUE(files.filter(QRegularExpression(QStringLiteral("^\\."))).isEmpty());
}

} // namespace
} // namespace velmora
