#include "render/CairoOutline_p.h"

#include "render/SymbolPainter_p.h"

#include <QPainterPath>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>
#include <numbers>
#include <utility>

namespace velmora {

namespace {

// Writes an outline straight into a cairo context's current path. Vector
// targets get one cubic Bezier per quarter circle, as a QPainterPath holds
// them. Bitmap targets get polygons that stay within `flatness` user units of
// the true curve: the rasteriser's cost grows with every edge, and its own
// flattening of the Beziers made about twice the edges that tolerance needs.
class CairoPathSink final : public PathSink {
public:
    /// On vector targets, circles of a radius below `limit` are collected in
    /// `dots` (all of one radius) instead of being added to the path.
    void collectDots(StrokedModules *dots, double limit)
    {
        m_dots = dots;
        m_dotRadiusLimit = limit;
    }

    /// `flatness` 0 keeps curves; above 0 curves become polygons, except
    /// circles of a radius above `maxPolygonRadius` (both in user units).
    CairoPathSink(cairo_t *cr, double flatness, double maxPolygonRadius)
        : m_cr(cr)
        , m_flatness(flatness)
        , m_maxPolygonRadius(maxPolygonRadius)
    {
    }

    void moveTo(double x, double y) override { cairo_move_to(m_cr, x, y); }
    void lineTo(double x, double y) override { cairo_line_to(m_cr, x, y); }
    void closeSubpath() override { cairo_close_path(m_cr); }

    void arcTo(const QRectF &bounds, double startAngle, double sweepLength) override
    {
        const double r = bounds.width() / 2;
        const double cx = bounds.x() + r;
        const double cy = bounds.y() + r;
        const double start = startAngle * std::numbers::pi / 180;
        const double sweep = sweepLength * std::numbers::pi / 180;
        // QPainterPath's angles run as if y pointed down: angle a sits at
        // (cx + r cos a, cy - r sin a) in our y-up numbers.
        const double startX = cx + r * std::cos(start);
        const double startY = cy - r * std::sin(start);
        double x = 0, y = 0;
        cairo_get_current_point(m_cr, &x, &y);
        if (!cairo_has_current_point(m_cr) || std::abs(x - startX) > 1e-9
            || std::abs(y - startY) > 1e-9)
            cairo_line_to(m_cr, startX, startY);
        if (m_flatness <= 0) {
            const double h = 4.0 / 3.0 * std::tan(sweep / 4);
            const double end = start + sweep;
            const double c0 = std::cos(start), s0 = std::sin(start);
            const double c1 = std::cos(end), s1 = std::sin(end);
            cairo_curve_to(m_cr, cx + r * (c0 - h * s0), cy - r * (s0 + h * c0),
                           cx + r * (c1 + h * s1), cy - r * (s1 - h * c1), cx + r * c1,
                           cy - r * s1);
            return;
        }
        // Chords whose sagitta stays within the flatness; the end points lie
        // on the arc so that it still meets its straight edges.
        const int segments = arcSegments(r, std::abs(sweep));
        const Table &table = unitPoints(startAngle, sweepLength, segments);
        for (int i = 1; i <= segments; ++i)
            cairo_line_to(m_cr, cx + r * table.cos[i], cy - r * table.sin[i]);
    }

    void addCircle(const QRectF &bounds) override
    {
        const double r = bounds.width() / 2;
        const double cx = bounds.x() + r;
        const double cy = bounds.y() + bounds.height() / 2;
        if (m_flatness > 0 && r > m_maxPolygonRadius) {
            // QPainterPath's own Beziers, so cairo flattens exactly what it
            // always did for these.
            QPainterPath ellipse;
            ellipse.addEllipse(bounds);
            appendPath(m_cr, ellipse);
            return;
        }
        if (m_flatness <= 0 && m_dots && r < m_dotRadiusLimit
            && (m_dots->dotCentres.empty() || r == m_dots->dotRadius)) {
            m_dots->dotCentres.emplace_back(cx, cy);
            m_dots->dotRadius = r;
            return;
        }
        if (m_flatness <= 0) {
            cairo_move_to(m_cr, cx + r, cy);
            for (int quarter = 0; quarter < 4; ++quarter)
                arcTo(bounds, -90.0 * quarter, -90);
            cairo_close_path(m_cr);
            return;
        }
        // A regular polygon of the circle's area: its corners lie a little
        // outside the circle and its edge midpoints a little inside, both
        // within the flatness, so dots keep their weight.
        const auto [segments, radius] = circlePolygon(r);
        const Table &table = unitPoints(0, -360, segments);
        cairo_move_to(m_cr, cx + radius, cy);
        for (int i = 1; i < segments; ++i)
            cairo_line_to(m_cr, cx + radius * table.cos[i], cy - radius * table.sin[i]);
        cairo_close_path(m_cr);
    }

private:
    struct Table {
        double startAngle = 0, sweepLength = 0;
        int segments = 0;
        std::vector<double> cos, sin;
    };

    int arcSegments(double r, double sweep) const
    {
        if (!(r > m_flatness))
            return 1;
        const double step = 2 * std::acos(1 - m_flatness / r);
        return std::clamp(static_cast<int>(std::ceil(sweep / step - 1e-9)), 1, 64);
    }

    std::pair<int, double> circlePolygon(double r)
    {
        if (r == m_circleRadius)
            return {m_circleSegments, m_polygonRadius};
        int segments = 4;
        double radius = r;
        for (; segments < 256; ++segments) {
            const double half = std::numbers::pi / segments;
            radius = r * std::sqrt(std::numbers::pi / (segments * std::sin(half) * std::cos(half)));
            if (radius - r <= m_flatness && r - radius * std::cos(half) <= m_flatness)
                break;
        }
        m_circleRadius = r;
        m_circleSegments = segments;
        m_polygonRadius = radius;
        return {segments, radius};
    }

    // Every module shares a handful of arcs and one circle size, so their
    // sines and cosines are worked out once per sink.
    const Table &unitPoints(double startAngle, double sweepLength, int segments)
    {
        for (const Table &table : m_tables)
            if (table.startAngle == startAngle && table.sweepLength == sweepLength
                && table.segments == segments)
                return table;
        Table table{startAngle, sweepLength, segments, {}, {}};
        for (int i = 0; i <= segments; ++i) {
            const double a = (startAngle + sweepLength * i / segments) * std::numbers::pi / 180;
            table.cos.push_back(std::cos(a));
            table.sin.push_back(std::sin(a));
        }
        m_tables.push_back(std::move(table));
        return m_tables.back();
    }

    cairo_t *m_cr;
    double m_flatness;
    double m_maxPolygonRadius;
    StrokedModules *m_dots = nullptr;
    double m_dotRadiusLimit = 0;
    std::deque<Table> m_tables;
    double m_circleRadius = -1;
    int m_circleSegments = 0;
    double m_polygonRadius = 0;
};

// Large circles (the eyes of a big bitmap) keep cairo's own flattening of
// their Beziers: they are few, and finder-pattern readers proved sensitive to
// the slightly different edge of a polygon there.
constexpr double maxPolygonCirclePixels = 16;

bool opaque(const QRStyle &style)
{
    return deviceColor(style.foreground).alpha >= 1
           && (!style.gradientEnabled || deviceColor(style.foregroundEnd).alpha >= 1);
}

} // namespace

// The outline of the modules and eyes added to the context's current path:
// curves kept on vector surfaces, polygons within a quarter of a device pixel
// on bitmaps. Writing numbers is most of a PDF page's cost, so vector
// surfaces get the briefest outline of the same area:
// - touching square and rounded modules as one outline per region;
// - dots set aside as round-capped strokes of no length, four numbers each
//   instead of the 26 of four Beziers; dots never overlap each other or the
//   eyes, so painting them apart from the even-odd outline paints the same area;
// - opaque rounded modules set aside as region cores, filled and stroked at
//   once: two numbers per corner instead of eight. Fill and stroke overlap, so
//   a see-through colour would show the overlap darker; such modules keep
//   their curves.
StrokedModules addOutline(cairo_t *cr, const QRMatrix &matrix, const QRStyle &style,
                          const RenderLayout &layout)
{
    double flatness = 0;
    double maxPolygonRadius = 0;
    const bool bitmap = cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_IMAGE;
    if (bitmap) {
        double dx = 1, dy = 0;
        cairo_user_to_device_distance(cr, &dx, &dy);
        const double scale = std::hypot(dx, dy);
        if (scale > 0 && std::isfinite(scale)) {
            flatness = bitmapTolerance / scale;
            maxPolygonRadius = maxPolygonCirclePixels / scale;
        }
    }
    StrokedModules setAside;
    CairoPathSink sink(cr, flatness, maxPolygonRadius);
    if (bitmap) {
        modulePath(matrix, style, layout, sink);
        return setAside;
    }
    if (style.moduleShape == ModuleShape::rounded && opaque(style)) {
        PainterPathSink cores(setAside.cores);
        setAside.coreRadius = roundedModuleCores(matrix, layout, cores);
        if (setAside.coreRadius > 0) {
            eyesPath(matrix, style, layout, sink);
            return setAside;
        }
        setAside.cores.clear();
    }
    const double total = matrix.size + 2.0 * std::max(layout.quietZone, 0);
    // Eye circles are at least one and a half modules wide and nest inside
    // each other, so only circles smaller than a module are set aside.
    if (total > 0)
        sink.collectDots(&setAside, 0.5 * layout.rect.width() / total);
    mergedModulePath(matrix, style, layout, sink);
    return setAside;
}

void paintStrokedModules(cairo_t *cr, const StrokedModules &modules)
{
    if (modules.dotCentres.empty() && modules.cores.isEmpty())
        return;
    cairo_save(cr);
    cairo_new_path(cr);
    // A vector page writes strokes exactly; the tolerance only shapes cairo's
    // own estimate of where a stroke reaches, for which it cuts every cap and
    // join into a polygon, and that was most of the time of a page of dots. A
    // tenth of the radius keeps the estimate within a tenth of a dot.
    const double tolerance = cairo_get_tolerance(cr);
    const auto coarse = [&](double radius) {
        cairo_set_tolerance(cr, std::max(tolerance, 0.1 * radius));
    };
    if (!modules.dotCentres.empty()) {
        coarse(modules.dotRadius);
        cairo_set_line_width(cr, 2 * modules.dotRadius);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        for (const QPointF &centre : modules.dotCentres) {
            cairo_move_to(cr, centre.x(), centre.y());
            cairo_line_to(cr, centre.x(), centre.y());
        }
        cairo_stroke(cr);
    }
    if (!modules.cores.isEmpty()) {
        // A fill followed by a stroke of the same path is written as one
        // fill-and-stroke operation.
        appendPath(cr, modules.cores);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_fill_preserve(cr);
        coarse(modules.coreRadius);
        cairo_set_line_width(cr, 2 * modules.coreRadius);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

} // namespace velmora
