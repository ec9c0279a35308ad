#pragma once

// Independent QR readers for tests: a rendering is only right when a real
// decoder reads back exactly the bytes that were encoded. Compare the result
// with text.toUtf8() of the encoded text.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace velmora::test {

/// What zxing-cpp read from one QR code.
struct ZXingScan {
    QByteArray bytes;        ///< the payload bytes, no character-set conversion
    QString errorCorrection; ///< the symbol's level letter: "L", "M", "Q" or "H"
    bool operator==(const ZXingScan &) const = default;
};

/// The one QR code zxing-cpp finds in `image` (any format; pixels that are
/// not opaque are laid over white first, as on a white page), read in-process
/// with QR only and "try harder". Nothing when no QR code decodes.
/// Draw at 3 or more pixels per module: zxing-cpp 1.4 misses some version 40
/// symbols at 2 pixels per module that it reads at 1 or 3.
std::optional<ZXingScan> scanWithZXing(const QImage &image);

/// The payload bytes of scanWithZXing; nothing when no QR code decodes.
std::optional<QByteArray> decodeWithZXing(const QImage &image);

/// The bytes libzbar reads in-process from `image` (pixels that are not
/// opaque laid over white first), QR only, in binary mode; a scanner of its
/// own per call, so nothing carries over from earlier images. Nothing when no
/// QR code decodes. The same reader as decodeWithZbar without a process per
/// image; keep a few zbarimg runs as the outside check.
std::optional<QByteArray> decodeWithZbar(const QImage &image);

/// The bytes zbarimg reads from the image file at `path` (PNG or any format
/// zbarimg opens), QR only, in binary mode so that no character-set
/// conversion touches them and no newline is added. Nothing when zbarimg is
/// missing, fails, times out or finds no code.
std::optional<QByteArray> decodeWithZbar(const QString &path);

} // namespace velmora::test
