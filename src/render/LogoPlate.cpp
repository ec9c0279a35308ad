/*
 * Derives the logo plate and the image square from the layout's span and the style's logo numbers,
 * and builds the plate outline for any path sink.
 */
#include "render/LogoPlate_p.h"

#include "render/OutlineShapes_p.h"

#include <algorithm>
#include <cmath>

namespace velmora {

void LogoPlate::platePath(PathSink &path) const
{
    if (cornerRadius > 0)
        addRoundedSquare(path, plate, cornerRadius, allCornersRounded);
    else
        addPlainSquare(path, plate);
}

QPainterPath LogoPlate::platePath() const
{
    QPainterPath path;
    PainterPathSink sink(path);
    platePath(sink);
    return path;
}

QRectF LogoPlate::imageRect(QSizeF pixelSize) const
{
    // A side below 1 pixel would make the scale huge or infinite, so the whole square is used
    // instead.
    if (pixelSize.width() < 1 || pixelSize.height() < 1)
        return imageSquare;
    // The smaller ratio fits the image inside the square. A 200 × 100 image in a 100-unit square
    // gives scale 0.5 and draws 100 × 50, so it starts 25 units down.
    const double scale = std::min(imageSquare.width() / pixelSize.width(),
                                  imageSquare.height() / pixelSize.height());
    const QSizeF drawn = pixelSize * scale;
    const QPointF centre = imageSquare.center();
    return QRectF(centre.x() - drawn.width() / 2, centre.y() - drawn.height() / 2, drawn.width(),
                  drawn.height());
}

double drawnLogoFraction(double fraction)
{
    // NaN and infinity become 0, so the logo and its padding vanish.
    return std::isfinite(fraction) ? std::clamp(fraction, -1.0, 1.0) : 0.0;
}

LogoPlate logoPlate(const RenderLayout &layout, const QRStyle &style)
{
    const double span = layout.span();
    const double scale = drawnLogoFraction(style.logoScale);
    const double padding = drawnLogoFraction(style.logoPadding);
    // Negative scales or paddings come only from hand-edited files; an inside-out
    // square would flip the plate, so such a plate collapses to nothing instead.
    const double side = std::max(0.0, span * (scale + 2 * padding));
    const double imageSide = std::max(0.0, span * scale);
    const QPointF centre = layout.rect.center();

    LogoPlate result;
    result.plate = QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side);
    // The corner fraction is not passed through drawnLogoFraction. The clamps keep the radius
    // between 0 and half the side, so a negative fraction gives square corners.
    result.cornerRadius = std::max(0.0, std::min(side / 2, side * style.logoCornerRadius));
    result.imageSquare =
        QRectF(centre.x() - imageSide / 2, centre.y() - imageSide / 2, imageSide, imageSide);
    return result;
}

} // namespace velmora
