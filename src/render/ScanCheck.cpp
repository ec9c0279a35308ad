/*
 * Checks whether a styled symbol reads back by running the reader module's entry point on
 * grayscale renderings. Every image passes through grayOnWhite, which lays it over white, converts
 * it to one byte per pixel and stretches its tones to the full range. farAwayImage renders at 3
 * pixels per module, then blurs and stretches again. scanCheck reads the export-size image and the
 * far-away image with each reader in allScanReaders, and records per reader whether each reading
 * returned exactly the expected bytes. The reader module is loaded once, on the first call that
 * needs it.
 */
#include "render/ScanCheck.h"

#include "base/Modules.h"
#include "render/RasterRenderer.h"
#include "render/ScanReaders.h"
#include "symbol/MatrixReadBack.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace velmora {

namespace {

// This file's messages, in the "ScanCheck" translation context.
struct ScanCheckText {
    Q_DECLARE_TR_FUNCTIONS(ScanCheck)
};

} // namespace

namespace {

// What a camera hands a reader: one luminance byte per pixel, on white,
// exposed so that the darkest ink is black and the lightest paper white.
// Without that, zxing-cpp's local-average binarizer reads wide areas of a
// mid-tone ink (violet, orange on cream) as paper at some sizes, a miss no
// camera with automatic exposure would see.
QImage grayOnWhite(const QImage &image)
{
    const QImage opaque = image.hasAlphaChannel() ? onWhite(image) : image;
    QImage gray = opaque.convertToFormat(QImage::Format_Grayscale8);
    int darkest = 255;
    int lightest = 0;
    for (int y = 0; y < gray.height(); ++y) {
        const uchar *line = gray.constScanLine(y);
        const auto [lo, hi] = std::minmax_element(line, line + gray.width());
        darkest = std::min<int>(darkest, *lo);
        lightest = std::max<int>(lightest, *hi);
    }
    // Nothing is stretched when every pixel has the same value, which would divide by zero, or
    // when black and white are both already present. An empty image also lands here, with darkest
    // 255 and lightest 0.
    if (lightest <= darkest || (darkest == 0 && lightest == 255))
        return gray;
    std::array<uchar, 256> exposed{};
    for (int v = 0; v < 256; ++v)
        exposed[v] = uchar(std::clamp((v - darkest) * 255 / (lightest - darkest), 0, 255));
    for (int y = 0; y < gray.height(); ++y) {
        uchar *line = gray.scanLine(y);
        for (int x = 0; x < gray.width(); ++x)
            line[x] = exposed[line[x]];
    }
    return gray;
}

struct LoadedReaders {
    ReadQRCodeEntry entry = nullptr;
    QString problem; ///< why the entry is null
};

/// The readers' entry point, from the module that holds zxing-cpp and ZBar:
/// loaded for the first reading, so that a start that reads nothing (the
/// window's, velmora-cli's export without --verify) never maps the decoders
/// and the camera and image libraries below ZBar.
const LoadedReaders &loadedReaders()
{
    // The function-local static is initialised once and thread-safely, so the load and its warning
    // happen on the first call only, and a failed load is not retried.
    static const LoadedReaders loaded = [] {
        LoadedReaders readers;
        readers.entry = reinterpret_cast<ReadQRCodeEntry>(
            moduleSymbol(QStringLiteral("velmora-readers.so"), "velmoraReadQRCode", &readers.problem));
        if (!readers.entry)
            qWarning("The QR readers cannot be loaded, so no scan check can run: %s", qPrintable(readers.problem));
        return readers;
    }();
    return loaded;
}

ReadQRCodeEntry readers()
{
    return loadedReaders().entry;
}

std::optional<QByteArray> readGray(ScanReader reader, const QImage &gray)
{
    if (gray.isNull() || gray.width() < 1 || gray.height() < 1)
        return std::nullopt;
    QByteArray bytes;
    // The result is nothing unless the entry exists and reports success; the bytes are used only
    // in that case.
    if (const ReadQRCodeEntry read = readers(); read && read(reader, gray, &bytes))
        return bytes;
    return std::nullopt;
}

// A separable Gaussian blur of a grayscale image, edges clamped.
QImage gaussianBlur(const QImage &gray, double sigma)
{
    if (!(sigma > 0))
        return gray;
    // The kernel reaches three sigmas, and at least one pixel on each side. The far-away sigma of
    // 0.75 px gives radius 3, that is seven taps, normalised to sum to 1.
    const int radius = std::max(1, int(std::ceil(3 * sigma)));
    std::vector<double> kernel(2 * radius + 1);
    double sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[i + radius] = std::exp(-(i * i) / (2 * sigma * sigma));
    for (double &k : kernel)
        k /= sum;

    const int w = gray.width();
    const int h = gray.height();
    // The horizontal pass keeps doubles, so rounding happens once, after the vertical pass.
    std::vector<double> rows(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const uchar *line = gray.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            double value = 0;
            for (int i = -radius; i <= radius; ++i)
                value += kernel[i + radius] * line[std::clamp(x + i, 0, w - 1)];
            rows[std::size_t(y) * w + x] = value;
        }
    }
    QImage blurred(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y) {
        uchar *line = blurred.scanLine(y);
        for (int x = 0; x < w; ++x) {
            double value = 0;
            for (int i = -radius; i <= radius; ++i)
                value += kernel[i + radius] * rows[std::size_t(std::clamp(y + i, 0, h - 1)) * w + x];
            line[x] = uchar(std::clamp(std::lround(value), 0L, 255L));
        }
    }
    return blurred;
}

bool isCancelled(const std::atomic<bool> *cancelled)
{
    // A null flag means the check cannot be cancelled; relaxed ordering is enough because only the
    // flag itself is read.
    return cancelled && cancelled->load(std::memory_order_relaxed);
}

} // namespace

QString displayName(ScanReader reader)
{
    return reader == ScanReader::zxing ? QStringLiteral("zxing-cpp") : QStringLiteral("ZBar");
}

std::optional<QByteArray> readQRCode(ScanReader reader, const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    return readGray(reader, grayOnWhite(image));
}

std::optional<QImage> farAwayImage(const QRMatrix &matrix, const QRStyle &style)
{
    // The side is counted in modules, with a negative quiet zone counting as none: a 25-module
    // symbol with quiet zone 4 spans 33 modules, so 99 pixels.
    const double modules = matrix.size + 2.0 * std::max(style.quietZone, 0);
    const double pixels = farAwayPixelsPerModule * modules;
    if (!(pixels >= 1) || pixels > maxRenderPixels)
        return std::nullopt;
    const std::optional<QImage> image = renderImage(matrix, style, int(pixels));
    if (!image)
        return std::nullopt;
    // gaussianBlur reads one byte per pixel, so the rendering is made gray first. The blurred
    // result is stretched again because scanCheck hands it to the readers without further
    // processing.
    return grayOnWhite(gaussianBlur(grayOnWhite(*image), farAwayBlurModules * farAwayPixelsPerModule));
}

int ScanCheckResult::readersPassing() const
{
    return int(std::count_if(readers.begin(), readers.end(), [](const ReaderScan &scan) { return scan.reads(); }));
}

std::optional<ScanCheckResult> scanCheck(const QImage &exportImage, const QRMatrix &matrix,
                                         const QRStyle &style, const QByteArray &expected,
                                         const std::atomic<bool> *cancelled)
{
    // Without the readers there is no verdict, rather than a false "does not read".
    if (exportImage.isNull() || isCancelled(cancelled) || !readers())
        return std::nullopt;
    const std::optional<QImage> far = farAwayImage(matrix, style);
    if (!far)
        return std::nullopt;
    // Both images are prepared once and shared by every reader.
    const QImage near = grayOnWhite(exportImage);
    const QImage &farGray = *far; // already exposed

    ScanCheckResult result;
    result.exportPixels = exportImage.width();
    result.farAwayPixels = far->width();
    // readers[i] holds the verdict for allScanReaders[i]. Cancellation is checked before each of
    // the four readings, so a cancelled check stops within one reading.
    for (std::size_t i = 0; i < allScanReaders.size(); ++i) {
        ReaderScan &scan = result.readers[i];
        scan.reader = allScanReaders[i];
        if (isCancelled(cancelled))
            return std::nullopt;
        // A reading that finds nothing compares unequal to expected, just as different bytes do.
        scan.readsAtExportSize = readGray(scan.reader, near) == expected;
        if (isCancelled(cancelled))
            return std::nullopt;
        scan.readsFarAway = readGray(scan.reader, farGray) == expected;
    }
    return result;
}

std::optional<ScanCheckResult> scanCheck(const QRMatrix &matrix, const QRStyle &style,
                                         const QByteArray &expected, int exportPixels,
                                         const std::atomic<bool> *cancelled)
{
    if (isCancelled(cancelled))
        return std::nullopt;
    // When renderImage gives nothing, for a side above maxRenderPixels or a matrix that is not
    // square, the check gives nothing too.
    const std::optional<QImage> image = renderImage(matrix, style, exportPixels);
    if (!image)
        return std::nullopt;
    return scanCheck(*image, matrix, style, expected, cancelled);
}

QString scanReadersProblem()
{
    // readers() triggers the load, so problem is filled in before it is read.
    return readers() ? QString() : loadedReaders().problem;
}

QString readerLine(const ReaderScan &scan, const ScanCheckResult &result)
{
    QString verdict;
    // The two flags give four verdicts; both sizes are quoted only when both pass or both fail.
    if (scan.reads())
        verdict = ScanCheckText::tr("reads at %1 px and far away (%2 px)").arg(result.exportPixels).arg(result.farAwayPixels);
    else if (scan.readsAtExportSize)
        verdict = ScanCheckText::tr("does not read far away (%1 px)").arg(result.farAwayPixels);
    else if (scan.readsFarAway)
        verdict = ScanCheckText::tr("does not read at %1 px").arg(result.exportPixels);
    else
        verdict = ScanCheckText::tr("does not read at %1 px nor far away (%2 px)").arg(result.exportPixels).arg(result.farAwayPixels);
    return displayName(scan.reader) + QStringLiteral(": ") + verdict;
}

} // namespace velmora
