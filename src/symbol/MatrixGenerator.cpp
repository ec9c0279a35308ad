#include "symbol/MatrixGenerator.h"

#include <QCoreApplication>
#include <QByteArray>

#include <qrencode.h>

#include <memory>

namespace velmora {

namespace {

using QRcodePtr = std::unique_ptr<QRcode, decltype(&QRcode_free)>;

QRecLevel encoderLevel(Correction correction)
{
    switch (correction) {
    case Correction::low:
        return QR_ECLEVEL_L;
    case Correction::medium:
        return QR_ECLEVEL_M;
    case Correction::quartile:
        return QR_ECLEVEL_Q;
    case Correction::high:
        return QR_ECLEVEL_H;
    }
    return QR_ECLEVEL_M; // not reached: every level is handled above
}

QRcodePtr encode(const QByteArray &bytes, QRecLevel level)
{
    // Version 0 lets the encoder pick the smallest version that fits.
    constexpr int smallestVersion = 0;
    if (!bytes.contains('\0')) {
        // Mixed-mode segmentation (numeric and alphanumeric runs inside 8-bit
        // data) makes digit-heavy texts smaller; case-sensitive so that
        // lower-case letters are kept as they are.
        QRcodePtr code(QRcode_encodeString(bytes.constData(), smallestVersion, level,
                                           QR_MODE_8, 1),
                       &QRcode_free);
        if (code)
            return code;
    }
    // The string entry stops at the first NUL byte, so texts holding one go
    // through the byte entry. It is also the fallback when segmentation did
    // not fit: plain 8-bit data is the capacity the level promises.
    return QRcodePtr(QRcode_encodeData(static_cast<int>(bytes.size()),
                                       reinterpret_cast<const unsigned char *>(bytes.constData()),
                                       smallestVersion, level),
                     &QRcode_free);
}

} // namespace

std::optional<QRMatrix> generateMatrix(const QString &text, Correction correction)
{
    if (text.isEmpty())
        return std::nullopt;
    // A lone surrogate would become U+FFFD: a lossy conversion, not the text.
    if (!text.isValidUtf16())
        return std::nullopt;
    const QByteArray bytes = text.toUtf8();

    const QRcodePtr code = encode(bytes, encoderLevel(correction));
    if (!code || code->width < 21 || !code->data)
        return std::nullopt;

    QRMatrix matrix;
    matrix.size = code->width;
    const std::size_t count = static_cast<std::size_t>(code->width) * code->width;
    matrix.modules.resize(count);
    // Bit 0 of each encoder byte is the module colour; the other bits say
    // which function pattern the module belongs to.
    for (std::size_t i = 0; i < count; ++i)
        matrix.modules[i] = (code->data[i] & 1) != 0;
    return matrix;
}

QString capacityProblemMessage()
{
    return QCoreApplication::translate(
        "MatrixGenerator",
        "That's more content than one QR code can hold. Shorten it, or drop the error "
        "correction level.");
}

} // namespace velmora
