#include "support/ScanDecode.h"

#include "symbol/MatrixReadBack.h"

#include <QProcess>

#include <zbar.h>

#include <string>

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

std::optional<QByteArray> decodeWithZbar(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    const QImage opaque = image.hasAlphaChannel() ? onWhite(image) : image;
    const QImage gray = opaque.convertToFormat(QImage::Format_Grayscale8);
    // ZBar takes rows without padding.
    std::string pixels;
    pixels.reserve(std::size_t(gray.width()) * std::size_t(gray.height()));
    for (int y = 0; y < gray.height(); ++y)
        pixels.append(reinterpret_cast<const char *>(gray.constScanLine(y)), std::size_t(gray.width()));

    zbar::ImageScanner scanner;
    scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_BINARY, 1);
    zbar::Image frame(unsigned(gray.width()), unsigned(gray.height()), "Y800", pixels.data(),
                      pixels.size());
    if (scanner.scan(frame) <= 0)
        return std::nullopt;
    for (auto symbol = frame.symbol_begin(); symbol != frame.symbol_end(); ++symbol) {
        if (symbol->get_type() == zbar::ZBAR_QRCODE) {
            const std::string data = symbol->get_data();
            return QByteArray(data.data(), qsizetype(data.size()));
        }
    }
    return std::nullopt;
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
