#pragma once

// The application's own colour picker, shown in a popup beside a colour
// field: a saturation-brightness square, a hue bar, an optional opacity bar,
// a grid of preset swatches and a hex field. Every change is written to the
// bound colour at once through ColorPickerModel; closing needs no
// confirmation. Keyboard: Tab moves between the parts, arrows move the point
// of the focused square or bar (Shift for bigger steps), Return commits the
// hex field, Escape closes.

#include "style/ColorPickerModel_p.h"

#include <QRect>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace velmora {

class ColorPickerPopover : public QWidget {
    Q_OBJECT
public:
    /// Width of the picker's column (the square, the bars and the swatch rows).
    static constexpr int columnWidth = 238;
    static constexpr int squareHeight = 140;
    static constexpr int barHeight = 14;
    static constexpr int padding = 12;

    ColorPickerPopover(bool supportsOpacity, ColorPickerModel::Reader read,
                       ColorPickerModel::Writer write, QWidget *parent = nullptr);

    ColorPickerModel *model() const { return m_model; }

    /// Shows the popup under `anchor` (above it when there is no room below),
    /// kept inside the anchor's screen.
    void popUpBeside(QWidget *anchor);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();

    ColorPickerModel *m_model = nullptr;
    QLineEdit *m_hex = nullptr;
    QLabel *m_opacity = nullptr;
};

/// Where a popup of `popup` size goes for an anchor at `anchor` (global
/// coordinates): under the anchor's left edge, or above it when it would
/// pass the bottom of `screen`, then moved left or up as needed to stay
/// inside `screen`.
QPoint popupPosition(const QRect &anchor, const QSize &popup, const QRect &screen);

} // namespace velmora
