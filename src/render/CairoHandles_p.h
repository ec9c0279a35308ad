#pragma once

// Owning holders for cairo objects: each drops its reference when it goes out
// of scope, on every return path. cairo reports failures through the object's
// status rather than a null pointer, so a holder is checked with
// cairo_*_status like the bare object.

#include <cairo.h>

#include <memory>

namespace velmora {

struct CairoContextRelease {
    void operator()(cairo_t *cr) const { cairo_destroy(cr); }
};
struct CairoSurfaceRelease {
    void operator()(cairo_surface_t *surface) const { cairo_surface_destroy(surface); }
};
struct CairoPatternRelease {
    void operator()(cairo_pattern_t *pattern) const { cairo_pattern_destroy(pattern); }
};

using CairoContext = std::unique_ptr<cairo_t, CairoContextRelease>;
using CairoSurface = std::unique_ptr<cairo_surface_t, CairoSurfaceRelease>;
using CairoPattern = std::unique_ptr<cairo_pattern_t, CairoPatternRelease>;

} // namespace velmora
