/*
 * Checks a style for what may stop its code scanning and words each finding as a warning with its
 * fix: ink contrast, logo coverage, a quiet zone under 4 modules and circle eyes. Contrast is
 * judged by blending each ink over the background, or, when the background lets a page through,
 * over a white and a black page, then ranking the pairs to pick the worst. Logo coverage is judged
 * either by area against the correction level's budget, or, given the matrix, by counting the
 * codewords each block loses under the plate and searching for the largest scale that still fits.
 * styleWarnings runs every check and keeps the ones that fire, in a fixed order.
 */
#include "scan/StyleChecks.h"

#include "render/LogoPlate_p.h"
#include "symbol/SymbolLayout.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <set>

namespace velmora {

namespace {

// Symbol shared by every warning here; the two notes at the end use "info.circle" instead.
const QString warningSymbol = QStringLiteral("exclamationmark.triangle");

} // namespace

// Rec. 709 weights on the values as given, with no linearising; they sum to 1, so white (1, 1, 1)
// gives 1 and black gives 0.
double luminance(const RGBAColor &color)
{
    return 0.2126 * color.red + 0.7152 * color.green + 0.0722 * color.blue;
}

// The plate's share of the symbol's area: its side is the logo plus padding on both sides.
// Example: scale 0.2 and padding 0.05 give side 0.3 and coverage 0.09; the share is capped at 1.
double logoCoverage(const QRStyle &style)
{
    if (!style.hasLogo())
        return 0;
    const double side = style.logoScale + 2 * style.logoPadding;
    return std::min(1.0, side * side);
}

namespace {

// Alpha-blend in sRGB values, as the renderer does.
RGBAColor over(const RGBAColor &top, double alpha, const RGBAColor &under)
{
    // Example: alpha 0.5 blending 0 over 1 gives 0.5; the result is opaque because `under` is
    // taken as opaque.
    const auto mix = [&](double a, double b) { return alpha * a + (1 - alpha) * b; };
    return RGBAColor{mix(top.red, under.red), mix(top.green, under.green), mix(top.blue, under.blue), 1};
}

// NaN and infinities become 0; anything else is clamped to 0...1, so a colour out of range cannot
// push a ratio past its limits.
double unit(double value)
{
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

RGBAColor clamped(const RGBAColor &color)
{
    return RGBAColor{unit(color.red), unit(color.green), unit(color.blue), unit(color.alpha)};
}

// The grey a camera records for an opaque colour, 0...1: Rec. 601 luma of
// the sRGB values, as the readers compute it and as they threshold it
// (gamma-encoded, not linear light).
double cameraGrey(const RGBAColor &color)
{
    // Weights sum to 1, so these greys also run 0...1.
    return 0.299 * color.red + 0.587 * color.green + 0.114 * color.blue;
}

InkContrast inkContrast(const RGBAColor &ink, const RGBAColor &behind)
{
    const double inkGrey = cameraGrey(ink);
    const double behindGrey = cameraGrey(behind);
    InkContrast contrast;
    // The 0.05 added to both greys keeps a black grey from dividing by zero. Example: black on
    // white gives 1.05 / 0.05 = 21; a 0.5 grey on white gives 1.05 / 0.55, about 1.9. The ratio is
    // at least 1 whichever side is darker.
    contrast.ratio = (std::max(inkGrey, behindGrey) + 0.05) / (std::min(inkGrey, behindGrey) + 0.05);
    // Direction is kept apart from the ratio, which is the same both ways.
    contrast.lightOnDark = inkGrey > behindGrey;
    return contrast;
}

// How bad a pair is, for picking the worst: failing contrast first (lower
// ratio worse), then light on dark, then the lower ratio.
bool worse(const InkContrast &a, const InkContrast &b)
{
    // Rank 2: too little contrast; rank 1: enough contrast but light ink on a dark ground; rank 0:
    // fine. A higher rank is worse.
    const auto rank = [](const InkContrast &c) { return c.ratio < scanContrastNeeded ? 2 : c.lightOnDark ? 1
                                                                                                         : 0; };
    if (rank(a) != rank(b))
        return rank(a) > rank(b);
    // Within one rank the lower ratio is worse.
    return a.ratio < b.ratio;
}

// "1.6": one decimal, rounded down so a ratio just short of the need never
// shows as the need itself.
QString ratioText(double ratio)
{
    // Example: 2.99 shows as "2.9", not "3.0".
    return QLocale().toString(std::floor(ratio * 10) / 10, 'f', 1);
}

} // namespace

InkContrast worstInkContrast(const QRStyle &style)
{
    const RGBAColor background = clamped(style.background);
    // A transparent background counts as fully see-through, whatever its own alpha.
    const double backgroundAlpha = style.transparentBackground ? 0.0 : background.alpha;
    std::vector<ContrastPage> pages{ContrastPage::background};
    // A see-through background is judged on both pages in place of itself; an opaque one needs
    // only its own page, where the paper below never shows.
    if (backgroundAlpha < 1)
        pages = {ContrastPage::whitePage, ContrastPage::blackPage};
    struct Ink {
        RGBAColor color;
        bool gradientEnd;
    };
    std::vector<Ink> inks{{clamped(style.foreground), false}};
    if (style.gradientEnabled)
        inks.push_back({clamped(style.foregroundEnd), true});

    std::optional<InkContrast> worst;
    for (ContrastPage page : pages) {
        // White paper serves both the white page and the opaque background, where alpha 1 hides it
        // anyway.
        const RGBAColor paper = page == ContrastPage::blackPage ? RGBAColor{0, 0, 0, 1} : RGBAColor{1, 1, 1, 1};
        const RGBAColor behind = over(background, backgroundAlpha, paper);
        for (const Ink &ink : inks) {
            // Each ink is blended at its own alpha over what lies behind it, so a translucent ink
            // is measured as paler than its colour.
            InkContrast contrast = inkContrast(over(ink.color, ink.color.alpha, behind), behind);
            contrast.gradientEnd = ink.gradientEnd;
            contrast.translucentInk = ink.color.alpha < 1;
            contrast.page = page;
            // The first pair seeds `worst`; later pairs replace it only when strictly worse, so on
            // a tie the foreground beats the gradient end and the white page beats the black.
            if (!worst || worse(contrast, *worst))
                worst = contrast;
        }
    }
    // Both lists hold at least one entry, so `worst` is always set here.
    return *worst;
}

QString contrastAdvice(const InkContrast &contrast)
{
    // A black-page result gets this advice whatever its ratio, ahead of every other cause.
    if (contrast.page == ContrastPage::blackPage)
        return QCoreApplication::translate("StyleChecks", "unreadable on a dark page — give it a light background");
    // Too-low contrast is worded by the likeliest cause, in this order: white page, translucent
    // ink, gradient end, then plain ink.
    if (contrast.ratio < scanContrastNeeded) {
        if (contrast.page == ContrastPage::whitePage)
            return QCoreApplication::translate("StyleChecks", "too pale on a white page — darken the ink");
        if (contrast.translucentInk)
            return QCoreApplication::translate("StyleChecks", "contrast too low — make the ink opaque");
        if (contrast.gradientEnd)
            return QCoreApplication::translate("StyleChecks", "contrast too low — darken the gradient's end colour");
        return QCoreApplication::translate("StyleChecks", "contrast too low — darken the ink");
    }
    if (contrast.lightOnDark)
        return QCoreApplication::translate("StyleChecks", "light-on-dark — use a dark ink on a light background");
    // Empty when the pair has enough contrast and is dark on light.
    return {};
}

std::optional<StyleWarning> lowContrast(const QRStyle &style)
{
    const InkContrast contrast = worstInkContrast(style);
    // Nothing when contrastFails passes the worst pair, so a passing style raises no colour
    // warning.
    if (!contrastFails(contrast))
        return std::nullopt;
    const QString have = ratioText(contrast.ratio);
    // The need is shown rounded normally to one decimal; only the measured ratio is rounded down.
    const QString need = QLocale().toString(scanContrastNeeded, 'f', 1);
    QString message;
    if (contrast.page == ContrastPage::blackPage) {
        message = QCoreApplication::translate(
            "StyleChecks", "On a dark page this code can't be read: its background lets the page show through. "
                           "Give it a light background if it may be placed on anything dark.");
    } else if (contrast.ratio < scanContrastNeeded) {
        if (contrast.page == ContrastPage::whitePage)
            message = QCoreApplication::translate(
                "StyleChecks", "Darken the ink: on a white page the contrast is %1:1, scanners need about %2:1.");
        else if (contrast.translucentInk)
            message = QCoreApplication::translate(
                "StyleChecks", "Make the ink opaque or darker: contrast is %1:1, scanners need about %2:1.");
        else if (contrast.gradientEnd)
            message = QCoreApplication::translate("StyleChecks",
                                                  "Darken the gradient's end colour or lighten the background: "
                                                  "contrast is %1:1, scanners need about %2:1.");
        else
            message = QCoreApplication::translate(
                "StyleChecks", "Darken the ink or lighten the background: contrast is %1:1, scanners need about %2:1.");
        // %1 is the measured ratio, %2 the need; the black-page and light-on-dark messages carry
        // no numbers.
        message = message.arg(have, need);
    } else {
        message = QCoreApplication::translate(
            "StyleChecks",
            "Light-on-dark codes are not read by many scanners. Use a dark ink on a light background.");
    }
    // Shown in the colour section of the style editor's sections.
    return StyleWarning{message, warningSymbol, StyleSection::color};
}

namespace {

// Anti-aliasing blurs every edge by up to a pixel, and at small sizes that is
// a good part of a module: modules within half a module of the plate count
// as covered.
constexpr double plateMarginModules = 0.5;

// A scale as a whole percentage, rounded: 0.234 shows as "23".
QString percentText(double scale)
{
    return QLocale().toString(int(std::lround(scale * 100)));
}

// The area estimate's largest scale: the plate's share of the symbol
// within the level's budget.
double largestScaleByArea(const QRStyle &style)
{
    // The plate's side may be at most the square root of the area budget; taking the padding off
    // both sides leaves the logo's scale, floored to hundredths and never below 0. Example: budget
    // 0.09 and padding 0.05 give 0.3 − 0.1 = 0.2.
    return std::max(0.0, std::floor((std::sqrt(logoBudget(style.correction)) - 2 * style.logoPadding) * 100) / 100);
}

// Codewords beyond what the blocks repair: shrink to `fits`, or, below the
// strongest level, raise the level.
StyleWarning codewordsWarning(const QRStyle &style, double fits)
{
    QString message;
    // A fit of 0 or less means no logo size helps; at High there is no stronger level to offer, so
    // only removal is advised.
    if (fits <= 0)
        message = style.correction == Correction::high
                      ? QCoreApplication::translate("StyleChecks",
                                                    "Even the smallest logo hides more of this code than High "
                                                    "correction can repair. Remove the logo.")
                      : QCoreApplication::translate("StyleChecks",
                                                    "Even the smallest logo hides more of this code than %1 "
                                                    "correction can repair. Remove the logo, or raise the "
                                                    "error correction.")
                            .arg(displayName(style.correction));
    else if (style.correction == Correction::high)
        message = QCoreApplication::translate("StyleChecks",
                                              "This logo hides more of the code than High correction can "
                                              "repair. Shrink the logo to %1 %.")
                      .arg(percentText(fits));
    else
        message = QCoreApplication::translate("StyleChecks",
                                              "This logo hides more of the code than %1 correction can repair. "
                                              "Shrink the logo to %2 %, or raise the error correction.")
                      .arg(displayName(style.correction), percentText(fits));
    return StyleWarning{message, warningSymbol, StyleSection::logo};
}

} // namespace

std::optional<StyleWarning> logoCovers(const QRStyle &style)
{
    // Written as a negated comparison, so a NaN coverage or budget raises no warning.
    if (!(logoBudget(style.correction) < logoCoverage(style)))
        return std::nullopt;
    // The area estimate, with no matrix to count modules in.
    return codewordsWarning(style, largestScaleByArea(style));
}

namespace {

// The plate's cost with the layout of the symbol at hand.
LogoBudgetUse budgetUse(const QRStyle &style, const QRMatrix &matrix, const SymbolLayout &layout)
{
    // Modules per side; the plate is laid out on an n-by-n square of one unit per module, with no
    // quiet zone.
    const int n = matrix.size;
    // The plate as drawn, in module units and centred on the symbol (the
    // quiet zone shifts both alike), grown by the margin.
    const LogoPlate plate = logoPlate(RenderLayout{QRectF(0, 0, n, n), n, 0}, style);
    // Half the plate's side, grown by the margin, measured from the symbol's centre.
    const double half = plate.plate.width() / 2 + plateMarginModules;
    const double r = plate.cornerRadius + plateMarginModules;
    const double centre = n / 2.0;
    // A module counts as covered when its centre lies inside the grown plate: inside the square,
    // and either in the straight band of a side or within the radius of the nearest rounded
    // corner. Example: n = 25 puts the centre at 12.5, so module (12, 12) has dx = dy = 0 and is
    // covered.
    const auto covered = [&](int column, int row) {
        const double dx = std::abs(column + 0.5 - centre);
        const double dy = std::abs(row + 0.5 - centre);
        if (!(dx < half && dy < half))
            return false;
        // Distance from the centre at which a corner's rounding begins.
        const double straight = half - r;
        if (dx <= straight || dy <= straight)
            return true;
        return std::hypot(dx - straight, dy - straight) < r;
    };
    // Under the logo image a module may take any colour; in the plate's
    // padding round it, the background's.
    const double imageHalf = plate.imageSquare.width() / 2 + plateMarginModules;
    const auto underImage = [&](int column, int row) {
        return std::abs(column + 0.5 - centre) < imageHalf && std::abs(row + 0.5 - centre) < imageHalf;
    };

    LogoBudgetUse use;
    // One set of codeword indices per block, so a codeword with several covered modules counts
    // once.
    std::vector<std::set<int>> lost(layout.blocks.size());
    for (int row = 0; row < n; ++row)
        for (int column = 0; column < n; ++column) {
            if (!covered(column, row))
                continue;
            // Data modules cost codewords; alignment and other function modules are counted apart,
            // since no correction level repairs them.
            switch (layout.role(column, row)) {
            case ModuleRole::data:
                // A dark module under the plate turns light; under the logo
                // any module may change: either is an error in its codeword.
                if (underImage(column, row) || matrix.modules[std::size_t(row) * n + column])
                    lost[layout.blockOf[layout.codewordAt(column, row)]].insert(layout.codewordAt(column, row));
                break;
            case ModuleRole::remainder:
                break; // carries nothing
            case ModuleRole::alignment:
                ++use.alignmentModulesCovered;
                break;
            default:
                ++use.functionModulesCovered;
                break;
            }
        }
    // The first block's correctable count is the one the lost codewords are weighed against.
    use.correctableCodewords = layout.blocks.front().correctableCodewords;
    for (const std::set<int> &codewords : lost)
        use.worstBlockCodewords = std::max(use.worstBlockCodewords, int(codewords.size()));
    return use;
}

std::optional<SymbolLayout> layoutOf(const QRStyle &style, const QRMatrix &matrix)
{
    // Nothing when the size is no QR version or the module list is not size × size long.
    const std::optional<int> version = symbolVersion(matrix.size);
    if (!version || matrix.modules.size() != std::size_t(matrix.size) * matrix.size)
        return std::nullopt;
    return symbolLayout(*version, style.correction);
}

// The largest scale in whole hundredths whose plate fits; a larger plate
// covers all a smaller one covers, so fitting stops at one point.
double largestFitting(QRStyle style, const QRMatrix &matrix, const SymbolLayout &layout)
{
    // Changes the scale of this function's own copy of the style; the caller's style is untouched.
    const auto fitsAt = [&](int hundredths) {
        style.logoScale = hundredths / 100.0;
        return budgetUse(style, matrix, layout).fits();
    };
    // When even a bare plate of padding costs too much, no scale fits.
    if (!fitsAt(0))
        return 0;
    // Invariant: `low` fits and `high` does not; 101 is taken as not fitting without a test. The
    // loop ends with high = low + 1, about seven tests for 0...100.
    int low = 0;    // fits
    int high = 101; // beyond the symbol
    while (high - low > 1) {
        const int mid = (low + high) / 2;
        (fitsAt(mid) ? low : high) = mid;
    }
    // Example: if 0.23 fits and 0.24 does not, `low` ends at 23 and 0.23 is returned.
    return low / 100.0;
}

} // namespace

// Nothing without a logo or when the matrix has no layout.
std::optional<LogoBudgetUse> logoBudgetUse(const QRStyle &style, const QRMatrix &matrix)
{
    if (!style.hasLogo())
        return std::nullopt;
    const std::optional<SymbolLayout> layout = layoutOf(style, matrix);
    if (!layout)
        return std::nullopt;
    return budgetUse(style, matrix, *layout);
}

std::optional<double> largestFittingLogoScale(const QRStyle &style, const QRMatrix &matrix)
{
    const std::optional<SymbolLayout> layout = layoutOf(style, matrix);
    if (!layout)
        return std::nullopt;
    return largestFitting(style, matrix, *layout);
}

double newLogoScale(const QRStyle &style, const QRMatrix &matrix)
{
    // A new logo starts at the default scale, shrunk to the largest that fits; when the matrix has
    // no layout, the default stands.
    const double defaultScale = QRStyle().logoScale;
    return std::min(defaultScale, largestFittingLogoScale(style, matrix).value_or(defaultScale));
}

std::optional<StyleWarning> logoCovers(const QRStyle &style, const QRMatrix &matrix)
{
    const std::optional<SymbolLayout> layout = layoutOf(style, matrix);
    if (!style.hasLogo() || !layout)
        return std::nullopt;
    const LogoBudgetUse use = budgetUse(style, matrix, *layout);
    if (use.fits())
        return std::nullopt;
    const double fits = largestFitting(style, matrix, *layout);
    // Only data codewords are lost, so raising the correction level may help and the codewords
    // warning fits.
    if (use.functionModulesCovered == 0 && use.alignmentModulesCovered == 0)
        return codewordsWarning(style, fits);
    // No level of correction repairs these patterns: only a smaller plate helps.
    QString message;
    // Alignment patterns covered but no other function modules, and no scale fits: only removal or
    // a smaller code helps.
    if (use.functionModulesCovered == 0 && fits <= 0)
        message = QCoreApplication::translate("StyleChecks",
                                              "Any logo in the middle of this code covers its alignment pattern, "
                                              "which scanners need and no error correction repairs. Remove the "
                                              "logo, or shorten the content so the code gets smaller.");
    else if (use.functionModulesCovered == 0)
        message = QCoreApplication::translate("StyleChecks",
                                              "The logo covers the code's alignment pattern, which scanners need "
                                              "and no error correction repairs. Shrink the logo to %1 %.")
                      .arg(percentText(fits));
    else if (fits <= 0)
        message = QCoreApplication::translate("StyleChecks",
                                              "The logo covers the patterns scanners find the code by, even at "
                                              "its smallest. Remove the logo.");
    else
        message = QCoreApplication::translate("StyleChecks",
                                              "The logo covers the code's timing or position patterns, which "
                                              "scanners find the code by and no error correction repairs. "
                                              "Shrink the logo to %1 %.")
                      .arg(percentText(fits));
    return StyleWarning{message, warningSymbol, StyleSection::logo};
}

// Only circle eyes get a note; every other eye shape returns nothing.
std::optional<StyleWarning> roundedEyesNote(const QRStyle &style)
{
    // Measured with ZBar: square, rounded and leaf eyes read from 2 pixels
    // per module, straight or turned by 10 degrees; circle eyes turned by 5
    // degrees need 4.5, by 10 degrees 7.5.
    if (style.eyeShape != EyeShape::circle)
        return std::nullopt;
    return StyleWarning{
        QCoreApplication::translate("StyleChecks",
                                    "Circle corners need about 5 pixels per module when a scanner sees the "
                                    "code at a slant, where the other corners need 2. Print the code larger, "
                                    "or choose other corners."),
        QStringLiteral("info.circle"), StyleSection::shape};
}

std::optional<StyleWarning> quietZoneTooSmall(const QRStyle &style)
{
    // Four modules or more raise no note.
    if (style.quietZone >= 4)
        return std::nullopt;
    return StyleWarning{
        QCoreApplication::translate("StyleChecks",
                                    "The QR standard calls for a 4-module margin. Less than that and "
                                    "scanners struggle to find the code against a busy background."),
        QStringLiteral("info.circle"), StyleSection::scanning};
}

namespace {

// Keeps the fired checks in the order given and drops the empty ones.
std::vector<StyleWarning> fired(std::initializer_list<std::optional<StyleWarning>> checks)
{
    std::vector<StyleWarning> warnings;
    for (const auto &warning : checks)
        if (warning)
            warnings.push_back(*warning);
    return warnings;
}

} // namespace

std::vector<StyleWarning> styleWarnings(const QRStyle &style)
{
    // Without a matrix, the logo is checked by area alone.
    return fired({lowContrast(style), logoCovers(style), quietZoneTooSmall(style),
                  roundedEyesNote(style)});
}

std::vector<StyleWarning> styleWarnings(const QRStyle &style, const QRMatrix &matrix)
{
    // With a matrix, the logo is checked module by module against its layout; the other checks are
    // the same as above.
    return fired({lowContrast(style), logoCovers(style, matrix), quietZoneTooSmall(style),
                  roundedEyesNote(style)});
}

} // namespace velmora
