#pragma once

// Proof that a styled code scans: the rendering is read back by two
// independent QR readers, zxing-cpp and ZBar, at the size it is exported and
// at a "far away" size (3 pixels per module, blurred by a quarter module, as
// a phone sees a code across a room). A reader passes when it returns exactly
// the encoded bytes. Pure functions; safe on any thread.

#include "render/QRStyle.h"
#include "symbol/QRMatrix.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <array>
#include <atomic>
#include <optional>

namespace velmora {

enum class ScanReader {
    zxing,
    zbar,
};

inline constexpr std::array<ScanReader, 2> allScanReaders{ScanReader::zxing, ScanReader::zbar};

/// The reader's name as users know it: "zxing-cpp", "ZBar".
QString displayName(ScanReader reader);

/// The bytes of the QR code the reader finds in `image` (pixels that are not
/// opaque are laid over white first); nothing when it finds none.
std::optional<QByteArray> readQRCode(ScanReader reader, const QImage &image);

/// Modules per side of the far-away image, and how much it is blurred.
inline constexpr int farAwayPixelsPerModule = 3;
inline constexpr double farAwayBlurModules = 0.25; ///< Gaussian sigma, in modules

/// The far-away view of the styled symbol: rendered at 3 pixels per module
/// (quiet zone included), laid over white and blurred by a quarter module.
/// Nothing when the matrix cannot be rendered.
std::optional<QImage> farAwayImage(const QRMatrix &matrix, const QRStyle &style);

/// One reader's verdict at both sizes.
struct ReaderScan {
    ScanReader reader = ScanReader::zxing;
    bool readsAtExportSize = false;
    bool readsFarAway = false;
    bool reads() const { return readsAtExportSize && readsFarAway; }
    bool operator==(const ReaderScan &) const = default;
};

struct ScanCheckResult {
    int exportPixels = 0;  ///< side of the export-size image that was read
    int farAwayPixels = 0; ///< side of the far-away image
    std::array<ReaderScan, 2> readers{};
    /// Readers that read the code at both sizes.
    int readersPassing() const;
    bool allRead() const { return readersPassing() == int(readers.size()); }
    bool operator==(const ScanCheckResult &) const = default;
};

/// Reads `exportImage` (the rendering at its export size) and the far-away
/// rendering of matrix and style with every reader, expecting `expected`.
/// Nothing when the image is null or the far-away image cannot be made, or
/// when `cancelled` becomes true along the way (checked between readings).
std::optional<ScanCheckResult> scanCheck(const QImage &exportImage, const QRMatrix &matrix,
                                         const QRStyle &style, const QByteArray &expected,
                                         const std::atomic<bool> *cancelled = nullptr);

/// The same, rendering the export-size image itself at `exportPixels`.
std::optional<ScanCheckResult> scanCheck(const QRMatrix &matrix, const QRStyle &style,
                                         const QByteArray &expected, int exportPixels,
                                         const std::atomic<bool> *cancelled = nullptr);

/// Why no reader can run, in the loader's words: the module that holds
/// zxing-cpp and ZBar cannot be loaded (a broken installation). Empty when
/// they can; while it is not, every scan check above returns nothing.
QString scanReadersProblem();

/// One line per reader, e.g. "zxing-cpp: reads at 1024 px and far away (195 px)"
/// or "ZBar: does not read far away (195 px)".
QString readerLine(const ReaderScan &scan, const ScanCheckResult &result);

} // namespace velmora
