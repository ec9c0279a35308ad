// Export formats: their names and labels, the bytes exportData gives for
// each, and writing an ExportDocument to disk.

#include "RasterFixtures.h"

#include "render/ExportFormat.h"
#include "render/ExportSize.h"
#include "render/PdfWriter.h"
#include "png/PngData.h"
#include "render/RasterRenderer.h"
#include "render/SvgWriter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <limits>

namespace velmora {
namespace {

using test::smallSymbol;

TEST(ExportFormat, NamesTypesAndUnits)
{
    struct Row {
        ExportFormat format;
        const char *stored;
        const char *title;
        const char *mime;
        const char *unit;
        const char *description;
    };
    const Row rows[] = {
        {ExportFormat::png, "png", "PNG", "image/png", "px", "Bitmap. Best for the web, chat and slides."},
        {ExportFormat::svg, "svg", "SVG", "image/svg+xml", "pt", "Vector. Scales to any size; edit in a design app."},
        {ExportFormat::pdf, "pdf", "PDF", "application/pdf", "pt", "Vector. Best for print and large-format signage."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.stored);
        EXPECT_EQ(storedValue(row.format), QLatin1String(row.stored));
        EXPECT_EQ(fromStoredValue<ExportFormat>(QLatin1String(row.stored)), row.format);
        EXPECT_EQ(title(row.format), QLatin1String(row.title));
        EXPECT_EQ(contentType(row.format), QLatin1String(row.mime));
        EXPECT_EQ(unitLabel(row.format), QLatin1String(row.unit));
        EXPECT_EQ(description(row.format), QLatin1String(row.description));
    }
    EXPECT_FALSE(fromStoredValue<ExportFormat>(QStringLiteral("PNG")));
    EXPECT_FALSE(fromStoredValue<ExportFormat>(QStringLiteral("jpg")));
}

TEST(ExportFormat, SizeLabelIsAWholeNumberAndTheUnit)
{
    EXPECT_EQ(sizeLabel(ExportFormat::png, 1024), QStringLiteral("1024 px"));
    EXPECT_EQ(sizeLabel(ExportFormat::pdf, 4096), QStringLiteral("4096 pt"));
    EXPECT_EQ(sizeLabel(ExportFormat::svg, 511.5), QStringLiteral("512 pt"));
    EXPECT_EQ(sizeLabel(ExportFormat::svg, 510.5), QStringLiteral("511 pt"));
    EXPECT_EQ(sizeLabel(ExportFormat::png, -0.4), QStringLiteral("0 px"));
}

TEST(ExportData, PngSideIsTheSizeRoundedHalfAwayFromZero)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char *name;
        double size;
        int side; // 0: no bytes
    };
    const Row rows[] = {
        {"whole", 1024, 1024},
        {"half rounds up", 511.5, 512},
        {"half rounds up from even too", 510.5, 511},
        {"below a half rounds down", 300.49, 300},
        {"zero still draws a pixel", 0, 1},
        {"beyond the drawable range", 100000, 0},
        {"beyond int", 1e12, 0},
        {"not a number", nan, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<QByteArray> png = exportData(ExportFormat::png, smallSymbol(), QRStyle{}, row.size);
        if (row.side == 0) {
            EXPECT_FALSE(png);
            continue;
        }
        ASSERT_TRUE(png);
        const QImage image = QImage::fromData(*png, "PNG");
        EXPECT_EQ(image.size(), QSize(row.side, row.side));
    }
}

TEST(ExportData, VectorFormatsAreTheirWritersBytes)
{
    QRStyle style;
    style.gradientEnabled = true;
    const std::optional<QByteArray> svg = exportData(ExportFormat::svg, smallSymbol(), style, 511.5);
    ASSERT_TRUE(svg);
    EXPECT_TRUE(svg->startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
    EXPECT_EQ(*svg, svgString(smallSymbol(), style, 511.5).toUtf8());
    EXPECT_EQ(exportData(ExportFormat::pdf, smallSymbol(), style, 511.5), pdfData(smallSymbol(), style, 511.5));
    EXPECT_FALSE(exportData(ExportFormat::pdf, smallSymbol(), style, 0));
}

TEST(ExportDocument, WritesTheBytesUnchangedAndReadsThemBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("code.pdf"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // At 10000 bytes the old file is far longer than the PDF, so reading back exactly the
        // document's bytes shows the file was replaced whole and not overwritten in place with a
        // stale tail left after the new data.
        old.write(QByteArray(10000, 'x')); // a longer file the export replaces whole
    }
    const ExportDocument document =
        exportDocument(ExportFormat::pdf, *pdfData(smallSymbol(), QRStyle{}, 1024));
    EXPECT_EQ(document.contentType, QStringLiteral("application/pdf"));
    // writeToFile gives an empty optional on success; gtest evaluates a streamed message only when
    // the assertion fails, so `failure->message` is read only when a failure is actually present.
    const std::optional<WriteError> failure = document.writeToFile(path);
    ASSERT_FALSE(failure) << failure->message.toStdString();
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), document.data);
    // Only the target may remain in the folder, so any intermediate file the write uses must be
    // gone once it returns.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("code.pdf")})
        << "no temporary file left behind";

    QString error;
    // The document read back must compare equal to the one written.
    const std::optional<ExportDocument> read = ExportDocument::readFromFile(path, &error);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, document);
}

TEST(ExportDocument, ReplacingAFileKeepsItsModeAndWritesThroughALink)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("code.png"));
    const QString link = dir.filePath(QStringLiteral("latest.png"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    // The file gets owner read and write plus group read, with nothing for others, so the check
    // below can tell whether the replacement kept this exact mode.
    const QFileDevice::Permissions mode =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path, mode));
    ASSERT_TRUE(QFile::link(path, link));

    const ExportDocument document = exportDocument(ExportFormat::png, QByteArray("new bytes"));
    // The write goes through the link: afterwards the link must still be a link, and the file it
    // points to must hold the new bytes.
    const std::optional<WriteError> failure = document.writeToFile(link);
    ASSERT_FALSE(failure) << failure->message.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), document.data);
    // Qt's permission flags also carry the current user's bits (0x0700); the mask keeps only owner
    // (0x7000), group (0x0070) and others (0x0007), so only the stored mode is compared.
    EXPECT_EQ(QFile::permissions(path) & 0x7077, mode); // owner, group and others
    // Hidden and system entries are counted too, so a leftover temporary file would show up even
    // with a hidden name; the two entries expected are the file and the link.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2)
        << "no temporary file left behind";
}

// A regular file stands where a folder is needed, so writing beneath it must fail with a stated
// reason and leave that file's contents as they were.
TEST(ExportDocument, FailuresSayWhyAndLeaveNothingBehind)
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("not-a-folder"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    const ExportDocument document = exportDocument(ExportFormat::png, QByteArray("bytes"));
    const std::optional<WriteError> failure = document.writeToFile(blocker + QStringLiteral("/code.png"));
    ASSERT_TRUE(failure);
    EXPECT_FALSE(failure->message.isEmpty());
    QFile kept(blocker);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep me"));

    QString error;
    EXPECT_FALSE(ExportDocument::readFromFile(dir.path(), &error)) << "a folder has no regular contents";
    EXPECT_FALSE(error.isEmpty());
    // No error pointer is passed here, so a missing file must be reported as a failure without
    // one.
    EXPECT_FALSE(ExportDocument::readFromFile(dir.filePath(QStringLiteral("missing.svg"))));
}

TEST(PngData, SamePixelsGiveSameBytesWhateverResolutionTheImageCarries)
{
    const std::optional<QImage> rendered = renderImage(smallSymbol(), QRStyle{}, 64);
    ASSERT_TRUE(rendered);
    QImage screenResolution = rendered->copy();
    screenResolution.setDotsPerMeterX(3780); // 96 dpi, as a QImage made in a GUI process gets
    screenResolution.setDotsPerMeterY(3780);
    const std::optional<QByteArray> png = encodePng(*rendered);
    ASSERT_TRUE(png);
    // The same pixels at 96 dpi must give byte-identical PNG data, so the resolution the image
    // carries does not reach the encoded output.
    EXPECT_EQ(encodePng(screenResolution), png);
    // Decoding the bytes and converting them back to premultiplied ARGB32 must reproduce the
    // rendered pixels exactly.
    EXPECT_EQ(QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_ARGB32_Premultiplied), *rendered);
    // A null image gives no bytes.
    EXPECT_FALSE(encodePng(QImage()));
}

} // namespace
} // namespace velmora
