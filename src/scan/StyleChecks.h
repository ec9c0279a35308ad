#pragma once

// Scan-safety checks on a style. They only advise: nothing is blocked or
// changed. Most judge the style alone; the logo check is exact when it also
// knows the symbol the logo is laid over.

#include "style/QRStyle.h"
#include "symbol/QRMatrix.h"

#include <QString>

#include <optional>
#include <vector>

namespace velmora {

/// The style editor section whose control a warning belongs to.
enum class StyleSection {
    color,
    logo,
    scanning,
    shape,
};

struct StyleWarning {
    QString message;    ///< localised sentence shown beside the control
    QString symbolName; ///< "exclamationmark.triangle" for warnings, "info.circle" for notes
    StyleSection section = StyleSection::color;
    bool operator==(const StyleWarning &) const = default;
};

/// 0.2126 R + 0.7152 G + 0.0722 B on the stored components as they are
/// (no gamma, no clamping); alpha is ignored.
double luminance(const RGBAColor &color);

/// What a code is seen against when its contrast is judged: its own
/// background when that is opaque, else the page it is laid on, white or black.
enum class ContrastPage {
    background,
    whitePage,
    blackPage,
};

/// The contrast of one ink against what is behind it, as a camera sees it:
/// both colours (with their alpha, over the page where the background lets
/// it through) turned into the grey a camera records and the readers
/// threshold (Rec. 601 luma of the sRGB values, 0...1, gamma-encoded), and
/// compared as lighter plus 0.05 over darker plus 0.05 (1...21). Measured
/// on exported files, the readers part ink from paper by this ratio of
/// greys, not by their difference: black on #181818 reads, #A0A0A0 on
/// white does not in zxing-cpp.
struct InkContrast {
    double ratio = 21;
    bool lightOnDark = false;    ///< the ink is the lighter of the two
    bool gradientEnd = false;    ///< the ink is the gradient's end colour
    bool translucentInk = false; ///< the ink's alpha is below 1
    ContrastPage page = ContrastPage::background;
    bool operator==(const InkContrast &) const = default;
};

/// The contrast the scan check's far view needs to read in both readers
/// (it stops between 1.8 and 1.9, zxing-cpp on the exported file at 1.55
/// to 1.6, ZBar near 1.05), with a little margin.
inline constexpr double scanContrastNeeded = 2.0;

/// The worst pair of ink and background the style can show: the foreground
/// and, with a gradient, its end colour, each against the background, and
/// for a background that is transparent or not opaque, on a white and on a
/// black page. A pair below scanContrastNeeded is worst (lowest first), then
/// a light-on-dark pair, then the lowest ratio.
InkContrast worstInkContrast(const QRStyle &style);

/// Whether an ink pair keeps a code from scanning.
inline bool contrastFails(const InkContrast &contrast)
{
    return contrast.ratio < scanContrastNeeded || contrast.lightOnDark;
}

/// The short fix for a failing pair, for a status line: "contrast too low —
/// darken the ink", "light-on-dark — use a dark ink on a light background".
QString contrastAdvice(const InkContrast &contrast);

/// The logo plate's share of the symbol area, 0...1: 0 without a logo, else
/// min(1, (logoScale + 2 x logoPadding)^2). Logo bytes that do not decode still count.
double logoCoverage(const QRStyle &style);

/// Fires when the worst ink pair (worstInkContrast) keeps the code from
/// scanning: too little contrast, or a light ink on a darker background;
/// the message names the ratio and the fix.
std::optional<StyleWarning> lowContrast(const QRStyle &style);

/// Fires when the logo plate covers more than the correction level's logo
/// budget. An estimate from the plate's area, for when no symbol is at hand;
/// the overload with the matrix is exact.
std::optional<StyleWarning> logoCovers(const QRStyle &style);

/// What the logo plate costs one symbol. Readers sample each module near its
/// centre, so a module counts as covered when its centre lies under the
/// plate or within half a module of it (edges blur when drawn). A data
/// module under the logo image may take any colour, and a dark one under the
/// plate's padding turns light: either is an error in its codeword, counted
/// per Reed-Solomon block (a light module under the padding stays right).
/// Covered function patterns cannot be repaired; an alignment pattern is
/// counted apart for its own message (readers miss codes from version 7 up
/// whose centre alignment pattern is covered).
struct LogoBudgetUse {
    int worstBlockCodewords = 0;     ///< codewords in error in the block that has most
    int correctableCodewords = 0;    ///< what that block can correct (every block alike)
    int functionModulesCovered = 0;  ///< finder, timing, format and version modules
    int alignmentModulesCovered = 0; ///< alignment-pattern modules
    /// Within what the blocks can correct.
    bool codewordsFit() const { return worstBlockCodewords <= correctableCodewords; }
    /// The plate leaves every block within what it can correct and no
    /// function pattern under it.
    bool fits() const { return functionModulesCovered == 0 && alignmentModulesCovered == 0 && codewordsFit(); }
    bool operator==(const LogoBudgetUse &) const = default;
};

/// The plate's cost in `matrix` at the style's correction level; nothing
/// without a logo or when the matrix is not a QR symbol's width. As with the
/// estimate, logo bytes that do not decode still count.
std::optional<LogoBudgetUse> logoBudgetUse(const QRStyle &style, const QRMatrix &matrix);

/// The largest logo scale, in whole hundredths, whose plate (with the
/// style's padding and rounding) fits `matrix` at the style's correction
/// level, whether or not the style has a logo yet; 0 when not even a plate
/// of scale 0 fits, nothing when the matrix is not a QR symbol's width.
std::optional<double> largestFittingLogoScale(const QRStyle &style, const QRMatrix &matrix);

/// The scale a newly added logo starts at: the largest that fits, at most
/// the default logo scale.
double newLogoScale(const QRStyle &style, const QRMatrix &matrix);

/// Fires exactly when the plate does not fit the symbol's budget
/// (logoBudgetUse): codewords beyond repair, or patterns no correction
/// repairs, each with its own text and the logo size that fits.
std::optional<StyleWarning> logoCovers(const QRStyle &style, const QRMatrix &matrix);

/// An informational note for circle eyes: ZBar needs more than twice the
/// pixels per module to read them at a slant.
std::optional<StyleWarning> roundedEyesNote(const QRStyle &style);

/// Fires when the quiet zone is narrower than 4 modules.
std::optional<StyleWarning> quietZoneTooSmall(const QRStyle &style);

/// Every check that fires, in the order contrast, logo, quiet zone, eye
/// shape; empty when all pass. The logo check is the area estimate; the
/// overload with the matrix is exact.
std::vector<StyleWarning> styleWarnings(const QRStyle &style);
/// The same with the exact logo check for `matrix`.
std::vector<StyleWarning> styleWarnings(const QRStyle &style, const QRMatrix &matrix);

} // namespace velmora
