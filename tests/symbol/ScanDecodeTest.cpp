/*
 * Checks the test helpers that read a rendered symbol with an outside scanner: decodeWithZbar, by
 * file path and by in-memory image, and decodeWithZXing on an image. Each helper gives the decoded
 * bytes or nullopt, and the results are compared with the UTF-8 of the encoded text, so no
 * character set conversion may happen on the way back. Blank, null and missing inputs must all
 * give nullopt rather than an error.
 */
#include "symbol/MatrixGenerator.h"
#include "support/MatrixBitmap.h"
#include "support/ScanDecode.h"

#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QTemporaryDir>

namespace velmora {
namespace {

TEST(ScanDecode, ZbarReadsTheRawBytes)
{
    // Skips when zbarimg is not on the PATH; the ZXing test below has no such guard.
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        GTEST_SKIP() << "zbarimg is not installed";
    // The directory and the PNGs written into it are removed when dir goes out of scope.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char *name;
        QString text;
    } rows[] = {
        {"ascii", QStringLiteral("Velmora")},
        // Non-ASCII bytes must come back unconverted.
        {"utf-8", QStringLiteral("Caf\u00e9 \u65e5\u672c")},
        {"ends with newline", QStringLiteral("line\n")},
        {"multi-line vcard", QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nEND:VCARD")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<QRMatrix> matrix = generateMatrix(row.text, Correction::medium);
        ASSERT_TRUE(matrix.has_value());
        const QString path = dir.filePath(QString::fromLatin1(row.name) + QStringLiteral(".png"));
        // Four pixels per module and a four-module margin give the scanner a quiet zone around the
        // symbol.
        const QImage image = test::drawMatrix(*matrix, 4, 4);
        ASSERT_TRUE(image.save(path));
        // The saved file and the in-memory image must yield the same bytes.
        EXPECT_EQ(test::decodeWithZbar(path), row.text.toUtf8());
        EXPECT_EQ(test::decodeWithZbar(image), row.text.toUtf8()) << "in-process";
    }

    QImage blank(100, 100, QImage::Format_Grayscale8);
    blank.fill(255);
    const QString blankPath = dir.filePath(QStringLiteral("blank.png"));
    ASSERT_TRUE(blank.save(blankPath));
    // A blank image, whether saved or in memory, and a file that does not exist all give nullopt.
    EXPECT_EQ(test::decodeWithZbar(blankPath), std::nullopt);
    EXPECT_EQ(test::decodeWithZbar(blank), std::nullopt);
    EXPECT_EQ(test::decodeWithZbar(dir.filePath(QStringLiteral("missing.png"))), std::nullopt);
}

TEST(ScanDecode, ZXingReadsOverWhiteAndFindsNothingInABlank)
{
    const QString text = QStringLiteral("on glass");
    const std::optional<QRMatrix> matrix = generateMatrix(text, Correction::low);
    ASSERT_TRUE(matrix.has_value());
    // Light modules transparent: read as if laid on white paper.
    QImage glass = test::drawMatrix(*matrix, 3, 4).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < glass.height(); ++y)
        for (int x = 0; x < glass.width(); ++x)
            if (glass.pixel(x, y) == qRgb(255, 255, 255))
                glass.setPixel(x, y, qRgba(0, 0, 0, 0));
    EXPECT_EQ(test::decodeWithZXing(glass), text.toUtf8());

    QImage blank(100, 100, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_EQ(test::decodeWithZXing(blank), std::nullopt);
    // A null image also gives nullopt.
    EXPECT_EQ(test::decodeWithZXing(QImage()), std::nullopt);
}

} // namespace
} // namespace velmora
