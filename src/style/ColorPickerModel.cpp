/*
 * Holds the picker's HSB and alpha and keeps them in step with a colour that is reached only
 * through the Reader and Writer callbacks. Every setter goes through setState, which skips
 * unchanged values, calls apply unless a read-in is running, and emits stateChanged. apply writes
 * only colours that differ beyond applyTolerance. It also sets m_suppressInbound until a
 * zero-delay timer clears it, so the echo of its own write in boundColorChanged is ignored. The
 * hex field holds free text and changes the state only through commitHex.
 */
#include "style/ColorPickerModel_p.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace velmora {

ColorPickerModel::ColorPickerModel(bool supportsOpacity, Reader read, Writer write,
                                   QObject *parent)
    : QObject(parent)
    , m_supportsOpacity(supportsOpacity)
    , m_read(std::move(read))
    , m_write(std::move(write))
{
    // The defaults from the header last only when the reader is empty or returns nothing.
    syncFromColor();
}

QString ColorPickerModel::opacityText() const
{
    // Alpha is clamped before rounding: 0.125 shows as "13%", and a stored 1.4 shows as "100%".
    return QCoreApplication::translate("ColorPickerModel", "%1%")
        .arg(static_cast<int>(std::round(std::clamp(m_alpha, 0.0, 1.0) * 100)));
}

void ColorPickerModel::boundColorChanged()
{
    if (!m_suppressInbound)
        syncFromColor();
}

void ColorPickerModel::syncFromColor()
{
    // An empty Reader counts as unreadable, and the state and hex text then stay as they are.
    const std::optional<RGBAColor> color = m_read ? m_read() : std::nullopt;
    if (!color)
        return;
    // Reading in only mirrors the colour: writing it straight back would turn
    // merely opening the picker into an edit (an opaque-only field would drop
    // the stored alpha, an out-of-range component would be clamped).
    m_reading = true;
    setState(hsbFromRgb(color->red, color->green, color->blue), color->alpha);
    m_reading = false;
    // The hex text comes from the stored components and not from the HSB round trip, so
    // out-of-range components are clamped only in the text.
    const QString hex = formatHex(color->red, color->green, color->blue);
    if (hex != m_hexText) {
        m_hexText = hex;
        emit stateChanged();
    }
}

void ColorPickerModel::setState(const HSB &hsb, double alpha)
{
    // Exact equality: a repeated value neither writes nor emits.
    if (hsb == m_hsb && alpha == m_alpha)
        return;
    m_hsb = hsb;
    m_alpha = alpha;
    if (!m_reading)
        apply();
    emit stateChanged();
}

void ColorPickerModel::setHue(double hue)
{
    setState({hue, m_hsb.saturation, m_hsb.brightness}, m_alpha);
}

void ColorPickerModel::setSaturationBrightness(double saturation, double brightness)
{
    setState({m_hsb.hue, saturation, brightness}, m_alpha);
}

void ColorPickerModel::setAlpha(double alpha)
{
    setState(m_hsb, alpha);
}

void ColorPickerModel::dragSquare(QPointF pos, QSizeF size)
{
    // Returns early for an empty control, which would otherwise divide by zero.
    if (size.width() <= 0 || size.height() <= 0)
        return;
    // The y axis is flipped so that the top is full brightness: (50, 25) in a 100 × 100 square
    // gives saturation 0.5 and brightness 0.75.
    setSaturationBrightness(std::clamp(pos.x() / size.width(), 0.0, 1.0),
                            std::clamp(1 - pos.y() / size.height(), 0.0, 1.0));
}

void ColorPickerModel::dragHue(double x, double width)
{
    if (width > 0)
        setHue(std::clamp(x / width, 0.0, maxHue));
}

void ColorPickerModel::dragOpacity(double x, double width)
{
    if (width > 0)
        setAlpha(std::clamp(x / width, 0.0, 1.0));
}

void ColorPickerModel::setHexText(const QString &text)
{
    if (text == m_hexText)
        return;
    m_hexText = text;
    emit stateChanged();
}

bool ColorPickerModel::commitHex()
{
    const std::optional<HSB> parsed = parseHex(m_hexText);
    if (!parsed)
        return false;
    // The current alpha is kept, because a hex code carries no opacity.
    setState(*parsed, m_alpha);
    // The same colour typed again still reads back in canonical form.
    const RGBAColor rgb = rgbFromHsb(m_hsb);
    setHexText(formatHex(rgb.red, rgb.green, rgb.blue));
    return true;
}

void ColorPickerModel::chooseSwatch(const QString &entry)
{
    // The sentinel must match exactly; hue, saturation and brightness stay, so the previous colour
    // returns if opacity is raised again.
    if (entry == QLatin1String(clearSwatch)) {
        setAlpha(0);
        return;
    }
    // An entry that does not parse is ignored.
    if (const std::optional<HSB> parsed = parseHex(entry))
        setState(*parsed, 1);
}

void ColorPickerModel::apply()
{
    // The flag is raised before the write, so a change notification sent from inside m_write is
    // ignored as well.
    m_suppressInbound = true;
    const double alpha = m_supportsOpacity ? std::clamp(m_alpha, 0.0, 1.0) : 1.0;
    const RGBAColor next = rgbFromHsb(m_hsb, alpha);
    const std::optional<RGBAColor> current = m_read ? m_read() : std::nullopt;
    const auto near = [](double a, double b) { return std::abs(a - b) < applyTolerance; };
    // Example: a bound red of 0.5 against a new 0.502 differs by 0.002, below 0.004, so nothing is
    // written and the hex text stays as it was.
    if (!(current && near(current->red, next.red) && near(current->green, next.green)
          && near(current->blue, next.blue) && near(current->alpha, next.alpha))) {
        if (m_write)
            m_write(next);
        m_hexText = formatHex(next.red, next.green, next.blue);
    }
    // The timer has this object as its context, so Qt drops it if the model is destroyed first.
    QTimer::singleShot(0, this, &ColorPickerModel::endSuppression);
}

QList<QStringList> colorSwatchRows(bool withClear)
{
    QList<QStringList> rows{
        {"FF1744", "FF6F00", "FFC400", "FFEA00", "C6FF00", "00E676", "1DE9B6", "00E5FF", "2979FF",
         "651FFF", "F50057"},
        {"EF4444", "F97316", "F59E0B", "EAB308", "84CC16", "22C55E", "10B981", "06B6D4", "3B82F6",
         "8B5CF6", "EC4899"},
        {"FCA5A5", "FDBA74", "FCD34D", "FDE68A", "BEF264", "86EFAC", "6EE7B7", "67E8F9", "93C5FD",
         "C4B5FD", "F9A8D4"},
        {"991B1B", "9A3412", "92400E", "854D0E", "3F6212", "166534", "065F46", "155E75", "1E40AF",
         "5B21B6", "9D174D"},
        {"FFFFFF", "F3F4F6", "D1D5DB", "9CA3AF", "6B7280", "4B5563", "374151", "1F2937", "111827",
         "000000"},
    };
    // The last row has 10 entries, so adding the clear entry gives it 11, like the other rows.
    if (withClear)
        rows.last().append(QString::fromLatin1(ColorPickerModel::clearSwatch));
    return rows;
}

} // namespace velmora
