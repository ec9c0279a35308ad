/*
 * Converts between RGB components, the hexcone hue/saturation/brightness model and six-digit hex
 * text. parseHex packs the digits into one 24-bit value, splits it into three bytes and hands
 * those to hsbFromRgb, so typed text always ends up as HSB. formatHex writes RGB components as
 * text, and rgbFromHsb turns HSB back into RGB.
 */
#include "style/ColorMath_p.h"

#include <algorithm>
#include <cmath>

namespace velmora {

HSB hsbFromRgb(double red, double green, double blue)
{
    const double max = std::max({red, green, blue});
    const double min = std::min({red, green, blue});
    const double delta = max - min;
    double hue = 0;
    // Worked example: (1, 0.5, 0) has red as max and delta 1, so h = fmod(0.5, 6) = 0.5 and hue =
    // 0.5 / 6 ≈ 0.083.
    if (delta > 1e-9) {
        double h;
        // Exact comparison is sound here because max is always one of the three components.
        if (max == red)
            h = std::fmod((green - blue) / delta, 6.0);
        else if (max == green)
            h = (blue - red) / delta + 2;
        else
            h = (red - green) / delta + 4;
        hue = h / 6;
        // fmod keeps the sign of its dividend, so a red maximum with blue above green gives a
        // negative h: (1, 0, 0.5) gives h = -0.5 and hue -0.083, which becomes 0.917.
        if (hue < 0)
            hue += 1;
    }
    // The max == 0 test avoids dividing by zero for black.
    return {hue, max == 0 ? 0 : delta / max, max};
}

RGBAColor rgbFromHsb(const HSB &hsb, double alpha)
{
    // These three steps map any hue into 0...1 whatever its sign: -0.25 becomes 0.75, 2.3 becomes
    // 0.3, and 1.0 becomes 0.
    double wrapped = hsb.hue - std::trunc(hsb.hue);
    wrapped += 1;
    wrapped -= std::trunc(wrapped);
    const double h = wrapped * 6;
    const double c = hsb.brightness * hsb.saturation;
    // This is h modulo 2, taken with trunc; it is sound because h is never negative.
    const double hMod2 = h - 2 * std::trunc(h / 2);
    const double x = c * (1 - std::abs(hMod2 - 1));
    const double m = hsb.brightness - c;
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(std::floor(h)) % 6) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
    }
    const auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
    return {unit(r + m), unit(g + m), unit(b + m), alpha};
}

QString formatHex(double red, double green, double blue)
{
    const auto channel = [](double c) {
        // A stored colour may lie outside 0...1; the field still shows two digits.
        c = std::isnan(c) ? 0 : std::clamp(c, 0.0, 1.0);
        return QStringLiteral("%1").arg(static_cast<int>(std::round(c * 255)), 2, 16, QLatin1Char('0'));
    };
    return (channel(red) + channel(green) + channel(blue)).toUpper();
}

std::optional<HSB> parseHex(const QString &text)
{
    QString digits = text.trimmed();
    // Every '#' is removed, not only a leading one, before the length is checked.
    digits.remove(QLatin1Char('#'));
    if (digits.size() != 6)
        return std::nullopt;
    bool negative = false;
    QStringView body(digits);
    // The sign counts toward the six characters, so "+12345" reads as the five digits 0x12345.
    if (body.front() == QLatin1Char('+') || body.front() == QLatin1Char('-')) {
        negative = body.front() == QLatin1Char('-');
        body = body.mid(1);
    }
    unsigned value = 0;
    for (QChar ch : body) {
        // isDigit also accepts non-ASCII digits; the < 128 test keeps only '0' to '9'.
        const int digit = ch.isDigit() && ch.unicode() < 128                 ? ch.unicode() - '0'
                          : ch >= QLatin1Char('a') && ch <= QLatin1Char('f') ? ch.unicode() - 'a' + 10
                          : ch >= QLatin1Char('A') && ch <= QLatin1Char('F') ? ch.unicode() - 'A' + 10
                                                                             : -1;
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    if (negative && value != 0)
        return std::nullopt;
    // Example: "FF8000" gives 0xFF8000, which is red 1, green 128/255 ≈ 0.502 and blue 0.
    return hsbFromRgb(((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0,
                      (value & 0xFF) / 255.0);
}

} // namespace velmora
