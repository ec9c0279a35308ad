// Decoding a logo within its limits: images whose header promises a memory
// or time bomb are refused from the header, before a pixel is decoded; large
// photos are decoded once, scaled, and kept for every later drawing.

#include "scan/LogoCheck.h"
#include "render/LogoImage_p.h"
#include "render/SymbolPainter_p.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>

#include <gtest/gtest.h>

#include <zlib.h>

namespace velmora {
namespace {

QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(VELMORA_FIXTURES_DIR "/logos/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

QByteArray jpegOf(const QImage &image, bool progressive)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

QImage colourSquare()
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    return image;
}

/// The JPEG with its frame header stating `size`, as a hostile file does:
/// the few bytes of scan data then cover only a corner, and the decoder
/// fills the rest. With `fullColour`, every component is stored at full
/// resolution (no chroma subsampling), the most a frame can hold.
QByteArray withFrame(QByteArray jpeg, QSize size, bool fullColour = false)
{
    qsizetype at = 2; // past the start-of-image marker
    while (at + 4 <= jpeg.size()) {
        const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
        const int length = qFromBigEndian<quint16>(jpeg.constData() + at + 2);
        if (marker == 0xC0 || marker == 0xC2) {
            qToBigEndian<quint16>(quint16(size.height()), jpeg.data() + at + 5);
            qToBigEndian<quint16>(quint16(size.width()), jpeg.data() + at + 7);
            const int components = jpeg[at + 9];
            for (int c = 0; fullColour && c < components; ++c)
                jpeg[at + 11 + 3 * c] = char(0x11);
            return jpeg;
        }
        at += 2 + length;
    }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

/// The JPEG with `copies` more copies of its last scan: a file of a few
/// kilobytes that makes the decoder walk its frame as often.
QByteArray withExtraScans(QByteArray jpeg, int copies)
{
    const qsizetype last = jpeg.lastIndexOf("\xff\xda");
    const QByteArray scan = jpeg.mid(last, jpeg.size() - 2 - last);
    return jpeg.insert(jpeg.size() - 2, scan.repeated(copies));
}

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    const QByteArray body = QByteArray(type, 4) + data;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))),
                          crc.data());
    return chunk + body + crc;
}

/// A PNG whose header states `size` (one bit per pixel, grey) and whose
/// data holds its first row only: what 65535 x 65535 costs shows in the
/// header alone.
QByteArray pngHeaderOf(QSize size)
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(size.width()), header.data());
    qToBigEndian<quint32>(quint32(size.height()), header.data() + 4);
    header[8] = 1; // bit depth
    const QByteArray row(1 + (size.width() + 7) / 8, '\0');
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header)
           + pngChunk("IDAT", qCompress(row).mid(4)) + pngChunk("IEND", {});
}

/// A complete, valid one-bit PNG of `size`.
QByteArray monoPng(QSize size)
{
    QImage image(size, QImage::Format_Mono);
    image.fill(0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return bytes;
}

TEST(LogoImage, BombsAreRefusedFromTheirHeaderBeforeDecoding)
{
    // Before these limits, the 280-byte file cost 1.8 GB to check and 3.5 GB
    // per export, the 522-byte one 6.3 and 12.7 GB, the 65535-square PNG a
    // minute of inflating per drawing. A refusal for its size or memory can
    // only come from the header: decoding a cut-off file would end as "not
    // an image", and a whole one would succeed.
    using Reason = LogoRefusal::Reason;
    struct Row {
        const char *name;
        QByteArray bytes;
        LogoRefusal refusal;
    };
    const Row rows[] = {
        {"progressive JPEG of 30000 x 30000, 280 bytes", fixture("progressive-30000-grey.jpg"), {Reason::tooManyPixels, QSize(30000, 30000)}},
        {"progressive JPEG of 46000 x 46000, 522 bytes", fixture("progressive-46000-rgb.jpg"), {Reason::tooManyPixels, QSize(46000, 46000)}},
        {"PNG header of 65535 x 65535", pngHeaderOf(QSize(65535, 65535)), {Reason::tooManyPixels, QSize(65535, 65535)}},
        {"whole PNG of 9000 x 9000, just over the pixels", monoPng(QSize(9000, 9000)), {Reason::tooManyPixels, QSize(9000, 9000)}},
        {"progressive full-colour JPEG of 7000 x 7000, 294 MB of coefficients",
         withFrame(jpegOf(colourSquare(), true), QSize(7000, 7000), true),
         {Reason::tooMuchMemory, QSize(7000, 7000)}},
        // 48 MB of coefficients walked by 210 scans: 10 GB of work.
        {"progressive JPEG of 4000 x 4000 in 210 scans",
         withExtraScans(withFrame(jpegOf(colourSquare(), true), QSize(4000, 4000)), 200),
         {Reason::tooManyScans, QSize(4000, 4000), 210}},
        {"no image", QByteArrayLiteral("just words"), {Reason::notAnImage, QSize()}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(decodeLogoBytes(row.bytes).refusal, row.refusal);
        EXPECT_EQ(logoRefusal(row.bytes), row.refusal);
        QRStyle style;
        style.logoData = row.bytes;
        EXPECT_FALSE(decodeLogo(style)) << "drawn without the logo";
        EXPECT_TRUE(logoUnreadable(style)) << "and the reason is said";
    }
    // Every reader is held to the memory budget from the first decoding on.
    EXPECT_GT(QImageReader::allocationLimit(), 0);
    EXPECT_LE(QImageReader::allocationLimit(), maxLogoDecoderBytes / (1024 * 1024));

    QRStyle bomb;
    bomb.logoData = fixture("progressive-46000-rgb.jpg");
    EXPECT_EQ(logoUnreadable(bomb)->message,
              QStringLiteral("The logo is 46,000 × 46,000 pixels, more than the 67 megapixels a logo may "
                             "have, so the code is drawn without it."));
    bomb.logoData = withFrame(jpegOf(colourSquare(), true), QSize(7000, 7000), true);
    EXPECT_EQ(logoUnreadable(bomb)->message,
              QStringLiteral("Reading the logo (a progressive JPEG of 7,000 × 7,000 pixels) would take "
                             "more than 256 MB of memory, so the code is drawn without it."));
}

TEST(LogoImage, TheJpegFrameBufferIsCountedAsLibjpegAllocatesIt)
{
    struct Row {
        const char *name;
        QByteArray bytes;
        qint64 held;
    };
    const Row rows[] = {
        // 3750 x 3750 blocks of 128 bytes: the 1.8 GB the bomb cost.
        {"progressive grey 30000 x 30000", fixture("progressive-30000-grey.jpg"), qint64(3750) * 3750 * 128},
        // Luma 5750 x 5750 blocks, each chroma 2875 x 2875: the 6.3 GB.
        {"progressive 4:2:0 46000 x 46000", fixture("progressive-46000-rgb.jpg"),
         (qint64(5750) * 5750 + 2 * qint64(2875) * 2875) * 128},
        {"baseline: decoded row by row", withFrame(jpegOf(colourSquare(), false), QSize(8000, 6000)), 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(jpegFrameBufferBytes(row.bytes), row.held);
    }
    EXPECT_FALSE(jpegFrameBufferBytes(QByteArrayLiteral("\xff\xd8\xff not really")));
}

TEST(LogoImage, LargePhotosAreDecodedOnceAtABoundedSize)
{
    struct Row {
        const char *name;
        QByteArray bytes;
        QSize decoded;
    };
    const Row rows[] = {
        // A 48-megapixel photo: QImage::fromData refused it at full size.
        {"baseline JPEG of 8000 x 6000", withFrame(jpegOf(colourSquare(), false), QSize(8000, 6000)),
         QSize(2048, 1536)},
        // 18 MB of coefficients: well within the budget.
        {"progressive JPEG of 3000 x 2000", withFrame(jpegOf(colourSquare(), true), QSize(3000, 2000)),
         QSize(2048, 1365)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(logoRefusal(row.bytes));
        QRStyle style;
        style.logoData = row.bytes;
        const std::optional<QImage> first = decodeLogo(style);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->size(), row.decoded);
        // Equal bytes from another copy (another record carrying the same
        // logo) get the very image decoded first: no decoding per drawing.
        style.logoData = QByteArray(row.bytes.constData(), row.bytes.size());
        const std::optional<QImage> again = decodeLogo(style);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->cacheKey(), first->cacheKey());
    }
}

} // namespace
} // namespace velmora
