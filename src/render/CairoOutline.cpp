#include "render/CairoOutline.h"

#include "render/SymbolPainter.h"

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
    void collectDots(Dots *dots, double limit)
    {
        m_dots = dots;
        m_dotRadiusLimit = limit;
    }

    /// `flatness` 0 keeps curves; above 0 curves become polygons, except
    /// circles of a radius above `maxPolygonRadius` (both in user units).
    CairoPathSink(cairo_t *cr, double flatness, double maxPolygonRadius)
        : m_cr(cr), m_flatness(flatness), m_maxPolygonRadius(maxPolygonRadius)
    {
    }

    // On vector targets a subpath of straight lines is held back until it
    // closes: a plain square that continues the previous one along its row
    // joins it as one rectangle. The filled area is the same, and a PDF page
    // writes a run of squares as 8 numbers instead of 8 per module.
    void moveTo(double x, double y) override
    {
        flushLines();
        if (m_flatness > 0) {
            cairo_move_to(m_cr, x, y);
            return;
        }
        m_lines.assign(1, QPointF(x, y));
        m_holding = true;
    }
    void lineTo(double x, double y) override
    {
        if (m_holding)
            m_lines.emplace_back(x, y);
        else
            cairo_line_to(m_cr, x, y);
    }
    void closeSubpath() override
    {
        if (!m_holding) {
            cairo_close_path(m_cr);
            return;
        }
        m_holding = false;
        if (takeSquare())
            return;
        flushRun();
        emitLines();
        cairo_close_path(m_cr);
    }
    /// Writes whatever is still held back; call once the outline is complete.
    void finish()
    {
        flushLines();
        flushRun();
    }

    void arcTo(const QRectF &bounds, double startAngle, double sweepLength) override
    {
        flushLines();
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
        flushLines();
        flushRun();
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
            && (m_dots->centres.empty() || r == m_dots->radius)) {
            m_dots->centres.emplace_back(cx, cy);
            m_dots->radius = r;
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
    // An open held-back subpath goes out as it is, after any pending run.
    void flushLines()
    {
        if (!m_holding)
            return;
        m_holding = false;
        flushRun();
        emitLines();
    }

    void emitLines()
    {
        cairo_move_to(m_cr, m_lines.front().x(), m_lines.front().y());
        for (std::size_t i = 1; i < m_lines.size(); ++i)
            cairo_line_to(m_cr, m_lines[i].x(), m_lines[i].y());
        m_lines.clear();
    }

    // A closed subpath drawn like a module square (lower-left, lower-right,
    // upper-right, upper-left) joins or starts the pending run.
    bool takeSquare()
    {
        // The outline may walk back to its start before closing.
        if (m_lines.size() == 5 && m_lines[4] == m_lines[0])
            m_lines.pop_back();
        if (m_lines.size() != 4)
            return false;
        const QPointF &a = m_lines[0], &b = m_lines[1], &c = m_lines[2], &d = m_lines[3];
        if (a.y() != b.y() || c.y() != d.y() || b.x() != c.x() || d.x() != a.x() || !(b.x() > a.x())
            || !(c.y() > a.y()))
            return false;
        const QRectF square(a, c);
        const double gap = std::abs(square.left() - m_run.right());
        if (m_hasRun && square.top() == m_run.top() && square.bottom() == m_run.bottom()
            && gap <= 1e-9 * std::max(1.0, std::abs(square.left()))) {
            m_run.setRight(square.right());
        } else {
            flushRun();
            m_run = square;
            m_hasRun = true;
        }
        m_lines.clear();
        return true;
    }

    void flushRun()
    {
        if (!m_hasRun)
            return;
        m_hasRun = false;
        cairo_move_to(m_cr, m_run.left(), m_run.top());
        cairo_line_to(m_cr, m_run.right(), m_run.top());
        cairo_line_to(m_cr, m_run.right(), m_run.bottom());
        cairo_line_to(m_cr, m_run.left(), m_run.bottom());
        cairo_close_path(m_cr);
    }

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
    Dots *m_dots = nullptr;
    double m_dotRadiusLimit = 0;
    std::vector<QPointF> m_lines;
    bool m_holding = false;
    QRectF m_run;
    bool m_hasRun = false;
    std::deque<Table> m_tables;
    double m_circleRadius = -1;
    int m_circleSegments = 0;
    double m_polygonRadius = 0;
};

// Large circles (the eyes of a big bitmap) keep cairo's own flattening of
// their Beziers: they are few, and finder-pattern readers proved sensitive to
// the slightly different edge of a polygon there.
constexpr double maxPolygonCirclePixels = 16;

} // namespace

// The outline of the modules and eyes added to the context's current path:
// curves kept on vector surfaces, polygons within a quarter of a device pixel
// on bitmaps. On vector surfaces the dot modules are returned instead: a dot
// as a round-capped stroke of no length takes a PDF page two numbers instead
// of the 26 of four Beziers, and writing numbers is most of a page's cost.
// Dots never overlap each other or the eyes, so painting them apart from the
// even-odd outline paints the same area.
Dots addOutline(cairo_t *cr, const QRMatrix &matrix, const QRStyle &style,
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
    Dots dots;
    CairoPathSink sink(cr, flatness, maxPolygonRadius);
    const int total = matrix.size + 2 * std::max(layout.quietZone, 0);
    // Eye circles are at least one and a half modules wide and nest inside
    // each other, so only circles smaller than a module are set aside.
    if (!bitmap && total > 0)
        sink.collectDots(&dots, 0.5 * layout.rect.width() / total);
    modulePath(matrix, style, layout, sink);
    sink.finish();
    return dots;
}

// Paints set-aside dots with the context's current source.
void paintDots(cairo_t *cr, const Dots &dots)
{
    if (dots.centres.empty())
        return;
    cairo_save(cr);
    cairo_set_line_width(cr, 2 * dots.radius);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (const QPointF &centre : dots.centres) {
        cairo_move_to(cr, centre.x(), centre.y());
        cairo_line_to(cr, centre.x(), centre.y());
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

} // namespace velmora
