#pragma once

// The colour picker's state and its two-way synchronisation with the colour
// it edits, without a widget in sight.
//
// The picker edits hue, saturation, brightness and alpha; every change of
// them is applied to the bound colour at once. Two guards stop feedback
// loops: a colour read back from the binding that differs from the state by
// less than `applyTolerance` in every component is not written again (so an
// unchanged colour is not rewritten with rounding noise), and after each
// apply the binding's change notifications are ignored until the next turn
// of the event loop (so dragging the hue of a grey does not snap the hue
// back to 0 when the written colour is read back).

#include "style/ColorMath_p.h"
#include "style/QRStyle.h"

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

namespace velmora {

class ColorPickerModel : public QObject {
    Q_OBJECT
public:
    /// Reads the bound colour; nothing when it cannot be read.
    using Reader = std::function<std::optional<RGBAColor>()>;
    /// Writes an applied colour to the binding.
    using Writer = std::function<void(const RGBAColor &)>;

    /// Largest per-component difference treated as "the same colour".
    static constexpr double applyTolerance = 0.004;
    /// The hue bar stops short of 1, which would be red again at the far end.
    static constexpr double maxHue = 0.9999;
    /// The entry of the swatch grid that stands for "no colour".
    static constexpr const char *clearSwatch = "CLEAR";

    /// Starts from hue 0, saturation 1, brightness 1, alpha 1 and hex
    /// "FFFFFF", then reads the bound colour in.
    ColorPickerModel(bool supportsOpacity, Reader read, Writer write, QObject *parent = nullptr);

    bool supportsOpacity() const { return m_supportsOpacity; }
    double hue() const { return m_hsb.hue; }
    double saturation() const { return m_hsb.saturation; }
    double brightness() const { return m_hsb.brightness; }
    double alpha() const { return m_alpha; }
    /// Six hex digits, or whatever was typed since the last apply.
    QString hexText() const { return m_hexText; }
    /// For tests: true from an apply until the next turn of the event loop.
    bool suppressesInbound() const { return m_suppressInbound; }
    /// The opacity as shown, "%d%%" of alpha rounded half away from zero.
    QString opacityText() const;

    /// The bound colour changed: read it in unless an apply is still settling.
    void boundColorChanged();
    /// Reads the bound colour into the state (on opening the picker).
    /// Reading in never writes the colour back.
    void syncFromColor();

    void setHue(double hue);
    void setSaturationBrightness(double saturation, double brightness);
    void setAlpha(double alpha);

    /// A press or drag at `pos` in a control of `size` (its own coordinates).
    void dragSquare(QPointF pos, QSizeF size);
    void dragHue(double x, double width);
    void dragOpacity(double x, double width);

    /// Typing in the hex field; nothing is applied until commitHex.
    void setHexText(const QString &text);
    /// Return in the hex field: a valid code sets hue, saturation and
    /// brightness (alpha stays); anything else changes nothing. True when valid.
    bool commitHex();
    /// A preset swatch: its colour at full opacity; `clearSwatch` instead sets
    /// alpha 0 and keeps the colour.
    void chooseSwatch(const QString &entry);

    /// Ends the suppression now; normally queued after each apply.
    void endSuppression() { m_suppressInbound = false; }

signals:
    /// Hue, saturation, brightness, alpha or the hex text changed.
    void stateChanged();

private:
    void setState(const HSB &hsb, double alpha);
    void apply();

    bool m_supportsOpacity;
    Reader m_read;
    Writer m_write;
    HSB m_hsb;
    double m_alpha = 1;
    QString m_hexText = QStringLiteral("FFFFFF");
    bool m_suppressInbound = false;
    bool m_reading = false;
};

/// The picker's preset swatches, five rows; the last row ends with
/// ColorPickerModel::clearSwatch only when `withClear`.
QList<QStringList> colorSwatchRows(bool withClear);

} // namespace velmora
