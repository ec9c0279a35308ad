#include "render/GradientFill_p.h"

#include "render/SymbolPainter_p.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numbers>

namespace velmora {

namespace {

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

    /// Whether both ends, and so every colour between, come out opaque.
    bool opaque() const { return within(0.0f) >> 24 == 0xff && within(1.0f) >> 24 == 0xff; }

    /// at(rowT + x * stepX) for x in [first, first + count), to out[0...count).
    /// t only grows or only shrinks along the run, so when both ends lie in
    /// 0...1 every t does: the loop then needs no clamping, has no branches,
    /// and the compiler vectorises it.
    void fill(std::uint32_t *out, double rowT, double stepX, int first, int count) const
    {
        const float firstT = static_cast<float>(rowT + first * stepX);
        const float lastT = static_cast<float>(rowT + (first + count - 1) * stepX);
        if (firstT >= 0.0f && firstT <= 1.0f && lastT >= 0.0f && lastT <= 1.0f) {
            int i = 0;
            for (; i + 8 <= count; i += 8)
                for (int k = 0; k < 8; ++k)
                    out[i + k] = within(static_cast<float>(rowT + (first + i + k) * stepX));
            for (; i < count; ++i)
                out[i] = within(static_cast<float>(rowT + (first + i) * stepX));
            return;
        }
        for (int i = 0; i < count; ++i)
            out[i] = at(static_cast<float>(rowT + (first + i) * stepX));
    }

    /// Premultiplied ARGB32 at position t, which is clamped to 0...1.
    std::uint32_t at(float t) const { return within(std::clamp(t, 0.0f, 1.0f)); }

private:
    /// at(t) for t in 0...1. Every value lies in 0...255.5, so the signed
    /// conversion, which vectorises, gives what an unsigned one would.
    std::uint32_t within(float t) const
    {
        const float a = alphaSlope * t + alphaBase;
        const auto channel = [a, t](float slope, float base) {
            return static_cast<std::uint32_t>(static_cast<std::int32_t>(a * (slope * t + base) + 0.5f));
        };
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(a + 0.5f)) << 24
               | channel(redSlope, redBase) << 16 | channel(greenSlope, greenBase) << 8
               | channel(blueSlope, blueBase);
    }
};

/// The end of the run of `value` that starts at mask[x], looked at eight
/// bytes at a time.
int runEnd(const unsigned char *mask, int x, int width, unsigned char value)
{
    const std::uint64_t eight = 0x0101010101010101u * value;
    for (std::uint64_t word = 0; x + 8 <= width; x += 8) {
        std::memcpy(&word, mask + x, 8);
        if (word != eight)
            break;
    }
    while (x < width && mask[x] == value)
        ++x;
    return x;
}

} // namespace

double gradientRadians(const QRStyle &style)
{
    return std::fmod(style.gradientAngle, 360.0) * std::numbers::pi / 180.0;
}

// Linear gradient across the whole square, from `foreground` to
// `foregroundEnd`. In the y-up space an angle of 0 runs left to right and 90
// runs top to bottom as seen; both end colours extend past the end points.
// Nothing when the library cannot build it (e.g. a non-finite angle).
CairoPattern createGradient(const QRStyle &style, double side)
{
    const double theta = gradientRadians(style);
    const double mid = side / 2.0;
    const double radius = side / 2.0;
    const double dx = radius * std::cos(theta);
    const double dy = radius * std::sin(theta);
    CairoPattern pattern(cairo_pattern_create_linear(mid - dx, mid + dy, mid + dx, mid - dy));
    const DeviceColor from = deviceColor(style.foreground);
    const DeviceColor to = deviceColor(style.foregroundEnd);
    cairo_pattern_add_color_stop_rgba(pattern.get(), 0.0, from.red, from.green, from.blue, from.alpha);
    cairo_pattern_add_color_stop_rgba(pattern.get(), 1.0, to.red, to.green, to.blue, to.alpha);
    cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
    if (cairo_pattern_status(pattern.get()) != CAIRO_STATUS_SUCCESS || !std::isfinite(theta))
        return nullptr;
    return pattern;
}

// Bitmap gradient fill in two passes: the outline's coverage is rasterised
// once into an 8-bit mask, then one sweep blends the gradient through it.
// Filling the outline with the gradient as its source computed the gradient
// over each scanline's whole extent and cost more than the rasterising; the
// result is the same to within one step of rounding. False when the target
// is not a 32-bit image, leaving the context untouched for the general path.
bool fillGradientOnImage(cairo_t *cr, const QRStyle &style, double side,
                         const std::function<void(cairo_t *)> &clip,
                         const std::function<StrokedModules(cairo_t *)> &outline)
{
    cairo_surface_t *target = cairo_get_target(cr);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE
        || cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32)
        return false;
    const int width = cairo_image_surface_get_width(target);
    const int height = cairo_image_surface_get_height(target);

    const CairoSurface mask(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height));
    CairoContext mc(cairo_create(mask.get()));
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    cairo_set_matrix(mc.get(), &matrix);
    cairo_set_tolerance(mc.get(), cairo_get_tolerance(cr));
    cairo_set_antialias(mc.get(), cairo_get_antialias(cr));
    clip(mc.get());
    outline(mc.get());
    cairo_set_fill_rule(mc.get(), CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(mc.get());
    const bool masked = cairo_status(mc.get()) == CAIRO_STATUS_SUCCESS;
    mc.reset(); // drawing done: the mask's pixels are read below
    cairo_surface_flush(mask.get());
    if (!masked || cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS)
        return false;

    // Gradient axis in device pixels; t is sampled at pixel centres.
    const double theta = gradientRadians(style);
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
    const bool opaque = ramp.opaque();

    cairo_surface_flush(target);
    unsigned char *pixels = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    const unsigned char *coverage = cairo_image_surface_get_data(mask.get());
    const int maskStride = cairo_image_surface_get_stride(mask.get());
    for (int y = 0; y < height; ++y) {
        const unsigned char *m = coverage + static_cast<std::ptrdiff_t>(y) * maskStride;
        auto *d = reinterpret_cast<std::uint32_t *>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
        const double rowT = (0.5 - x0) * stepX + (y + 0.5 - y0) * stepY;
        for (int x = 0; x < width; ++x) {
            const unsigned cover = m[x];
            if (cover == 0) {
                // Most of a row is uncovered: skipped eight pixels at a time.
                x = runEnd(m, x, width, 0x00) - 1;
                continue;
            }
            if (cover == 255 && opaque) {
                // Inside the modules: the gradient alone, a run at a time.
                const int end = runEnd(m, x, width, 0xff);
                ramp.fill(d + x, rowT, stepX, x, end - x);
                x = end - 1;
                continue;
            }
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
    return true;
}

} // namespace velmora
