/*
 * Judges whether an exported symbol scans. The export is flattened onto a white page, and also
 * onto a black page when it has see-through pixels. Each reader then reads it at export size and
 * in a simulated far view, and the worse of the two pages is kept. The readers come from a module
 * loaded once, on first use; without it no verdict is given. The far view area-averages the gray
 * image down to a fixed number of pixels per module and blurs it by a fraction of a module.
 * scanVerdict and readerLine turn a result into text.
 */
#include "scan/ScanCheck.h"

#include "base/Modules.h"
#include "render/RasterRenderer.h"
#include "scan/ScanReaders.h"
#include "scan/StyleChecks.h"
#include "symbol/MatrixReadBack.h"

#include <QCoreApplication>
#include <QLocale>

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

// The outcome of the single attempt to load the readers: an entry point, or null together with the
// reason.
struct LoadedReaders {
    ReadQRCodeEntry::Function entry = nullptr;
    QString problem; ///< why the entry is null
};

/// The readers' entry point, from the module that holds zxing-cpp and ZBar:
/// loaded for the first reading, so that a start that reads nothing (the
/// window's, velmora-cli's export without --verify) never maps the decoders
/// and the camera and image libraries below ZBar.
const LoadedReaders &loadedReaders()
{
    // A function-local static is initialised once, on the first call, and the language makes that
    // initialisation thread-safe, so the module is loaded and the warning printed at most once per
    // process.
    static const LoadedReaders loaded = [] {
        LoadedReaders readers;
        readers.entry = moduleEntry<ReadQRCodeEntry>(QStringLiteral("velmora-readers.so"), &readers.problem);
        if (!readers.entry)
            qWarning("The QR readers cannot be loaded, so no scan check can run: %s", qPrintable(readers.problem));
        return readers;
    }();
    return loaded;
}

ReadQRCodeEntry::Function readers()
{
    return loadedReaders().entry;
}

std::optional<QByteArray> readGray(ScanReader reader, const QImage &gray)
{
    // An empty image reaches no reader. A missing entry or a failed read also gives nothing, and
    // nothing never compares equal to the expected bytes.
    if (gray.isNull() || gray.width() < 1 || gray.height() < 1)
        return std::nullopt;
    QByteArray bytes;
    if (const ReadQRCodeEntry::Function read = readers(); read && read(reader, gray, &bytes))
        return bytes;
    return std::nullopt;
}

// A separable Gaussian blur of a grayscale image, edges clamped.
QImage gaussianBlur(const QImage &gray, double sigma)
{
    // A sigma of zero or less returns the input unchanged; the negated comparison also catches
    // NaN.
    if (!(sigma > 0))
        return gray;
    // The kernel reaches three sigma each way and is at least one pixel wide: sigma 0.4 gives
    // ceil(1.2) = 2, so a 5-tap kernel.
    const int radius = std::max(1, int(std::ceil(3 * sigma)));
    std::vector<double> kernel(2 * radius + 1);
    double sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[i + radius] = std::exp(-(i * i) / (2 * sigma * sigma));
    // Normalising the weights to sum 1 keeps the image's average brightness.
    for (double &k : kernel)
        k /= sum;

    const int w = gray.width();
    const int h = gray.height();
    // The first pass blurs along rows into doubles so the column pass works at full precision;
    // positions past an edge repeat the edge pixel.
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
    return cancelled && cancelled->load(std::memory_order_relaxed);
}

// The source span of each output pixel when `from` pixels are averaged
// down to `to`: the source pixels it overlaps, each weighted by its overlap.
struct AreaTap {
    int first = 0;
    std::vector<float> weights;
};

// Worked example: from 10 to 4 gives a step of 2.5. Output 1 spans 2.5 to 5.0, so first is 2 and
// the weights are 0.2, 0.4 and 0.4 (overlaps 0.5, 1 and 1, each divided by 2.5), summing to 1.
std::vector<AreaTap> areaTaps(int from, int to)
{
    // A target of zero or less yields no taps, and the loop below then never divides by it.
    std::vector<AreaTap> taps(std::size_t(std::max(to, 0)));
    const double step = double(from) / to;
    for (int i = 0; i < to; ++i) {
        const double start = i * step;
        // Capping the end at from stops rounding in (i + 1) * step from reaching a pixel past the
        // source.
        const double end = std::min(double(from), (i + 1) * step);
        AreaTap &tap = taps[std::size_t(i)];
        tap.first = int(std::floor(start));
        for (int x = tap.first; x < from && x < end; ++x) {
            const double overlap = std::min(end, x + 1.0) - std::max(start, double(x));
            tap.weights.push_back(float(overlap / step));
        }
    }
    return taps;
}

// Each output pixel the mean of the source area it covers, as a camera
// sensor's pixel collects the light of the patch it sees.
QImage areaAverage(const QImage &gray, int side)
{
    const int w = gray.width();
    const int h = gray.height();
    const std::vector<AreaTap> across = areaTaps(w, side);
    const std::vector<AreaTap> down = areaTaps(h, side);
    // Separable in two passes: each row is first averaged across into side columns as floats, then
    // those rows are averaged down into side output rows.
    std::vector<float> rows(std::size_t(h) * side);
    for (int y = 0; y < h; ++y) {
        const uchar *line = gray.constScanLine(y);
        float *out = rows.data() + std::size_t(y) * side;
        for (int x = 0; x < side; ++x) {
            const AreaTap &tap = across[std::size_t(x)];
            float sum = 0;
            for (std::size_t k = 0; k < tap.weights.size(); ++k)
                sum += tap.weights[k] * line[tap.first + int(k)];
            out[x] = sum;
        }
    }
    QImage small(side, side, QImage::Format_Grayscale8);
    std::vector<float> sums(static_cast<std::size_t>(side));
    for (int y = 0; y < side; ++y) {
        const AreaTap &tap = down[std::size_t(y)];
        std::fill(sums.begin(), sums.end(), 0.0f);
        for (std::size_t k = 0; k < tap.weights.size(); ++k) {
            const float *row = rows.data() + std::size_t(tap.first + int(k)) * side;
            for (int x = 0; x < side; ++x)
                sums[std::size_t(x)] += tap.weights[k] * row[x];
        }
        uchar *line = small.scanLine(y);
        for (int x = 0; x < side; ++x)
            line[x] = uchar(std::clamp(std::lround(sums[std::size_t(x)]), 0L, 255L));
    }
    return small;
}

int moduleWidths(const QRMatrix &matrix, const QRStyle &style)
{
    // The full width in modules, counting the quiet zone on both sides; a negative quiet zone
    // counts as none. A 25-module matrix with a quiet zone of 4 gives 33.
    return matrix.size + 2 * std::max(style.quietZone, 0);
}

// Every reader at both sizes on one page.
std::optional<ScanCheckResult> readOnPage(const QImage &exportImage, int modules, ScanPage page,
                                          const QByteArray &expected, const std::atomic<bool> *cancelled)
{
    const QImage near = grayOnPage(exportImage, page);
    // The far image is derived from the page-flattened one, so both sizes see the same page
    // colour.
    const QImage far = farAwayImage(near, modules);
    if (far.isNull())
        return std::nullopt;
    ScanCheckResult result;
    result.exportPixels = exportImage.width();
    result.farAwayPixels = far.width();
    result.page = page;
    for (std::size_t i = 0; i < allScanReaders.size(); ++i) {
        ReaderScan &scan = result.readers[i];
        scan.reader = allScanReaders[i];
        // Cancellation is checked before every read, the slow step, and it discards the whole
        // result rather than returning part of it.
        if (isCancelled(cancelled))
            return std::nullopt;
        scan.readsAtExportSize = readGray(scan.reader, near) == expected;
        if (isCancelled(cancelled))
            return std::nullopt;
        scan.readsFarAway = readGray(scan.reader, far) == expected;
    }
    return result;
}

int readingsPassing(const ScanCheckResult &result)
{
    // Counts single readings, two per reader, so a page where one reader fails only far away ranks
    // above one where it fails at both sizes.
    int count = 0;
    for (const ReaderScan &scan : result.readers)
        count += int(scan.readsAtExportSize) + int(scan.readsFarAway);
    return count;
}

} // namespace

QString displayName(ScanReader reader)
{
    return reader == ScanReader::zxing ? QStringLiteral("zxing-cpp") : QStringLiteral("ZBar");
}

QImage grayOnPage(const QImage &image, ScanPage page)
{
    if (image.isNull())
        return {};
    // Premultiplied channels already carry alpha, so the page shows through with weight 255 -
    // alpha times the paper value.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int paper = page == ScanPage::white ? 255 : 0;
    QImage gray(argb.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        uchar *out = gray.scanLine(y);
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb p = in[x];
            const int under = (255 - qAlpha(p)) * paper; // the page's share, x 255
            // On the x255 scale, a fully transparent pixel on a white page gets under = 65025 in
            // each channel, the same as opaque white, and becomes 255; on a black page it becomes
            // 0.
            const int r = qRed(p) * 255 + under;
            const int g = qGreen(p) * 255 + under;
            const int b = qBlue(p) * 255 + under;
            // Rec. 601 luma in 1/1024 steps, as zxing-cpp weighs RGB input.
            out[x] = uchar(std::min(255, int((306LL * r + 601LL * g + 117LL * b + 1024 * 255 / 2) / (1024 * 255))));
        }
    }
    return gray;
}

bool hasSeeThroughPixels(const QImage &image)
{
    // Without an alpha channel every pixel is opaque. Otherwise the first pixel with alpha below
    // 255 settles the answer.
    if (image.isNull() || !image.hasAlphaChannel())
        return false;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return true;
    }
    return false;
}

std::optional<QByteArray> readQRCode(ScanReader reader, const QImage &image, ScanPage page)
{
    if (image.isNull())
        return std::nullopt;
    return readGray(reader, grayOnPage(image, page));
}

QImage farAwayImage(const QImage &gray, int modules)
{
    if (gray.isNull() || modules < 1)
        return {};
    // The distant camera sees farAwayPixelsPerModule pixels for each module across the full width,
    // quiet zone included.
    const int side = farAwayPixelsPerModule * modules;
    // Only larger images are averaged down. Smaller ones keep their size, so pixelsPerModule then
    // reflects their real, lower resolution and the blur scales with it.
    const QImage small = gray.width() > side || gray.height() > side
                             ? areaAverage(gray.convertToFormat(QImage::Format_Grayscale8), side)
                             : gray.convertToFormat(QImage::Format_Grayscale8);
    const double pixelsPerModule = double(small.width()) / modules;
    // The blur's sigma is farAwayBlurModules of a module, measured in pixels of the image actually
    // blurred.
    return gaussianBlur(small, farAwayBlurModules * pixelsPerModule);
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
    const int modules = moduleWidths(matrix, style);
    std::optional<ScanCheckResult> onWhite = readOnPage(exportImage, modules, ScanPage::white, expected, cancelled);
    // An opaque export looks the same on any page, so the white reading stands alone; a missing
    // white result is passed on as it is.
    if (!onWhite || !hasSeeThroughPixels(exportImage))
        return onWhite;
    // What shows through depends on where the code is put: a dark page is
    // as likely as a white one, and the user hears about the worse.
    std::optional<ScanCheckResult> onBlack = readOnPage(exportImage, modules, ScanPage::black, expected, cancelled);
    // Cancellation during the black reading discards the white reading as well.
    if (!onBlack)
        return std::nullopt;
    // Black is chosen only with strictly fewer passing readings, so ties go to the white page.
    ScanCheckResult &worse = readingsPassing(*onBlack) < readingsPassing(*onWhite) ? *onBlack : *onWhite;
    // Marks the result as page-dependent; readerLine then names the page.
    worse.seeThrough = true;
    return worse;
}

std::optional<ScanCheckResult> scanCheck(const QRMatrix &matrix, const QRStyle &style,
                                         const QByteArray &expected, int exportPixels,
                                         const std::atomic<bool> *cancelled)
{
    if (isCancelled(cancelled))
        return std::nullopt;
    // When the export cannot be rendered at exportPixels, there is no verdict.
    const std::optional<QImage> image = renderImage(matrix, style, exportPixels);
    if (!image)
        return std::nullopt;
    return scanCheck(*image, matrix, style, expected, cancelled);
}

QString scanReadersProblem()
{
    // Empty when the readers loaded. Calling this loads them if that was not yet tried.
    return readers() ? QString() : loadedReaders().problem;
}

QString scanVerdict(const ScanCheckResult &result, const QRMatrix &matrix, const QRStyle &style)
{
    // Otherwise causes are tried in a fixed order and the first that applies is named: contrast, a
    // logo over its budget, a quiet zone under 4 modules, failure only far away, too few export
    // pixels per module, and finally a generic hint.
    if (result.allRead())
        return ScanCheckText::tr("Scans well");
    QString cause;
    if (const InkContrast contrast = worstInkContrast(style); contrastFails(contrast)) {
        cause = contrastAdvice(contrast);
    } else if (const std::optional<LogoBudgetUse> use = logoBudgetUse(style, matrix); use && !use->fits()) {
        // A missing or non-positive fitting scale means no size fits, so removal is advised; a
        // scale of 0.63 is shown as 63 %.
        const double fits = largestFittingLogoScale(style, matrix).value_or(0);
        cause = fits > 0 ? ScanCheckText::tr("the logo hides too much — shrink it to %1 %")
                               .arg(QLocale().toString(int(std::lround(fits * 100))))
                         : ScanCheckText::tr("the logo hides too much — remove it");
    } else if (style.quietZone < 4) {
        cause = ScanCheckText::tr("the margin is too narrow — widen the quiet zone to 4 modules");
    } else if (std::none_of(result.readers.begin(), result.readers.end(),
                            [](const ReaderScan &scan) { return !scan.readsAtExportSize; })) {
        // Every reader reads the export itself: only the far view fails.
        cause = style.eyeShape == EyeShape::circle
                    ? ScanCheckText::tr("hard to read from afar — use square corners or print it larger")
                    : ScanCheckText::tr("hard to read from afar — print it larger or use plainer shapes");
    } else if (result.exportPixels < farAwayPixelsPerModule * moduleWidths(matrix, style)) {
        cause = ScanCheckText::tr("too few pixels per module — export it larger");
    } else {
        cause = ScanCheckText::tr("some scanners miss it — try plainer shapes");
    }
    return ScanCheckText::tr("May not scan: %1").arg(cause);
}

QString readerLine(const ReaderScan &scan, const ScanCheckResult &result)
{
    QString verdict;
    // One of four texts, chosen from the reader's two readings.
    if (scan.reads())
        verdict = ScanCheckText::tr("reads at %1 px and far away (%2 px)").arg(result.exportPixels).arg(result.farAwayPixels);
    else if (scan.readsAtExportSize)
        verdict = ScanCheckText::tr("does not read far away (%1 px)").arg(result.farAwayPixels);
    else if (scan.readsFarAway)
        verdict = ScanCheckText::tr("does not read at %1 px").arg(result.exportPixels);
    else
        verdict = ScanCheckText::tr("does not read at %1 px nor far away (%2 px)").arg(result.exportPixels).arg(result.farAwayPixels);
    if (result.seeThrough)
        verdict += result.page == ScanPage::black ? ScanCheckText::tr(" on a dark page") : ScanCheckText::tr(" on a white page");
    return displayName(scan.reader) + QStringLiteral(": ") + verdict;
}

} // namespace velmora
