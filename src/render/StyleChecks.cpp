#include "render/StyleChecks.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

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
    const double side = style.logoScale + 2 * style.logoPadding;
    return std::min(1.0, side * side);
}

std::optional<StyleWarning> lowContrast(const QRStyle &style)
{
    // A transparent code sits on whatever is behind it; there is nothing to compare.
    if (style.transparentBackground)
        return std::nullopt;
    if (std::abs(luminance(style.foreground) - luminance(style.background)) >= 0.35)
        return std::nullopt;
    return StyleWarning{
        QCoreApplication::translate(
            "StyleChecks", "Low contrast. Scanners need the code clearly darker than its background."),
        warningSymbol, StyleSection::color};
}

std::optional<StyleWarning> logoCovers(const QRStyle &style)
{
    if (!(logoBudget(style.correction) < logoCoverage(style)))
        return std::nullopt;
    // Always points at the strongest level, even when the style already uses it.
    return StyleWarning{
        QCoreApplication::translate("StyleChecks",
                                    "This logo covers more than the error correction can spare. "
                                    "Shrink it, or raise correction to %1.")
            .arg(displayName(Correction::high)),
        warningSymbol, StyleSection::logo};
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

std::vector<StyleWarning> styleWarnings(const QRStyle &style)
{
    std::vector<StyleWarning> warnings;
    for (const auto &warning : {lowContrast(style), logoCovers(style), quietZoneTooSmall(style)})
        if (warning)
            warnings.push_back(*warning);
    return warnings;
}

} // namespace velmora
