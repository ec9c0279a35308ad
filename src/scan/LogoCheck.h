#pragma once

// The check on the logo that needs its pixels: whether the bytes a style
// carries decode at all. It lives beside the renderer, which owns decoding;
// the other style checks judge numbers only.

#include "scan/StyleChecks.h"

namespace velmora {

/// Fires when the style carries logo bytes (possibly empty) that no image
/// reader decodes, or an image over the decoding limits (LogoImport.h):
/// every output then draws the code without the logo. The message says which.
std::optional<StyleWarning> logoUnreadable(const QRStyle &style);

/// `style` as every output draws it: without a logo that logoUnreadable
/// refuses, which takes its plate with it. The checks of the logo's size
/// judge this, so that a refused logo gets no advice to shrink it.
QRStyle styleAsDrawn(const QRStyle &style);

} // namespace velmora
