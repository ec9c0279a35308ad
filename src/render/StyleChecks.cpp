/*
 * Turns a QRStyle into advisory scan-safety warnings. Each check returns an optional StyleWarning,
 * and styleWarnings runs the checks in a fixed order and keeps the ones that fire. The logo check
 * comes in two forms. The first is an area estimate compared against logoBudget. The second lays
 * the drawn plate over a concrete matrix, maps each covered module through SymbolLayout to its
 * role and codeword, and compares the worst Reed-Solomon block's loss with what that block can
 * correct.
 */
#include "render/StyleChecks.h"

#include "render/LogoPlate_p.h"
#include "symbol/SymbolLayout.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <set>

namespace velmora {

namespace {

// Shared by the two real warnings; the informational notes use "info.circle" instead.
const QString warningSymbol = QStringLiteral("exclamationmark.triangle");

} // namespace

double luminance(const RGBAColor &color)
{
    return 0.2126 * color.red + 0.7152 * color.green + 0.0722 * color.blue;
}

double logoCoverage(const QRStyle &style)
{
    if (!style.hasLogo())
        return 0;
    // The plate is the logo square plus padding on both sides, as a fraction of the symbol side.
    // For example, logoScale 0.2 and padding 0.05 give side 0.3 and coverage 0.09. The clamp holds
    // a plate wider than the symbol at 1.
    const double side = style.logoScale + 2 * style.logoPadding;
    return std::min(1.0, side * side);
}

std::optional<StyleWarning> lowContrast(const QRStyle &style)
{
    // A transparent code sits on whatever is behind it; there is nothing to compare.
    if (style.transparentBackground)
        return std::nullopt;
    // Example: luminances 0.2 and 0.5 differ by 0.3, so the warning fires; a gap of exactly 0.35
    // passes.
    if (std::abs(luminance(style.foreground) - luminance(style.background)) >= 0.35)
        return std::nullopt;
    return StyleWarning{
        QCoreApplication::translate(
            "StyleChecks", "Low contrast. Scanners need the code clearly darker than its background."),
        warningSymbol, StyleSection::color};
}

namespace {

// Always points at the strongest level, even when the style already uses it.
StyleWarning logoWarning()
{
    return StyleWarning{
        QCoreApplication::translate("StyleChecks",
                                    "This logo covers more than the error correction can spare. "
                                    "Shrink it, or raise correction to %1.")
            .arg(displayName(Correction::high)),
        warningSymbol, StyleSection::logo};
}

// Anti-aliasing blurs every edge by up to a pixel, and at small sizes that is
// a good part of a module: modules within half a module of the plate count
// as covered.
constexpr double plateMarginModules = 0.5;

} // namespace

std::optional<StyleWarning> logoCovers(const QRStyle &style)
{
    // Written as a negated less-than, so a coverage equal to the budget passes and a NaN coverage
    // never fires.
    if (!(logoBudget(style.correction) < logoCoverage(style)))
        return std::nullopt;
    return logoWarning();
}

std::optional<LogoBudgetUse> logoBudgetUse(const QRStyle &style, const QRMatrix &matrix)
{
    if (!style.hasLogo())
        return std::nullopt;
    const std::optional<int> version = symbolVersion(matrix.size);
    // A matrix whose width is no symbol version, or whose module count is not the width squared,
    // gives no result rather than a partial one.
    if (!version || matrix.modules.size() != std::size_t(matrix.size) * matrix.size)
        return std::nullopt;
    const std::optional<SymbolLayout> layout = symbolLayout(*version, style.correction);
    if (!layout)
        return std::nullopt;

    // The plate as drawn, in module units and centred on the symbol (the
    // quiet zone shifts both alike), grown by the margin.
    const int n = matrix.size;
    const LogoPlate plate = logoPlate(RenderLayout{QRectF(0, 0, n, n), n, 0}, style);
    const double half = plate.plate.width() / 2 + plateMarginModules;
    const double r = plate.cornerRadius + plateMarginModules;
    const double centre = n / 2.0;
    // Tests a module's centre against the grown plate as a rounded square: first the bounding
    // square, then the straight bands along each side, then the corner arc. Example with n = 21:
    // the centre is 10.5, and module (10, 10) has dx = dy = 0, so it is covered.
    const auto covered = [&](int column, int row) {
        const double dx = std::abs(column + 0.5 - centre);
        const double dy = std::abs(row + 0.5 - centre);
        if (!(dx < half && dy < half))
            return false;
        // Past straight on both axes the centre lies in a corner square, which is covered only
        // inside the circle of radius r about the inner corner point.
        const double straight = half - r;
        if (dx <= straight || dy <= straight)
            return true;
        return std::hypot(dx - straight, dy - straight) < r;
    };

    LogoBudgetUse use;
    // One set per block. All modules of a codeword share one index, so a set counts each lost
    // codeword once, however many of its modules lie under the plate.
    std::vector<std::set<int>> lost(layout->blocks.size());
    for (int row = 0; row < n; ++row)
        for (int column = 0; column < n; ++column) {
            if (!covered(column, row))
                continue;
            switch (layout->role(column, row)) {
            case ModuleRole::data:
                lost[layout->blockOf[layout->codewordAt(column, row)]].insert(
                    layout->codewordAt(column, row));
                break;
            case ModuleRole::remainder:
                break; // carries nothing
            // Every other role is a function pattern. Each covered module counts, since fits()
            // requires zero of them.
            default:
                ++use.functionModulesCovered;
                break;
            }
        }
    // Read from the first block alone, which relies on every block of the layout correcting the
    // same number of codewords.
    use.correctableCodewords = layout->blocks.front().correctableCodewords;
    for (const std::set<int> &codewords : lost)
        use.worstBlockCodewords = std::max(use.worstBlockCodewords, int(codewords.size()));
    return use;
}

std::optional<StyleWarning> logoCovers(const QRStyle &style, const QRMatrix &matrix)
{
    const std::optional<LogoBudgetUse> use = logoBudgetUse(style, matrix);
    if (!use || use->fits())
        return std::nullopt;
    return logoWarning();
}

std::optional<StyleWarning> roundedEyesNote(const QRStyle &style)
{
    if (style.eyeShape == EyeShape::square)
        return std::nullopt;
    return StyleWarning{
        QCoreApplication::translate("StyleChecks",
                                    "Some simple scanners find a code by the square corners of "
                                    "its three eyes and may not read rounded ones."),
        QStringLiteral("info.circle"), StyleSection::shape};
}

std::optional<StyleWarning> quietZoneTooSmall(const QRStyle &style)
{
    if (style.quietZone >= 4)
        return std::nullopt;
    return StyleWarning{
        QCoreApplication::translate("StyleChecks",
                                    "The QR standard calls for a 4-module margin. Less than that and "
                                    "scanners struggle to find the code against a busy background."),
        QStringLiteral("info.circle"), StyleSection::scanning};
}

namespace {

// Keeps the checks that fired, in the order they were passed.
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
    return fired({lowContrast(style), logoCovers(style), quietZoneTooSmall(style),
                  roundedEyesNote(style)});
}

std::vector<StyleWarning> styleWarnings(const QRStyle &style, const QRMatrix &matrix)
{
    // Differs from the style-only overload only in using the exact logo check.
    return fired({lowContrast(style), logoCovers(style, matrix), quietZoneTooSmall(style),
                  roundedEyesNote(style)});
}

} // namespace velmora
