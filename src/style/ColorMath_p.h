#pragma once

// Colour arithmetic for the colour picker: sRGB <-> hue/saturation/brightness
// (the hexcone model) and the six-digit hex text the picker shows and reads.
// Pure functions; nothing here needs a display.

#include "style/QRStyle.h"

#include <QString>

#include <optional>

namespace velmora {

/// Hue, saturation and brightness (value), each 0...1. Hue is a fraction of
/// the colour circle: 0 red, 1/3 green, 2/3 blue.
struct HSB {
    double hue = 0;
    double saturation = 1;
    double brightness = 1;
    bool operator==(const HSB &) const = default;
};

/// The hexcone conversion. Greys (max - min <= 1e-9) get hue 0; black gets
/// saturation 0. Components are used as they are (no clamping).
HSB hsbFromRgb(double red, double green, double blue);

/// The inverse conversion. Any hue wraps into 0...1 first; each resulting
/// channel is clamped to 0...1. `alpha` is carried through unchanged.
RGBAColor rgbFromHsb(const HSB &hsb, double alpha = 1);

/// "RRGGBB": each component x 255 rounded half away from zero, two upper-case
/// digits each, no "#". Components outside 0...1 are clamped (NaN counts as 0).
QString formatHex(double red, double green, double blue);

/// Reads six hex digits, ignoring surrounding white space and any "#", and
/// gives the colour's hue, saturation and brightness. Nothing for any other
/// length (no 3- or 8-digit forms) or any character that is not a hex digit
/// (one leading "+" is allowed, as is "-" before an all-zero value).
std::optional<HSB> parseHex(const QString &text);

} // namespace velmora
