// Printed sizes through velmora-cli export: a length in millimetres or inches
// becomes pixels at the resolution (recorded in the PNG), exact points on the
// PDF page and the length itself on the SVG root, as other programs read them,
// and every one of them still scans.

#include "CliRun.h"

#include "render/ExportSize.h"
#include "support/ScanDecode.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::runCli;

const QByteArray url = "https://velmora.example/print";

/// What a tool printed on standard output; nothing when it failed.
std::optional<QByteArray> toolOutput(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

class PrintSizeTest : public ::testing::Test {
protected:
    QString exportTo(const QString &format, const QStringList &size)
    {
        const QString path = dir.filePath(QStringLiteral("code.") + format);
        const auto run = runCli(QStringList{"export", "--kind", "link", "--field", "url=" + url, "--format", format,
                                            "--output", path}
                                + size);
        EXPECT_EQ(run.exitCode, 0) << run.err.constData();
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(PrintSizeTest, PngHasThePixelsAndRecordsTheResolution)
{
    const struct {
        QStringList size;
        int pixels;
        double dotsPerInch;
    } cases[] = {
        {{"--size", "30mm"}, 354, 300},
        {{"--size", "30mm", "--dpi", "600"}, 709, 600},
        {{"--size", "1.5in", "--dpi", "200"}, 300, 200},
        {{"--size", "512", "--dpi", "300"}, 512, 300},
        {{"--size", "512"}, 512, 72},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size.join(u' ').toStdString());
        const QString path = exportTo(QStringLiteral("png"), c.size);
        const QImage image(path);
        EXPECT_EQ(image.size(), QSize(c.pixels, c.pixels));
        // The file stores whole dots per metre, so 72 dpi reads back as 72.01.
        const auto read = toolOutput(QStringLiteral("identify"), {"-units", "PixelsPerInch", "-format", "%x", path});
        ASSERT_TRUE(read);
        EXPECT_NEAR(read->toDouble(), c.dotsPerInch, 0.02) << read->constData();
        EXPECT_EQ(test::decodeWithZXing(image), url);
    }
}

TEST_F(PrintSizeTest, PdfPageIsThePrintedSizeInPoints)
{
    const QString path = exportTo(QStringLiteral("pdf"), {"--size", "30mm"});
    const QByteArray info = toolOutput(QStringLiteral("pdfinfo"), {path}).value_or(QByteArray());
    EXPECT_TRUE(info.contains("Page size:       85.0394 x 85.0394 pts")) << info.constData();
    ASSERT_TRUE(toolOutput(QStringLiteral("pdftoppm"),
                           {"-png", "-singlefile", "-r", "300", path, dir.filePath("pdf")})
                    .has_value());
    const QImage page(dir.filePath("pdf.png"));
    EXPECT_NEAR(page.width(), 354, 1); // rasterisers round the 354.3 up
    EXPECT_EQ(test::decodeWithZXing(page), url);
}

TEST_F(PrintSizeTest, SvgRootStatesTheLengthOverTheSameDrawing)
{
    const QString path = exportTo(QStringLiteral("svg"), {"--size", "30mm"});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray svg = file.readAll();
    EXPECT_TRUE(svg.contains("width=\"30mm\" height=\"30mm\" viewBox=\"0 0 85.039 85.039\">"))
        << svg.left(300).constData();
    // Apart from the root, the document is the one drawn at that many points.
    const auto points = runCli({"export", "--kind", "link", "--field", "url=" + url, "--format", "svg",
                                "--size", "85.03937007874016", "--output", "-"});
    QByteArray same = points.out;
    same.replace("width=\"85.039\" height=\"85.039\" viewBox", "width=\"30mm\" height=\"30mm\" viewBox");
    EXPECT_EQ(svg, same);
    // 30 mm is 354.3 pixels at 300 dpi, as librsvg draws it.
    ASSERT_TRUE(toolOutput(QStringLiteral("rsvg-convert"),
                           {"--dpi-x", "300", "--dpi-y", "300", "-o", dir.filePath("svg.png"), path})
                    .has_value());
    const QImage drawn(dir.filePath("svg.png"));
    EXPECT_NEAR(drawn.width(), 354, 1);
    EXPECT_EQ(test::decodeWithZXing(drawn), url);
}

TEST(ExportSize, ReadsSizesAsPeopleWriteThem)
{
    const struct {
        const char *text;
        std::optional<ExportSize> want;
    } cases[] = {
        {"1024", ExportSize{1024, SizeUnit::pixels, 0}},
        {"511.5px", ExportSize{511.5, SizeUnit::pixels, 0}},
        {"30mm", ExportSize{30, SizeUnit::millimetres, 0}},
        {" 1.5 IN ", ExportSize{1.5, SizeUnit::inches, 0}},
        {"30cm", std::nullopt},
        {"0mm", std::nullopt},
        {"-3", std::nullopt},
        {"mm", std::nullopt},
        {"1e999", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseExportSize(QString::fromLatin1(c.text)), c.want) << c.text;
}

} // namespace
} // namespace velmora
