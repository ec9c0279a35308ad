#pragma once

// Scan-safety checks on a style. Each is a pure function of the style alone
// (no matrix, no payload) and only advises: nothing is blocked or changed.

#include "render/QRStyle.h"

#include <QString>

#include <optional>
#include <vector>

namespace velmora {

/// The style editor section whose control a warning belongs to.
enum class StyleSection { color, logo, scanning };

struct StyleWarning {
    QString message;    ///< localised sentence shown beside the control
    QString symbolName; ///< "exclamationmark.triangle" for warnings, "info.circle" for notes
    StyleSection section = StyleSection::color;
    bool operator==(const StyleWarning &) const = default;
};

/// 0.2126 R + 0.7152 G + 0.0722 B on the stored components as they are
/// (no gamma, no clamping); alpha is ignored.
double luminance(const RGBAColor &color);

/// The logo plate's share of the symbol area, 0...1: 0 without a logo, else
/// min(1, (logoScale + 2 x logoPadding)^2). Logo bytes that do not decode still count.
double logoCoverage(const QRStyle &style);

/// Fires when the background is painted and foreground and background differ in
/// luminance by less than 0.35. The gradient's end colour is not judged.
std::optional<StyleWarning> lowContrast(const QRStyle &style);

/// Fires when the logo plate covers more than the correction level's logo budget.
std::optional<StyleWarning> logoCovers(const QRStyle &style);

/// Fires when the quiet zone is narrower than 4 modules.
std::optional<StyleWarning> quietZoneTooSmall(const QRStyle &style);

/// Every check that fires, in the order contrast, logo, quiet zone; empty when all pass.
std::vector<StyleWarning> styleWarnings(const QRStyle &style);

} // namespace velmora
