#include "render/SymbolPainter_p.h"

#include "render/CairoOutline_p.h"
#include "render/GradientFill_p.h"
#include "render/LogoImage_p.h"
#include "render/LogoPlate_p.h"

#include <QHashFunctions>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace velmora {

namespace {

void setSourceColor(cairo_t *cr, const RGBAColor &color)
{
    const DeviceColor c = deviceColor(color);
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}

void paintModules(cairo_t *cr, const QRStyle &style, double side,
                  const std::function<void(cairo_t *)> &clip,
                  const std::function<StrokedModules(cairo_t *)> &outline)
{
    if (!style.gradientEnabled) {
        const StrokedModules setAside = outline(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        setSourceColor(cr, style.foreground);
        cairo_fill(cr);
        paintStrokedModules(cr, setAside);
        return;
    }
    const CairoPattern gradient = createGradient(style, side);
    // Without a gradient the modules stay unpainted rather than taking some
    // other colour.
    if (!gradient)
        return;
    if (!fillGradientOnImage(cr, style, side, clip, outline)) {
        const StrokedModules setAside = outline(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_set_source(cr, gradient.get());
        cairo_fill(cr);
        paintStrokedModules(cr, setAside);
    }
}

} // namespace

DeviceColor deviceColor(const RGBAColor &color)
{
    const double components[] = {color.red, color.green, color.blue, color.alpha};
    for (double c : components)
        if (!std::isfinite(c))
            return DeviceColor{0, 0, 0, 1};
    // Each component goes to the nearest of the 256 steps a bitmap holds, the
    // value the hex form (and so the SVG) writes; left to the graphics
    // library, 0.07 would become 0x11 in the bitmap and 0x12 in the SVG.
    const auto step = [](double c) { return std::round(std::clamp(c, 0.0, 1.0) * 255.0) / 255.0; };
    return DeviceColor{step(color.red), step(color.green), step(color.blue), step(color.alpha)};
}

std::size_t qHash(const DeviceColor &color, std::size_t seed) noexcept
{
    return qHashMulti(seed, color.red, color.green, color.blue, color.alpha);
}

void appendPath(cairo_t *cr, const QPainterPath &path)
{
    const int count = path.elementCount();
    bool open = false;
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            if (open)
                cairo_close_path(cr);
            cairo_move_to(cr, e.x, e.y);
            open = true;
            break;
        case QPainterPath::LineToElement:
            cairo_line_to(cr, e.x, e.y);
            break;
        case QPainterPath::CurveToElement:
            if (i + 2 < count) {
                const QPainterPath::Element c2 = path.elementAt(i + 1);
                const QPainterPath::Element end = path.elementAt(i + 2);
                cairo_curve_to(cr, e.x, e.y, c2.x, c2.y, end.x, end.y);
            }
            i += 2;
            break;
        case QPainterPath::CurveToDataElement:
            break; // consumed with its CurveToElement
        }
    }
    if (open)
        cairo_close_path(cr);
}

namespace {

void paintLogoPlate(cairo_t *cr, const QRStyle &style, const RenderLayout &layout, bool modulesSpareThePlate)
{
    const LogoPlate plate = logoPlate(layout, style);
    if (!style.transparentBackground || !modulesSpareThePlate) {
        cairo_save(cr);
        appendPath(cr, plate.platePath());
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        if (style.transparentBackground) {
            cairo_clip(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_paint(cr);
        } else {
            setSourceColor(cr, style.background);
            cairo_fill(cr);
        }
        cairo_restore(cr);
    }
}

void paintLogoImage(cairo_t *cr, const QRStyle &style, const RenderLayout &layout, const QImage &logo)
{
    const QRectF target = logoPlate(layout, style).imageRect(QSizeF(logo.width(), logo.height()));
    // A degenerate square would put the whole context into an error state,
    // and so would one so small that scaling the image to it underflows to
    // nothing (a logo scale of 5e-324): below a thousandth of a pixel or
    // point, nothing would show anyway.
    constexpr double invisible = 1e-3;
    if (!(target.width() >= invisible) || !(target.height() >= invisible)
        || !std::isfinite(target.width()) || !std::isfinite(target.height())
        || !std::isfinite(target.x()) || !std::isfinite(target.y()))
        return;
    const bool bitmap = cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_IMAGE;
    const BitmapLogo prepared = bitmap ? reducedForBitmap(cr, logo, target) : BitmapLogo{logo, false};
    const QImage &image = prepared.image;
    const CairoSurface surface = surfaceForImage(image);
    if (!surface)
        return;
    cairo_save(cr);
    // The drawing space is y-up; the image's first row must land at the
    // visual top of its square, so flip back locally.
    cairo_translate(cr, target.x(), target.y() + target.height());
    cairo_scale(cr, target.width() / image.width(), -target.height() / image.height());
    cairo_set_source_surface(cr, surface.get(), 0, 0);
    if (bitmap)
        cairo_pattern_set_filter(cairo_get_source(cr),
                                 prepared.reduced ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_BEST);
    cairo_paint(cr);
    cairo_restore(cr);
}

} // namespace

void paintLogo(cairo_t *cr, const QRStyle &style, const RenderLayout &layout, const QImage &logo,
               bool modulesSpareThePlate)
{
    if (logo.isNull())
        return;
    paintLogoPlate(cr, style, layout, modulesSpareThePlate);
    paintLogoImage(cr, style, layout, logo);
}

namespace {

/// Turns the context's user space into the y-up drawing space of a symbol
/// `side` units tall; the caller has saved the state.
void enterDrawingSpace(cairo_t *cr, double side)
{
    // The geometry is built with y pointing up; flip once so that matrix row 0
    // lands at the visual top.
    cairo_translate(cr, 0, side);
    cairo_scale(cr, 1, -1);
    // The same flatness for what cairo flattens itself (the logo plate).
    // Vector targets keep their curves and ignore this.
    if (cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_IMAGE)
        cairo_set_tolerance(cr, bitmapTolerance);
}

} // namespace

bool paintInkCoverage(cairo_t *cr, const QRMatrix &matrix, const QRStyle &style, double side)
{
    if (style.gradientEnabled || style.hasLogo())
        return false;
    cairo_save(cr);
    enterDrawingSpace(cr, side);
    const RenderLayout layout = squareLayout(matrix, style, side);
    const StrokedModules setAside = addOutline(cr, matrix, style, layout);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_fill(cr);
    cairo_restore(cr);
    return setAside.dotCentres.empty() && setAside.cores.isEmpty();
}

void paintSymbol(cairo_t *cr, const QRMatrix &matrix, const QRStyle &style, double side, SymbolLayers layers)
{
    cairo_save(cr);
    enterDrawingSpace(cr, side);

    const RenderLayout layout = squareLayout(matrix, style, side);
    if (layers == SymbolLayers::logoImageOnly) {
        if (const std::optional<QImage> logo = decodeLogo(style); logo && !logo->isNull())
            paintLogoImage(cr, style, layout, *logo);
        cairo_restore(cr);
        return;
    }

    if (!style.transparentBackground) {
        setSourceColor(cr, style.background);
        cairo_rectangle(cr, 0, 0, side, side);
        cairo_fill(cr);
    }

    const std::optional<QImage> logo = decodeLogo(style);
    const bool cutOut = logo && style.transparentBackground;

    // The plate is cut out of the modules by clipping instead of clearing it
    // afterwards: clearing has no vector form and would turn a PDF page into
    // a bitmap.
    const auto clip = [&](cairo_t *context) {
        if (!cutOut)
            return;
        cairo_rectangle(context, 0, 0, side, side);
        appendPath(context, logoPlate(layout, style).platePath());
        cairo_set_fill_rule(context, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_clip(context);
    };
    cairo_save(cr);
    clip(cr);
    paintModules(cr, style, side, clip,
                 [&](cairo_t *context) { return addOutline(context, matrix, style, layout); });
    cairo_restore(cr);

    if (logo && !logo->isNull()) {
        paintLogoPlate(cr, style, layout, cutOut);
        if (layers == SymbolLayers::all)
            paintLogoImage(cr, style, layout, *logo);
    }

    cairo_restore(cr);
}

} // namespace velmora
