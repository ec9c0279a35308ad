// Any bytes as a logo, decoded within the limits: bytes give an image or a
// reason, never both; a refusal for size or memory stands on what the header
// states; an image is never larger than the most a logo is drawn at; and the
// cached decoding agrees with a fresh one.

#include "FuzzSupport.h"

#include "render/LogoImage_p.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using velmora::LogoRefusal;
    velmora::fuzz::ensureApplication();
    const QByteArray bytes = velmora::fuzz::bytesOf(data, size);
    const velmora::LogoDecode decoded = velmora::decodeLogoBytes(bytes);
    VELMORA_FUZZ_CHECK(decoded.image.has_value() != decoded.refusal.has_value());
    if (decoded.image) {
        const QImage &image = *decoded.image;
        VELMORA_FUZZ_CHECK(image.width() >= 1 && image.width() <= velmora::maxLogoPixels);
        VELMORA_FUZZ_CHECK(image.height() >= 1 && image.height() <= velmora::maxLogoPixels);
        VELMORA_FUZZ_CHECK(image.format() == QImage::Format_ARGB32_Premultiplied);
    } else if (decoded.refusal->reason == LogoRefusal::Reason::tooManyPixels) {
        const QSize stated = decoded.refusal->size;
        VELMORA_FUZZ_CHECK(qint64(stated.width()) * stated.height() > velmora::maxLogoImagePixels);
    } else if (decoded.refusal->reason == LogoRefusal::Reason::tooMuchMemory) {
        const std::optional<qint64> held = velmora::jpegFrameBufferBytes(bytes);
        VELMORA_FUZZ_CHECK(held && *held > velmora::maxLogoDecoderBytes);
    } else if (decoded.refusal->reason == LogoRefusal::Reason::tooManyScans) {
        const std::optional<qint64> held = velmora::jpegFrameBufferBytes(bytes);
        VELMORA_FUZZ_CHECK(held && *held * velmora::jpegScanCount(bytes) > velmora::maxLogoScanWorkBytes);
    }
    VELMORA_FUZZ_CHECK(velmora::cachedLogoDecode(bytes).refusal == decoded.refusal);
    return 0;
}
