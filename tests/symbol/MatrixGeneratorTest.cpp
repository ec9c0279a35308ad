/*
 * Checks generateMatrix from text and a correction level to a QRMatrix. Each text at each level
 * must give a standard frame, and zxing-cpp must read back the text's UTF-8 bytes and the same
 * level letter from a drawing at 3 pixels per module with a 4-module margin. Symbol size is pinned
 * at each level's capacity limit and one byte past it. isFinderModule is checked on bare matrices
 * at corners, edges and off-matrix points.
 */
#include "symbol/MatrixGenerator.h"
#include "symbol/MatrixReadBack.h"
#include "support/MatrixBitmap.h"
#include "support/ScanDecode.h"

#include <gtest/gtest.h>

#include <optional>

namespace velmora {
namespace {

// The three finder squares sit in their corners and the bottom-right corner
// holds none: what every standard symbol shows, whatever its content.
void expectStandardFrame(const QRMatrix &matrix)
{
    ASSERT_GE(matrix.size, 21);
    ASSERT_LE(matrix.size, 177);
    // A side is 17 + 4 * version, so 21 is version 1 and 177 is version 40.
    EXPECT_EQ((matrix.size - 17) % 4, 0) << "not a version 1 to 40 side";
    ASSERT_EQ(matrix.modules.size(), static_cast<std::size_t>(matrix.size) * matrix.size);
    // The first column or row of a 7-module finder in the far corner: 21 - 7 = 14 for version 1.
    const int far = matrix.size - 7;
    EXPECT_TRUE(hasFinderPattern(matrix, 0, 0));
    EXPECT_TRUE(hasFinderPattern(matrix, far, 0));
    EXPECT_TRUE(hasFinderPattern(matrix, 0, far));
    EXPECT_FALSE(hasFinderPattern(matrix, far, far));
}

TEST(MatrixGenerator, EverySymbolDecodesToTheTextsBytesAtItsLevel)
{
    struct Row {
        const char *name;
        QString text;
    };
    // The NUL rows check that a zero byte is encoded rather than ending the text; the Japanese and
    // emoji rows need three- and four-byte UTF-8 sequences.
    const Row rows[] = {
        {"one letter", QStringLiteral("A")},
        {"url", QStringLiteral("https://example.com/menu?table=12&lang=en")},
        {"lower and upper case", QStringLiteral("Velmora makes QR codes")},
        {"digits then letters", QStringLiteral("0123456789012345678901234567890123456789 tel")},
        {"accented", QStringLiteral("Caf\u00e9 cr\u00e8me br\u00fbl\u00e9e")},
        {"japanese", QStringLiteral("\u65e5\u672c")},
        {"emoji", QString::fromUtf8("party \xF0\x9F\x8E\x89 time")},
        {"wifi", QStringLiteral("WIFI:T:WPA;S:Cafe\\;Bar;P:pw;;")},
        {"vcard",
         QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:M\u00fcller;Anna;;;\r\nFN:Anna M\u00fcller\r\n"
                        "TEL;TYPE=CELL:+49 30 1234567\r\nEMAIL:anna@example.org\r\nEND:VCARD")},
        {"nul inside", QString::fromUtf8("before\0after", 12)},
        {"nul only", QString(QChar(u'\0'))},
    };
    const struct {
        Correction correction;
        const char *letter;
    } levels[] = {{Correction::low, "L"},
                  {Correction::medium, "M"},
                  {Correction::quartile, "Q"},
                  {Correction::high, "H"}};

    for (const Row &row : rows) {
        for (const auto &level : levels) {
            SCOPED_TRACE(std::string(row.name) + " at " + level.letter);
            const std::optional<QRMatrix> matrix = generateMatrix(row.text, level.correction);
            ASSERT_TRUE(matrix.has_value());
            expectStandardFrame(*matrix);
            const std::optional<test::ZXingScan> scan =
                test::scanWithZXing(test::drawMatrix(*matrix, 3, 4));
            ASSERT_TRUE(scan.has_value()) << "zxing could not read the symbol";
            // Compared with toUtf8, so the text is encoded as its UTF-8 bytes, with no other
            // character set.
            EXPECT_EQ(scan->bytes, row.text.toUtf8());
            // The level read from the format information must equal the one asked for, so the
            // generator may not write a symbol at another level even when it would fit.
            EXPECT_EQ(scan->errorCorrection, QLatin1String(level.letter));
        }
    }
}

TEST(MatrixGenerator, PicksTheSmallestSymbolThatHoldsTheText)
{
    struct Row {
        const char *name;
        QString text;
        Correction correction;
        std::optional<int> side; // nothing: no matrix
    };
    // 2953 bytes is the byte-mode capacity of version 40 at level L; with a NUL last, the zero
    // byte must count as one byte like any letter.
    const QString letters2953(2953, u'a');
    const QString nulBytes2953 = QString(2952, u'a') + QChar(u'\0');
    const QString text1500(1500, u'x');
    // Version 1 at L holds 17 bytes, so 18 moves to version 2 (side 25). Version 40 holds 2953
    // bytes at L, 2331 at M, 1663 at Q and 1273 at H, and one byte more fits nowhere. 1500 bytes
    // at L need version 28, side 17 + 4 * 28 = 129. 1477 "é" are 2954 UTF-8 bytes, one past the L
    // limit.
    const Row rows[] = {
        {"empty", QString(), Correction::medium, std::nullopt},
        {"one character is version 1", QStringLiteral("a"), Correction::medium, 21},
        {"17 bytes still fit version 1 at L", QString(17, u'a'), Correction::low, 21},
        {"18 bytes need version 2 at L", QString(18, u'a'), Correction::low, 25},
        {"2953 bytes fill version 40 at L", letters2953, Correction::low, 177},
        {"2954 bytes fit nowhere at L", letters2953 + u'a', Correction::low, std::nullopt},
        {"2953 bytes with a NUL fill version 40 at L", nulBytes2953, Correction::low, 177},
        {"2954 bytes with a NUL fit nowhere", nulBytes2953 + u'a', Correction::low, std::nullopt},
        {"2331 bytes fill version 40 at M", QString(2331, u'a'), Correction::medium, 177},
        {"2332 bytes fit nowhere at M", QString(2332, u'a'), Correction::medium, std::nullopt},
        {"1663 bytes fill version 40 at Q", QString(1663, u'a'), Correction::quartile, 177},
        {"1664 bytes fit nowhere at Q", QString(1664, u'a'), Correction::quartile, std::nullopt},
        {"1273 bytes fill version 40 at H", QString(1273, u'a'), Correction::high, 177},
        {"1274 bytes fit nowhere at H", QString(1274, u'a'), Correction::high, std::nullopt},
        {"long text fits version 28 at L", text1500, Correction::low, 129},
        {"long text does not fit at H", text1500, Correction::high, std::nullopt},
        // Two UTF-8 bytes per letter: capacity counts bytes, not characters.
        {"1477 two-byte letters overflow L", QString(1477, u'\u00e9'), Correction::low, std::nullopt},
        // Digits go in numeric mode, far denser than bytes.
        {"7089 digits fill version 40 at L", QString(7089, u'7'), Correction::low, 177},
        {"7090 digits fit nowhere at L", QString(7090, u'7'), Correction::low, std::nullopt},
        {"lone surrogate is not valid text", QString(QChar(0xD800)), Correction::low, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<QRMatrix> matrix = generateMatrix(row.text, row.correction);
        if (!row.side) {
            EXPECT_FALSE(matrix.has_value());
            continue;
        }
        ASSERT_TRUE(matrix.has_value());
        EXPECT_EQ(matrix->size, *row.side);
        expectStandardFrame(*matrix);
    }
}

TEST(MatrixGenerator, LargestSymbolsStillDecode)
{
    // Version 40 stresses block interleaving and the alignment grid.
    const QString text = QString(2952, u'a') + QChar(u'\0');
    // 2952 letters plus a NUL make 2953 bytes, the full version-40 capacity at L.
    const std::optional<QRMatrix> matrix = generateMatrix(text, Correction::low);
    ASSERT_TRUE(matrix.has_value());
    EXPECT_EQ(test::decodeWithZXing(test::drawMatrix(*matrix, 3, 4)), text.toUtf8());
}

TEST(MatrixGenerator, CapacityMessageIsTheEnglishText)
{
    // Pins the exact wording shown when the text does not fit.
    EXPECT_EQ(capacityProblemMessage(),
              QStringLiteral("That's more content than one QR code can hold. Shorten it, or drop "
                             "the error correction level."));
}

// Finder modules are the 7x7 squares only. At size 21 they cover columns 0 to 6 and 14 to 20 along
// the top, so columns 7 and 13 fall outside, and no point off the matrix is a finder module. At
// size 25 the top-right square starts at 18, and at size 177 it starts at 170.
TEST(QRMatrix, FinderModulesAreTheThreeCornerSquares)
{
    struct Row {
        int size, column, row;
        bool finder;
    };
    // clang-format off
    const Row rows[] = {
        {21, 0, 0, true},   {21, 20, 0, true},  {21, 0, 20, true},  {21, 20, 20, false},
        {21, 6, 6, true},   {21, 7, 0, false},  {21, 0, 7, false},  {21, 14, 6, true},
        {21, 13, 0, false}, {21, 6, 14, true},  {21, 6, 13, false}, {21, 14, 14, false},
        {21, -1, 0, false}, {21, 0, -1, false}, {21, 21, 0, false}, {21, 0, 21, false},
        {25, 18, 0, true},  {25, 17, 0, false}, {25, 24, 24, false}, {177, 176, 6, true},
        {177, 0, 170, true}, {177, 170, 170, false},
    };
    // clang-format on
    for (const Row &row : rows) {
        SCOPED_TRACE(QStringLiteral("size %1 at (%2, %3)").arg(row.size).arg(row.column).arg(row.row).toStdString());
        QRMatrix matrix;
        matrix.size = row.size;
        // Every module is light, so the expected answers depend only on position and size, never
        // on module values.
        matrix.modules.assign(static_cast<std::size_t>(row.size) * row.size, false);
        EXPECT_EQ(matrix.isFinderModule(row.column, row.row), row.finder);
    }
}

} // namespace
} // namespace velmora
