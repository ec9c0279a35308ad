#pragma once

// The plate behind the logo: a square centred on the symbol, as wide as the
// logo plus its padding on each side, with rounded corners, and the square
// the logo image is fitted into. Every output draws it from here, and the
// logo check measures what it covers.

#include "render/ModuleGeometry_p.h"
#include "style/QRStyle.h"

#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

namespace velmora {

/// The logo plate and the square the logo image is fitted into, in the units
/// of the layout's target square.
struct LogoPlate {
    QRectF plate;            ///< centred on the target square; side never negative
    double cornerRadius = 0; ///< at most half the side; 0 means square corners
    QRectF imageSquare;      ///< the plate inset by the padding; side never negative
    bool operator==(const LogoPlate &) const = default;
    /// The plate outline: a rounded square, or the plain square when the radius is 0.
    QPainterPath platePath() const;
    /// The same outline written to `sink`.
    void platePath(PathSink &sink) const;
    /// Where an image of the given pixel size lands: aspect-fitted and centred
    /// in the image square (the whole square when a side is below 1 pixel).
    QRectF imageRect(QSizeF pixelSize) const;
};

/// A logo scale or padding as drawn: within -1...1, where a logo is as wide
/// as the symbol and its margin as wide again. A hand-edited file may hold
/// any number; beyond that range nothing would look different, but the sizes
/// would overflow what the graphics library can draw.
double drawnLogoFraction(double fraction);

/// Plate side span x (logoScale + 2 x logoPadding), corner radius
/// min(side / 2, side x logoCornerRadius), image side span x logoScale, with
/// scale and padding taken through drawnLogoFraction.
/// Reads only the style's logo numbers; whether the logo decodes is the caller's concern.
LogoPlate logoPlate(const RenderLayout &layout, const QRStyle &style);

} // namespace velmora
