// The readers module: zxing-cpp and ZBar, reading a QR code from a grayscale
// image on white. Loaded by the scan check for its first reading.

#include "scan/ScanReaders.h"

#include "base/ModuleStamp.h"

// ZBar's C++ wrapper declares a class that ZXing's headers name as a macro,
// so ZBar comes first. ZX_USE_UTF8 asks ZXing for its UTF-8 interface.
#include <zbar.h>
#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

std::optional<QByteArray> readWithZXing(const QImage &gray)
{
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return std::nullopt;
    const ZXing::ByteArray &bytes = result.bytes();
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

std::optional<QByteArray> readWithZbar(const QImage &gray)
{
    // A scanner of its own per reading: ZBar's scanner keeps what it saw in
    // earlier images, which would make a verdict depend on the order.
    const std::unique_ptr<zbar::zbar_image_scanner_t, decltype(&zbar::zbar_image_scanner_destroy)>
        scanner(zbar::zbar_image_scanner_create(), &zbar::zbar_image_scanner_destroy);
    const std::unique_ptr<zbar::zbar_image_t, decltype(&zbar::zbar_image_destroy)> image(
        zbar::zbar_image_create(), &zbar::zbar_image_destroy);
    if (!scanner || !image)
        return std::nullopt;
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    // The payload as it is, with no guess at a character set.
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_BINARY, 1);

    // ZBar wants the rows packed without padding; most widths already are.
    const std::size_t packedSize = std::size_t(gray.width()) * gray.height();
    std::vector<unsigned char> packed;
    const unsigned char *pixels = gray.constBits();
    if (gray.bytesPerLine() != gray.width()) {
        packed.resize(packedSize);
        for (int y = 0; y < gray.height(); ++y)
            std::copy_n(gray.constScanLine(y), gray.width(), packed.data() + std::size_t(y) * gray.width());
        pixels = packed.data();
    }
    zbar::zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(image.get(), unsigned(gray.width()), unsigned(gray.height()));
    zbar::zbar_image_set_data(image.get(), pixels, packedSize, nullptr);
    if (zbar::zbar_scan_image(scanner.get(), image.get()) <= 0)
        return std::nullopt;
    for (const zbar::zbar_symbol_t *symbol = zbar::zbar_image_first_symbol(image.get()); symbol;
         symbol = zbar::zbar_symbol_next(symbol)) {
        if (zbar::zbar_symbol_get_type(symbol) != zbar::ZBAR_QRCODE)
            continue;
        return QByteArray(zbar::zbar_symbol_get_data(symbol),
                          qsizetype(zbar::zbar_symbol_get_data_length(symbol)));
    }
    return std::nullopt;
}

} // namespace

extern "C" Q_DECL_EXPORT bool velmoraReadQRCode(velmora::ScanReader reader, const QImage &gray, QByteArray *bytes)
{
    const std::optional<QByteArray> read =
        reader == velmora::ScanReader::zxing ? readWithZXing(gray) : readWithZbar(gray);
    if (read)
        *bytes = *read;
    return read.has_value();
}

VELMORA_MODULE_STAMP(velmora::ReadQRCodeEntry, velmoraReadQRCode)
