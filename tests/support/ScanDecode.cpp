#include "support/ScanDecode.h"

#include "symbol/MatrixReadBack.h"

#include <QProcess>

// zxing-cpp 1.4 returns std::wstring from ecLevel() unless asked for UTF-8.
#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

namespace velmora::test {

std::optional<ZXingScan> scanWithZXing(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    const QImage opaque = image.hasAlphaChannel() ? onWhite(image) : image;
    const QImage gray = opaque.convertToFormat(QImage::Format_Grayscale8);

    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(),
                                ZXing::ImageFormat::Lum, static_cast<int>(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return std::nullopt;
    const ZXing::ByteArray &bytes = result.bytes();
    return ZXingScan{QByteArray(reinterpret_cast<const char *>(bytes.data()),
                                static_cast<qsizetype>(bytes.size())),
                     QString::fromStdString(result.ecLevel())};
}

std::optional<QByteArray> decodeWithZXing(const QImage &image)
{
    std::optional<ZXingScan> scan = scanWithZXing(image);
    if (!scan)
        return std::nullopt;
    return std::move(scan->bytes);
}

std::optional<QByteArray> decodeWithZbar(const QString &path)
{
    QProcess zbar;
    // -Sbinary hands the payload over untouched (no guessing of a character
    // set); --nodbus keeps it from looking for a session bus.
    zbar.start(QStringLiteral("zbarimg"),
               {QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("--nodbus"),
                QStringLiteral("-Sdisable"), QStringLiteral("-Sqrcode.enable"),
                QStringLiteral("-Sbinary"), path});
    if (!zbar.waitForStarted(10'000))
        return std::nullopt;
    if (!zbar.waitForFinished(60'000)) {
        zbar.kill();
        zbar.waitForFinished();
        return std::nullopt;
    }
    if (zbar.exitStatus() != QProcess::NormalExit || zbar.exitCode() != 0)
        return std::nullopt;
    // In binary mode zbarimg (0.23.92) writes the payload as it is, without
    // the newline it ends text output with, so nothing is stripped here: a
    // payload's own trailing newline must survive.
    return zbar.readAllStandardOutput();
}

} // namespace velmora::test
