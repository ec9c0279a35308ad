#include "render/SymbolPainter.h"

#include <QBuffer>
#include <QColorSpace>
#include <QHashFunctions>
#include <QImageReader>
#include <QMutex>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>
#include <functional>
#include <numbers>

namespace velmora {

namespace {

// Curves on bitmaps are flattened to within a quarter pixel: a polygon that
// strays that little from the circle is below what the anti-aliasing shows.
constexpr double bitmapTolerance = 0.25;

void setSourceColor(cairo_t *cr, const RGBAColor &color)
{
    const DeviceColor c = deviceColor(color);
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}

// Linear gradient across the whole square, from `foreground` to
// `foregroundEnd`. In the y-up space an angle of 0 runs left to right and 90
// runs top to bottom as seen; both end colours extend past the end points.
// Nothing when the library cannot build it (e.g. a non-finite angle).
cairo_pattern_t *createGradient(const QRStyle &style, double side)
{
    const double theta = style.gradientAngle * std::numbers::pi / 180.0;
    const double mid = side / 2.0;
    const double radius = side / 2.0;
    const double dx = radius * std::cos(theta);
    const double dy = radius * std::sin(theta);
    cairo_pattern_t *pattern = cairo_pattern_create_linear(mid - dx, mid + dy, mid + dx, mid - dy);
    const DeviceColor from = deviceColor(style.foreground);
    const DeviceColor to = deviceColor(style.foregroundEnd);
    cairo_pattern_add_color_stop_rgba(pattern, 0.0, from.red, from.green, from.blue, from.alpha);
    cairo_pattern_add_color_stop_rgba(pattern, 1.0, to.red, to.green, to.blue, to.alpha);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    if (cairo_pattern_status(pattern) != CAIRO_STATUS_SUCCESS || !std::isfinite(theta)) {
        cairo_pattern_destroy(pattern);
        return nullptr;
    }
    return pattern;
}

// Dot modules set aside from a vector outline: centres in user units and the
// one radius they share.
struct Dots {
    std::vector<QPointF> centres;
    double radius = 0;
};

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

// 8-bit product with rounding, a * b / 255, as the compositing library does it.
inline unsigned mul255(unsigned a, unsigned b)
{
    const unsigned t = a * b + 0x80;
    return (t + (t >> 8)) >> 8;
}

// Gradient colour stops the way the compositing library holds them: alpha on
// 0...255 and colour on 0...1, both as straight lines in the position t.
struct GradientRamp {
    float alphaSlope, alphaBase;
    float redSlope, redBase, greenSlope, greenBase, blueSlope, blueBase;

    explicit GradientRamp(const QRStyle &style)
    {
        // Colours pass through 16 bits on their way into the library.
        const auto to16 = [](double c) { return static_cast<unsigned>(c * (65535.0 - 1e-5)); };
        const DeviceColor from = deviceColor(style.foreground);
        const DeviceColor to = deviceColor(style.foregroundEnd);
        alphaBase = to16(from.alpha) / 257.0f;
        alphaSlope = to16(to.alpha) / 257.0f - alphaBase;
        redBase = to16(from.red) / 65535.0f;
        redSlope = to16(to.red) / 65535.0f - redBase;
        greenBase = to16(from.green) / 65535.0f;
        greenSlope = to16(to.green) / 65535.0f - greenBase;
        blueBase = to16(from.blue) / 65535.0f;
        blueSlope = to16(to.blue) / 65535.0f - blueBase;
    }

    /// Premultiplied ARGB32 at position t, which is clamped to 0...1.
    std::uint32_t at(float t) const
    {
        t = std::clamp(t, 0.0f, 1.0f);
        const float a = alphaSlope * t + alphaBase;
        const auto channel = [a, t](float slope, float base) {
            return static_cast<std::uint32_t>(a * (slope * t + base) + 0.5f);
        };
        return static_cast<std::uint32_t>(a + 0.5f) << 24 | channel(redSlope, redBase) << 16
            | channel(greenSlope, greenBase) << 8 | channel(blueSlope, blueBase);
    }
};

// Bitmap gradient fill in two passes: the outline's coverage is rasterised
// once into an 8-bit mask, then one sweep blends the gradient through it.
// Filling the outline with the gradient as its source computed the gradient
// over each scanline's whole extent and cost more than the rasterising; the
// result is the same to within one step of rounding. False when the target
// is not a 32-bit image, leaving the context untouched for the general path.
bool fillGradientOnImage(cairo_t *cr, const QRStyle &style, double side,
                         const std::function<void(cairo_t *)> &clip,
                         const std::function<Dots(cairo_t *)> &outline)
{
    cairo_surface_t *target = cairo_get_target(cr);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE
        || cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32)
        return false;
    const int width = cairo_image_surface_get_width(target);
    const int height = cairo_image_surface_get_height(target);

    cairo_surface_t *mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cairo_t *mc = cairo_create(mask);
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    cairo_set_matrix(mc, &matrix);
    cairo_set_tolerance(mc, cairo_get_tolerance(cr));
    cairo_set_antialias(mc, cairo_get_antialias(cr));
    clip(mc);
    outline(mc);
    cairo_set_fill_rule(mc, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(mc);
    const bool masked = cairo_status(mc) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(mc);
    cairo_surface_flush(mask);
    if (!masked || cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(mask);
        return false;
    }

    // Gradient axis in device pixels; t is sampled at pixel centres.
    const double theta = style.gradientAngle * std::numbers::pi / 180.0;
    const double mid = side / 2.0;
    double x0 = mid - mid * std::cos(theta), y0 = mid + mid * std::sin(theta);
    double x1 = mid + mid * std::cos(theta), y1 = mid - mid * std::sin(theta);
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double length2 = dx * dx + dy * dy;
    const double stepX = length2 > 0 ? dx / length2 : 0;
    const double stepY = length2 > 0 ? dy / length2 : 0;
    const GradientRamp ramp(style);

    cairo_surface_flush(target);
    unsigned char *pixels = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    const unsigned char *coverage = cairo_image_surface_get_data(mask);
    const int maskStride = cairo_image_surface_get_stride(mask);
    for (int y = 0; y < height; ++y) {
        const unsigned char *m = coverage + static_cast<std::ptrdiff_t>(y) * maskStride;
        auto *d = reinterpret_cast<std::uint32_t *>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
        const double rowT = (0.5 - x0) * stepX + (y + 0.5 - y0) * stepY;
        for (int x = 0; x < width; ++x) {
            const unsigned cover = m[x];
            if (cover == 0)
                continue;
            std::uint32_t s = ramp.at(static_cast<float>(rowT + x * stepX));
            if (cover != 255)
                s = mul255(s >> 24, cover) << 24 | mul255((s >> 16) & 0xff, cover) << 16
                    | mul255((s >> 8) & 0xff, cover) << 8 | mul255(s & 0xff, cover);
            const unsigned inverse = 255 - (s >> 24);
            if (inverse == 0) {
                d[x] = s;
                continue;
            }
            const std::uint32_t o = d[x];
            const auto over = [&](int shift) {
                return std::min(255u, ((s >> shift) & 0xff) + mul255((o >> shift) & 0xff, inverse))
                    << shift;
            };
            d[x] = over(24) | over(16) | over(8) | over(0);
        }
    }
    cairo_surface_mark_dirty(target);
    cairo_surface_destroy(mask);
    return true;
}

void paintModules(cairo_t *cr, const QRStyle &style, double side,
                  const std::function<void(cairo_t *)> &clip,
                  const std::function<Dots(cairo_t *)> &outline)
{
    if (!style.gradientEnabled) {
        const Dots dots = outline(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        setSourceColor(cr, style.foreground);
        cairo_fill(cr);
        paintDots(cr, dots);
        return;
    }
    cairo_pattern_t *gradient = createGradient(style, side);
    // Without a gradient the modules stay unpainted rather than taking some
    // other colour.
    if (!gradient)
        return;
    if (!fillGradientOnImage(cr, style, side, clip, outline)) {
        const Dots dots = outline(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_set_source(cr, gradient);
        cairo_fill(cr);
        paintDots(cr, dots);
    }
    cairo_pattern_destroy(gradient);
}

const cairo_user_data_key_t logoImageKey{};

// Wraps the image's pixels as a cairo surface that keeps its own reference to
// the image: a PDF surface may hold the source until the document is finished.
cairo_surface_t *surfaceForImage(const QImage &image)
{
    auto *holder = new QImage(image);
    // cairo only reads source surfaces, so the shared pixels are not detached.
    cairo_surface_t *surface = cairo_image_surface_create_for_data(
        const_cast<uchar *>(holder->constBits()), CAIRO_FORMAT_ARGB32, holder->width(),
        holder->height(), static_cast<int>(holder->bytesPerLine()));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS
        || cairo_surface_set_user_data(surface, &logoImageKey, holder,
                                       [](void *p) { delete static_cast<QImage *>(p); })
            != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        delete holder;
        return nullptr;
    }
    return surface;
}

bool positiveFinite(double v)
{
    return std::isfinite(v) && v > 0;
}

// The logo shrunk to the pixels it covers when it is larger: Qt's
// area-averaging reduction does the shrinking, which leaves placing it at a
// fractional position, a step the bilinear filter does at full quality. The
// best filter on the full image cost more than all the modules (and half a
// second for a 3000-pixel logo). Logos no larger than their square are scaled
// up with the best filter as they are. Vector targets keep the full image.
struct BitmapLogo {
    QImage image;
    bool reduced = false;
};

BitmapLogo reducedForBitmap(cairo_t *cr, const QImage &logo, const QRectF &target)
{
    double width = target.width();
    double height = target.height();
    cairo_user_to_device_distance(cr, &width, &height);
    const int pixelsWide = static_cast<int>(std::ceil(std::abs(width)));
    const int pixelsHigh = static_cast<int>(std::ceil(std::abs(height)));
    if (pixelsWide < 1 || pixelsHigh < 1 || logo.width() <= pixelsWide
        || logo.height() <= pixelsHigh)
        return {logo, false};
    return {logo.scaled(pixelsWide, pixelsHigh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_ARGB32_Premultiplied),
            true};
}

} // namespace

DeviceColor deviceColor(const RGBAColor &color)
{
    const double components[] = {color.red, color.green, color.blue, color.alpha};
    for (double c : components)
        if (!std::isfinite(c))
            return DeviceColor{0, 0, 0, 1};
    return DeviceColor{std::clamp(color.red, 0.0, 1.0), std::clamp(color.green, 0.0, 1.0),
                       std::clamp(color.blue, 0.0, 1.0), std::clamp(color.alpha, 0.0, 1.0)};
}

std::size_t qHash(const DeviceColor &color, std::size_t seed) noexcept
{
    return qHashMulti(seed, color.red, color.green, color.blue, color.alpha);
}

namespace {

std::optional<QImage> decodeLogoBytes(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    reader.setAutoTransform(true); // honour the camera's orientation tag
    QImage image = reader.read();
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return std::nullopt;
    // Our outputs are sRGB; a logo tagged with a wider space is converted so
    // its colours keep their look.
    if (image.colorSpace().isValid() && image.colorSpace() != QColorSpace(QColorSpace::SRgb))
        image.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace

std::optional<QImage> decodeLogo(const QRStyle &style)
{
    if (!style.logoData || style.logoData->isEmpty())
        return std::nullopt;
    // The preview repaints the same logo on every keystroke; decoding it took
    // a tenth of a render. The last bytes and their image are kept, and since
    // the image follows from the bytes alone, callers see no difference.
    static QMutex mutex;
    static QByteArray lastBytes;
    static std::optional<QImage> lastImage;
    {
        const QMutexLocker locker(&mutex);
        if (!lastBytes.isNull() && lastBytes == *style.logoData)
            return lastImage;
    }
    std::optional<QImage> image = decodeLogoBytes(*style.logoData);
    const QMutexLocker locker(&mutex);
    lastBytes = *style.logoData;
    lastImage = image;
    return image;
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

void paintLogo(cairo_t *cr, const QRStyle &style, const RenderLayout &layout, const QImage &logo,
               bool modulesSpareThePlate)
{
    if (logo.isNull())
        return;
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

    const QRectF target = plate.imageRect(QSizeF(logo.width(), logo.height()));
    // A degenerate square would put the whole context into an error state.
    if (!positiveFinite(target.width()) || !positiveFinite(target.height())
        || !std::isfinite(target.x()) || !std::isfinite(target.y()))
        return;
    const bool bitmap = cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_IMAGE;
    const BitmapLogo prepared = bitmap ? reducedForBitmap(cr, logo, target) : BitmapLogo{logo, false};
    const QImage &image = prepared.image;
    cairo_surface_t *surface = surfaceForImage(image);
    if (!surface)
        return;
    cairo_save(cr);
    // The drawing space is y-up; the image's first row must land at the
    // visual top of its square, so flip back locally.
    cairo_translate(cr, target.x(), target.y() + target.height());
    cairo_scale(cr, target.width() / image.width(), -target.height() / image.height());
    cairo_set_source_surface(cr, surface, 0, 0);
    if (bitmap)
        cairo_pattern_set_filter(cairo_get_source(cr),
                                 prepared.reduced ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_BEST);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
}

void paintSymbol(cairo_t *cr, const QRMatrix &matrix, const QRStyle &style, double side)
{
    cairo_save(cr);
    // The geometry is built with y pointing up; flip once so that matrix row 0
    // lands at the visual top.
    cairo_translate(cr, 0, side);
    cairo_scale(cr, 1, -1);
    // The same flatness for what cairo flattens itself (the logo plate).
    // Vector targets keep their curves and ignore this.
    if (cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_IMAGE)
        cairo_set_tolerance(cr, bitmapTolerance);

    const RenderLayout layout{QRectF(0, 0, side, side), matrix, std::max(style.quietZone, 0)};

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

    if (logo)
        paintLogo(cr, style, layout, *logo, cutOut);

    cairo_restore(cr);
}

} // namespace velmora
