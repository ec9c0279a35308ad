#include "widgets/ColorField_p.h"

#include "widgets/ColorPickerPopover_p.h"

#include "kit/Accessibility.h"

#include <QPainter>
#include <QPainterPath>

namespace velmora {

ColorField::ColorField(const QString &title, bool supportsOpacity, QWidget *parent)
    : QAbstractButton(parent)
    , m_title(title)
    , m_supportsOpacity(supportsOpacity)
{
    setFixedSize(swatchWidth, swatchHeight);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    installAccessibleControls();
    setAccessibleName(title);
    showColorText();
    connect(this, &QAbstractButton::clicked, this, [this] { openPicker(); });
}

void ColorField::setColor(const RGBAColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    showColorText();
    update();
    if (m_picker)
        m_picker->model()->boundColorChanged();
}

ColorPickerPopover *ColorField::picker() const
{
    return m_picker;
}

ColorPickerPopover *ColorField::openPicker()
{
    if (m_picker)
        return m_picker;
    m_picker = new ColorPickerPopover(
        m_supportsOpacity, [this]() -> std::optional<RGBAColor> { return m_color; },
        [this](const RGBAColor &color) {
            m_color = color;
            showColorText();
            update();
            emit colorEdited(color);
        },
        this);
    m_picker->setAccessibleName(tr("%1 color").arg(m_title));
    m_picker->popUpBeside(this);
    return m_picker;
}

void ColorField::showColorText()
{
    // The tooltip and what a screen reader reads follow every pick, also one
    // made in the open picker.
    const QString hex = hexString(m_color);
    setToolTip(hex);
    setAccessibleDescription(hex);
    setAccessibleValueText(this, hex);
}

void ColorField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    QPainterPath shape;
    shape.addRoundedRect(area, 4, 4);
    painter.fillPath(shape, QColor::fromRgbF(static_cast<float>(m_color.red),
                                             static_cast<float>(m_color.green),
                                             static_cast<float>(m_color.blue),
                                             static_cast<float>(std::clamp(m_color.alpha, 0.0, 1.0))));
    QColor outline = palette().color(QPalette::WindowText);
    outline.setAlphaF(0.2f);
    painter.setPen(QPen(outline, 0.5));
    painter.drawPath(shape);
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
    }
}

} // namespace velmora
