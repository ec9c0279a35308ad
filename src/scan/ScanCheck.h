#pragma once

// Proof that a styled code scans: the pixels a user exports are read by two
// independent QR readers, zxing-cpp and ZBar, as they are, at the export size
// and in a "far away" view (area-averaged down to 3 pixels per module and
// blurred by a quarter module, as a phone sees a code across a room). Nothing
// is cleaned up first: no grey level is stretched, so a pale ink reads as
// pale as it prints. Pixels that are not opaque are laid on a page: white,
// and for a code with see-through pixels also black, and the worse of the
// two is reported. A reader passes when it returns exactly the encoded
// bytes. Pure functions; safe on any thread.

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

/// What a code with see-through pixels is laid on when it is read.
enum class ScanPage {
    white,
    black,
};

/// The grey levels a camera hands a reader: `image` laid on `page`, one luma
/// byte per pixel (Rec. 601 weights on the sRGB values, as the readers
/// weigh colour themselves). No level is stretched.
QImage grayOnPage(const QImage &image, ScanPage page);

/// True when some pixel of `image` is not fully opaque.
bool hasSeeThroughPixels(const QImage &image);

/// The bytes of the QR code the reader finds in `image` laid on `page`;
/// nothing when it finds none.
std::optional<QByteArray> readQRCode(ScanReader reader, const QImage &image, ScanPage page = ScanPage::white);

/// Modules per side of the far-away image, and how much it is blurred.
inline constexpr int farAwayPixelsPerModule = 3;
inline constexpr double farAwayBlurModules = 0.25; ///< Gaussian sigma, in modules

/// The far-away view of `gray` (a grayOnPage of a rendering whose side holds
/// `modules` module widths, quiet zone included): area-averaged down to 3
/// pixels per module (never up) and blurred by a quarter module. No level
/// is stretched. A null image for a null input or no modules.
QImage farAwayImage(const QImage &gray, int modules);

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
    /// The image has see-through pixels, so it was read on a white and on a
    /// black page; `readers` holds the page where fewer readings succeed.
    bool seeThrough = false;
    ScanPage page = ScanPage::white; ///< the page `readers` were read on
    /// Readers that read the code at both sizes.
    int readersPassing() const;
    bool allRead() const { return readersPassing() == int(readers.size()); }
    bool operator==(const ScanCheckResult &) const = default;
};

/// Reads `exportImage` (the rendering at its export size, as exported) and
/// its far-away view with every reader, expecting `expected`; `matrix` and
/// `style` give the module count. Nothing when the image is null, or when
/// `cancelled` becomes true along the way (checked between readings).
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

/// The verdict in plain words: "Scans well", or "May not scan: " with the
/// likeliest cause and its fix, e.g. "May not scan: contrast too low —
/// darken the ink". `matrix` and `style` are the ones checked.
QString scanVerdict(const ScanCheckResult &result, const QRMatrix &matrix, const QRStyle &style);

/// One line per reader, e.g. "zxing-cpp: reads at 1024 px and far away (195 px)"
/// or "ZBar: does not read far away (195 px)"; for a code read on two pages,
/// the page is named: "… on a dark page".
QString readerLine(const ReaderScan &scan, const ScanCheckResult &result);

} // namespace velmora
