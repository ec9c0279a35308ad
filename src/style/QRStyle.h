#pragma once

// How a module matrix is drawn: colours, gradient, shapes, correction level,
// quiet zone and an optional centred logo.

#include "base/StoredValue.h"
#include "style/CorrectionText.h"
#include "style/LogoBytes.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

namespace velmora {

/// sRGB components, nominally 0...1, not premultiplied. Values outside the
/// range are kept; only conversions clamp.
struct RGBAColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    bool operator==(const RGBAColor &) const = default;
};

enum class ModuleShape {
    square,
    rounded,
    dot,
    diamond,
};
enum class EyeShape {
    square,
    rounded,
    circle,
    leaf,
};

/// The case names as stored in files.
template <>
inline constexpr StoredValueTable<ModuleShape, 4> storedValueTable<ModuleShape>{{
    {ModuleShape::square, "square"},
    {ModuleShape::rounded, "rounded"},
    {ModuleShape::dot, "dot"},
    {ModuleShape::diamond, "diamond"},
}};
template <>
inline constexpr StoredValueTable<EyeShape, 4> storedValueTable<EyeShape>{{
    {EyeShape::square, "square"},
    {EyeShape::rounded, "rounded"},
    {EyeShape::circle, "circle"},
    {EyeShape::leaf, "leaf"},
}};

inline constexpr auto allModuleShapes = allValues<ModuleShape>();
inline constexpr auto allEyeShapes = allValues<EyeShape>();

struct QRStyle {
    RGBAColor foreground{0.07, 0.07, 0.09, 1.0};
    RGBAColor background{1.0, 1.0, 1.0, 1.0};
    bool transparentBackground = false;
    bool gradientEnabled = false;
    RGBAColor foregroundEnd{0.353, 0.361, 0.902, 1.0};
    double gradientAngle = 45.0; ///< degrees
    ModuleShape moduleShape = ModuleShape::square;
    EyeShape eyeShape = EyeShape::square;
    Correction correction = Correction::medium;
    int quietZone = 4; ///< modules on each side; negative counts as 0
    /// Encoded image file; absent means no logo. Present but undecodable
    /// bytes still count as a logo for the coverage check.
    LogoBytes logoData;
    double logoScale = 0.22;        ///< logo side / symbol side
    double logoPadding = 0.02;      ///< plate margin / symbol side, each side
    double logoCornerRadius = 0.22; ///< plate corner radius / plate side

    bool hasLogo() const { return logoData.has_value(); }
    bool operator==(const QRStyle &) const = default;
};

/// Hash over every field, consistent with ==.
std::size_t qHash(const QRStyle &style, std::size_t seed = 0) noexcept;
std::size_t qHash(const RGBAColor &color, std::size_t seed = 0) noexcept;

/// "#RRGGBB" with upper-case digits; alpha is left out. Each channel is
/// clamped to 0...1 (NaN counts as 0) and scaled to 0...255, halves rounding up.
QString hexString(const RGBAColor &color);

/// Localised title: "Square", "Rounded", "Dot", "Diamond".
QString displayName(ModuleShape shape);
/// Localised title: "Square", "Rounded", "Circle", "Leaf".
QString displayName(EyeShape shape);

} // namespace velmora
