#pragma once

// Scan-safety checks on a style. They only advise: nothing is blocked or
// changed. Most judge the style alone; the logo check is exact when it also
// knows the symbol the logo is laid over.

#include "render/QRStyle.h"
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

/// The logo plate's share of the symbol area, 0...1: 0 without a logo, else
/// min(1, (logoScale + 2 x logoPadding)^2). Logo bytes that do not decode still count.
double logoCoverage(const QRStyle &style);

/// Fires when the background is painted and foreground and background differ in
/// luminance by less than 0.35. The gradient's end colour is not judged.
std::optional<StyleWarning> lowContrast(const QRStyle &style);

/// Fires when the logo plate covers more than the correction level's logo
/// budget. An estimate from the plate's area, for when no symbol is at hand;
/// the overload with the matrix is exact.
std::optional<StyleWarning> logoCovers(const QRStyle &style);

/// What the logo plate costs one symbol. Readers sample each module near its
/// centre, so a module counts as lost when its centre lies under the plate
/// or within half a module of it (edges blur when drawn). Lost data modules
/// cost their codewords, counted per Reed-Solomon block; lost function
/// patterns (finders, timing, alignment, format, version) cannot be repaired.
struct LogoBudgetUse {
    int worstBlockCodewords = 0;  ///< codewords lost in the block that loses most
    int correctableCodewords = 0; ///< what that block can correct (every block alike)
    int functionModulesCovered = 0;
    /// The plate leaves every block within what it can correct and no
    /// function pattern under it.
    bool fits() const
    {
        return functionModulesCovered == 0 && worstBlockCodewords <= correctableCodewords;
    }
    bool operator==(const LogoBudgetUse &) const = default;
};

/// The plate's cost in `matrix` at the style's correction level; nothing
/// without a logo or when the matrix is not a QR symbol's width. As with the
/// estimate, logo bytes that do not decode still count.
std::optional<LogoBudgetUse> logoBudgetUse(const QRStyle &style, const QRMatrix &matrix);

/// Fires exactly when the plate does not fit the symbol's budget (logoBudgetUse).
std::optional<StyleWarning> logoCovers(const QRStyle &style, const QRMatrix &matrix);

/// An informational note for eyes with rounded outer corners: some simple
/// scanners take the symbol's corners from square finder corners.
std::optional<StyleWarning> roundedEyesNote(const QRStyle &style);

/// Fires when the quiet zone is narrower than 4 modules.
std::optional<StyleWarning> quietZoneTooSmall(const QRStyle &style);

/// Every check that fires, in the order contrast, logo, quiet zone, eye
/// shape; empty when all pass. The logo check is the area estimate.
std::vector<StyleWarning> styleWarnings(const QRStyle &style);
/// The same with the exact logo check for `matrix`.
std::vector<StyleWarning> styleWarnings(const QRStyle &style, const QRMatrix &matrix);

} // namespace velmora
