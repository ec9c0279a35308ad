/*
 * Builds the popup colour picker: a saturation-brightness square and a hue bar, plus an opacity
 * bar when supported, sit above a grid of swatch buttons and a hex field. The square and bars are
 * PickerArea subclasses that share one ColorPickerModel. Pointer drags, arrow keys and
 * screen-reader value changes all write into that model. Its stateChanged signal repaints every
 * area, announces the new value to accessibility, and refreshes the hex and opacity texts.
 * popUpBeside sizes the popup, places it with popupPosition and gives the square the keyboard.
 */
#include "widgets/ColorPickerPopover_p.h"

#include "kit/Accessibility.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {
namespace {

// Side of each square swatch button in pixels; with swatchSpacing the grid pitch is 18 + 4 = 22
// pixels per column.
constexpr int swatchSide = 18;
constexpr int swatchSpacing = 4;
// Outer diameter of the white ring marking the chosen point in the square; its dark outline is
// drawn 1.25 pixels beyond this radius.
constexpr double ringDiameter = 14;

// QColor::fromRgbF takes floats, so each double channel of the model's colour is narrowed first.
QColor toQColor(const RGBAColor &c)
{
    return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green),
                            static_cast<float>(c.blue), static_cast<float>(c.alpha));
}

// The palette's text colour at a reduced alpha, used for faint hairlines that follow both light
// and dark palettes.
QColor primaryAt(const QPalette &palette, float alpha)
{
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(alpha);
    return color;
}

// Common ground of the square and the bars: a focusable area that follows the
// pointer from the press on and steps with the arrow keys.
class PickerArea : public QWidget {
public:
    // Every area repaints on any model change, not only its own value, because the square's
    // gradient depends on hue and the opacity bar on hue, saturation and brightness.
    PickerArea(ColorPickerModel *model, QSize size, QWidget *parent)
        : QWidget(parent)
        , m_model(model)
    {
        setFixedSize(size);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::CrossCursor);
        connect(model, &ColorPickerModel::stateChanged, this, [this] {
            update();
            // The value-change event is built only while assistive technology is active, so it
            // costs nothing otherwise.
            if (QAccessible::isActive()) {
                QAccessibleValueChangeEvent changed(this, spokenValue());
                QAccessible::updateAccessibility(&changed);
            }
        });
    }

    // How a screen reader reads the area: a slider over a range in the unit
    // the user thinks in (degrees of hue, per cent).
    virtual double spokenValue() const = 0;
    // Upper end of the spoken range; PickerAreaAccessible always reports zero as the minimum.
    virtual double spokenMaximum() const = 0;
    // Takes a value in spoken units from assistive technology and converts it back to the model's
    // 0..1 scale.
    virtual void setSpokenValue(double value) = 0;
    // Human-readable value text, returned for both the accessible value and the description.
    virtual QString spokenText() const = 0;

protected:
    // Rounds a 0..1 fraction to a whole, locale-formatted percentage: 0.456 becomes 46, then
    // "46%".
    QString percent(double fraction) const
    {
        return ColorPickerPopover::tr("%1%").arg(locale().toString(qRound(fraction * 100)));
    }

    // Maps a pointer position in local coordinates to a model value; called on a left press and on
    // each move while the left button is held.
    virtual void track(QPointF pos) = 0;
    // Moves the value by amount per unit of dx and dy; Right and Up are positive.
    virtual void step(int dx, int dy, double amount) = 0;

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            track(event->position());
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // Moves without the left button held are ignored, so hovering changes nothing.
        if (event->buttons() & Qt::LeftButton)
            track(event->position());
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Shift gives steps of 0.1 instead of 0.01 on the 0..1 scale; for hue that is 36° instead
        // of 3.6°.
        const double amount = event->modifiers() & Qt::ShiftModifier ? 0.1 : 0.01;
        switch (event->key()) {
        case Qt::Key_Left: step(-1, 0, amount); break;
        case Qt::Key_Right: step(1, 0, amount); break;
        case Qt::Key_Up: step(0, 1, amount); break;
        case Qt::Key_Down: step(0, -1, amount); break;
        // Other keys go to QWidget so Tab and Escape still reach focus handling and the popover;
        // the early return skips the accept below.
        default: QWidget::keyPressEvent(event); return;
        }
        event->accept();
    }
    // Called last in each paintEvent so the outline lies over the content; the 1-pixel inset keeps
    // the 2-pixel pen inside the widget.
    void paintFocus(QPainter &painter)
    {
        if (!hasFocus())
            return;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }

    ColorPickerModel *m_model;
};

// Saturation runs left to right from 0 to 1, and brightness runs from 1 at the top to 0 at the
// bottom.
class SaturationBrightnessSquare : public PickerArea {
public:
    SaturationBrightnessSquare(ColorPickerModel *model, QWidget *parent)
        : PickerArea(model, {ColorPickerPopover::columnWidth, ColorPickerPopover::squareHeight},
                     parent)
    {
        setObjectName(QStringLiteral("colorPicker.square"));
        setAccessibleName(ColorPickerPopover::tr("Saturation and brightness"));
        resetAccessibleInterface(this);
    }

    // A slider has only one value, so saturation is spoken as the value and spokenText carries
    // both numbers.
    double spokenValue() const override { return m_model->saturation() * 100; }
    double spokenMaximum() const override { return 100; }
    void setSpokenValue(double value) override
    {
        // A spoken value sets saturation only; brightness is passed through unchanged.
        m_model->setSaturationBrightness(std::clamp(value / 100, 0.0, 1.0), m_model->brightness());
    }
    QString spokenText() const override
    {
        return ColorPickerPopover::tr("Saturation %1, brightness %2")
            .arg(percent(m_model->saturation()), percent(m_model->brightness()));
    }

protected:
    void track(QPointF pos) override { m_model->dragSquare(pos, size()); }
    // Left and Right change saturation, Up and Down change brightness, each clamped to 0..1.
    void step(int dx, int dy, double amount) override
    {
        m_model->setSaturationBrightness(
            std::clamp(m_model->saturation() + dx * amount, 0.0, 1.0),
            std::clamp(m_model->brightness() + dy * amount, 0.0, 1.0));
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area = rect();
        QPainterPath clip;
        clip.addRoundedRect(area, 4, 4);
        painter.setClipPath(clip);
        // White on the left fading to the fully saturated hue on the right, overlaid with
        // transparent-to-black from top to bottom, gives every saturation-brightness mix for the
        // current hue.
        QLinearGradient across(area.topLeft(), area.topRight());
        across.setColorAt(0, Qt::white);
        across.setColorAt(1, toQColor(rgbFromHsb({m_model->hue(), 1, 1})));
        painter.fillRect(area, across);
        QLinearGradient down(area.topLeft(), area.bottomLeft());
        down.setColorAt(0, QColor(0, 0, 0, 0));
        down.setColorAt(1, QColor(0, 0, 0, 255));
        painter.fillRect(area, down);
        // Clipping is turned off so the ring can spill past the rounded edge when the point is at
        // a corner.
        painter.setClipping(false);

        // Brightness 1 maps to the top row: brightness 0.75 at height 140 puts the point at y 35.
        const QPointF point(m_model->saturation() * width(),
                            (1 - m_model->brightness()) * height());
        const double r = ringDiameter / 2;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0, 0, 0, 153), 0.5));
        // A thin dark outline outside the white ring keeps the ring visible over light colours.
        painter.drawEllipse(point, r + 1.25, r + 1.25);
        painter.setPen(QPen(Qt::white, 2));
        painter.drawEllipse(point, r, r);
        paintFocus(painter);
    }
};

// One bar class serves hue and opacity; m_kind picks the model value, the range, the gradient and
// the names.
class PickerBar : public PickerArea {
public:
    enum class Kind { hue,
                      opacity };
    PickerBar(Kind kind, ColorPickerModel *model, QWidget *parent)
        : PickerArea(model, {ColorPickerPopover::columnWidth, ColorPickerPopover::barHeight},
                     parent)
        , m_kind(kind)
    {
        setObjectName(kind == Kind::hue ? QStringLiteral("colorPicker.hue")
                                        : QStringLiteral("colorPicker.opacity"));
        setAccessibleName(kind == Kind::hue ? ColorPickerPopover::tr("Hue") : ColorPickerPopover::tr("Opacity"));
        resetAccessibleInterface(this);
    }

    double spokenValue() const override
    {
        // Hue is rounded to whole degrees; opacity stays unrounded in per cent.
        return m_kind == Kind::hue ? std::round(m_model->hue() * 360) : m_model->alpha() * 100;
    }
    double spokenMaximum() const override { return m_kind == Kind::hue ? 360 : 100; }
    void setSpokenValue(double value) override
    {
        if (m_kind == Kind::hue)
            m_model->setHue(std::clamp(value / 360, 0.0, ColorPickerModel::maxHue));
        else
            m_model->setAlpha(std::clamp(value / 100, 0.0, 1.0));
    }
    QString spokenText() const override
    {
        if (m_kind == Kind::hue)
            return ColorPickerPopover::tr("%1°").arg(locale().toString(qRound(spokenValue()) % 360));
        return percent(m_model->alpha());
    }

protected:
    // The bar's position as a 0..1 fraction, used both for stepping and for placing the thumb.
    double value() const { return m_kind == Kind::hue ? m_model->hue() : m_model->alpha(); }
    void track(QPointF pos) override
    {
        if (m_kind == Kind::hue)
            m_model->dragHue(pos.x(), width());
        else
            m_model->dragOpacity(pos.x(), width());
    }
    void step(int dx, int dy, double amount) override
    {
        // Any arrow moves the bar because dx + dy is always ±1: Right and Up add, Left and Down
        // subtract.
        const double next = value() + (dx + dy) * amount;
        if (m_kind == Kind::hue)
            m_model->setHue(std::clamp(next, 0.0, ColorPickerModel::maxHue));
        else
            m_model->setAlpha(std::clamp(next, 0.0, 1.0));
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area = rect();
        QPainterPath shape;
        shape.addRoundedRect(area, area.height() / 2, area.height() / 2);
        QLinearGradient across(area.topLeft(), area.topRight());
        if (m_kind == Kind::hue) {
            // Seven stops at each sixth of the bar, from hue 0 through hue 1 inclusive.
            for (int i = 0; i <= 6; ++i)
                across.setColorAt(i / 6.0, toQColor(rgbFromHsb({i / 6.0, 1, 1})));
        } else {
            // A light checker shows through the transparent end.
            painter.save();
            painter.setClipPath(shape);
            painter.fillRect(area, Qt::white);
            // Checker cells are half the bar height, so a 14-pixel bar gets 7-pixel cells in two
            // rows.
            const int cell = static_cast<int>(area.height() / 2);
            for (int x = 0; x * cell < width(); ++x)
                for (int y = 0; y * cell < height(); ++y)
                    if ((x + y) % 2 == 0)
                        painter.fillRect(QRect(x * cell, y * cell, cell, cell), QColor(222, 222, 222));
            painter.restore();
            // The current colour runs from fully transparent on the left to opaque on the right
            // and is painted over the checker.
            RGBAColor color = rgbFromHsb({m_model->hue(), m_model->saturation(), m_model->brightness()});
            color.alpha = 0;
            across.setColorAt(0, toQColor(color));
            color.alpha = 1;
            across.setColorAt(1, toQColor(color));
        }
        painter.fillPath(shape, across);
        painter.setPen(QPen(primaryAt(palette(), 0.18f), 0.5));
        painter.drawPath(shape);

        const double radius = area.height() / 2;
        // The thumb centre runs from radius to width minus radius so it stays within the rounded
        // ends: at width 238 and radius 7, value 0.5 gives 7 + 0.5 × 224 = 119.
        const double x = radius + value() * (area.width() - 2 * radius);
        painter.setPen(QPen(QColor(0, 0, 0, 153), 0.5));
        painter.setBrush(Qt::white);
        // Half a pixel under the bar's radius, so the thumb and its outline fit inside the bar's
        // height.
        painter.drawEllipse(QPointF(x, area.center().y()), radius - 0.5, radius - 0.5);
        paintFocus(painter);
    }

private:
    Kind m_kind;
};

// The square and the bars as sliders with a value, as a screen reader
// expects of a control the arrow keys move.
class PickerAreaAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    // The Slider role makes screen readers offer value controls for the area.
    explicit PickerAreaAccessible(PickerArea *area)
        : QAccessibleWidget(area, QAccessible::Slider)
    {
    }
    // Returns this object for ValueInterface, which it implements beside the widget interface;
    // every other type goes to QAccessibleWidget.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text kind) const override
    {
        // Both the value text and the description read spokenText, so the square's two numbers are
        // always heard.
        if (kind == QAccessible::Value || kind == QAccessible::Description)
            return area()->spokenText();
        return QAccessibleWidget::text(kind);
    }
    QVariant currentValue() const override { return area()->spokenValue(); }
    void setCurrentValue(const QVariant &value) override { area()->setSpokenValue(value.toDouble()); }
    QVariant maximumValue() const override { return area()->spokenMaximum(); }
    QVariant minimumValue() const override { return 0.0; }
    // One hundredth of the range: 1 for opacity and the square, 3.6 for hue.
    QVariant minimumStepSize() const override { return area()->spokenMaximum() / 100; }

private:
    PickerArea *area() const { return static_cast<PickerArea *>(widget()); }
};

// Passed to QAccessible::installFactory; it returns an interface only for PickerArea objects and
// null for everything else.
QAccessibleInterface *pickerAreaFactory(const QString &, QObject *object)
{
    if (auto *area = dynamic_cast<PickerArea *>(object))
        return new PickerAreaAccessible(area);
    return nullptr;
}

// Preset colour button whose entry is either the model's clearSwatch marker or a hex string
// without the leading "#".
class SwatchButton : public QAbstractButton {
public:
    SwatchButton(const QString &entry, QWidget *parent)
        : QAbstractButton(parent)
        , m_entry(entry)
    {
        setFixedSize(swatchSide, swatchSide);
        // Tab focus only, so clicking a swatch does not take the keyboard away from the square or
        // a bar.
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        const bool clear = entry == QLatin1String(ColorPickerModel::clearSwatch);
        setObjectName(QStringLiteral("colorPicker.swatch.") + entry);
        const QString help = clear ? ColorPickerPopover::tr("No color (transparent)")
                                   : QStringLiteral("#") + entry;
        setToolTip(help);
        setAccessibleName(help);
    }
    QString entry() const { return m_entry; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the 1-pixel border on whole pixels.
        const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(area, 4, 4);
        // The clear swatch is white with a red diagonal clipped to the rounded shape.
        if (m_entry == QLatin1String(ColorPickerModel::clearSwatch)) {
            painter.fillPath(shape, Qt::white);
            painter.save();
            painter.setClipPath(shape);
            painter.setPen(QPen(QColor(230, 40, 40), 1.5));
            painter.drawLine(area.bottomLeft(), area.topRight());
            painter.restore();
        } else {
            painter.fillPath(shape, QColor(QStringLiteral("#") + m_entry));
        }
        // A focused swatch gets a 2-pixel highlight border in place of the faint 1-pixel one.
        painter.setPen(QPen(hasFocus() ? palette().color(QPalette::Highlight)
                                       : primaryAt(palette(), 0.18f),
                            hasFocus() ? 2 : 1));
        painter.drawPath(shape);
    }

private:
    QString m_entry;
};

} // namespace

// QRect::bottom() and right() lie one pixel inside the edge, hence the + 1s. For example, take an
// anchor with top 700 and bottom 719, a screen from 0 to 767 and a popup height of 200. Below the
// anchor gives y 724, and 924 passes 768. Above gives 700 − 4 − 200 = 496, which is on screen, so
// y becomes 496.
QPoint popupPosition(const QRect &anchor, const QSize &popup, const QRect &screen)
{
    QPoint at(anchor.left(), anchor.bottom() + 1 + 4);
    // The popup flips above only when it fits there; otherwise it stays below and the final clamp
    // pulls it up.
    if (at.y() + popup.height() > screen.bottom() + 1 && anchor.top() - 4 - popup.height() >= screen.top())
        at.setY(anchor.top() - 4 - popup.height());
    // The std::max keeps each clamp's upper bound no lower than its lower bound, so a popup larger
    // than the screen sticks to the screen's left or top edge.
    at.setX(std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - popup.width())));
    at.setY(std::clamp(at.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - popup.height())));
    return at;
}

// Qt::Popup makes the widget a popup window that closes when the user clicks outside it.
ColorPickerPopover::ColorPickerPopover(bool supportsOpacity, ColorPickerModel::Reader read,
                                       ColorPickerModel::Writer write, QWidget *parent)
    : QWidget(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("colorPicker"));
    setAccessibleName(tr("Color picker"));
    // The static local runs its lambda once per process, so only the first popover installs the
    // factory.
    static const bool accessibleAreas = [] {
        QAccessible::installFactory(&pickerAreaFactory);
        return true;
    }();
    Q_UNUSED(accessibleAreas);
    // The popover, and the model it parents, are deleted whenever it closes, whether by Escape or
    // by an outside click.
    setAttribute(Qt::WA_DeleteOnClose);
    m_model = new ColorPickerModel(supportsOpacity, std::move(read), std::move(write), this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(10);
    // The window takes exactly the layout's size hint, so adjustSize in popUpBeside gives its
    // final size.
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->addWidget(new SaturationBrightnessSquare(m_model, this));
    column->addWidget(new PickerBar(PickerBar::Kind::hue, m_model, this));
    if (supportsOpacity)
        column->addWidget(new PickerBar(PickerBar::Kind::opacity, m_model, this));

    auto *grid = new QGridLayout;
    grid->setSpacing(swatchSpacing);
    grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Each entry from colorSwatchRows becomes one button at its own row and column.
    const QList<QStringList> rows = colorSwatchRows(supportsOpacity);
    for (int row = 0; row < rows.size(); ++row) {
        for (int col = 0; col < rows[row].size(); ++col) {
            auto *swatch = new SwatchButton(rows[row][col], this);
            connect(swatch, &QAbstractButton::clicked, this,
                    [this, entry = swatch->entry()] { m_model->chooseSwatch(entry); });
            grid->addWidget(swatch, row, col);
        }
    }
    column->addLayout(grid);

    auto *hexRow = new QHBoxLayout;
    hexRow->setSpacing(8);
    const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    auto *hash = new QLabel(QStringLiteral("#"), this);
    hash->setFont(mono);
    hexRow->addWidget(hash);
    m_hex = new QLineEdit(this);
    m_hex->setObjectName(QStringLiteral("colorPicker.hex"));
    m_hex->setAccessibleName(tr("Hex"));
    m_hex->setPlaceholderText(tr("Hex"));
    m_hex->setFont(mono);
    m_hex->setMaxLength(16);
    hexRow->addWidget(m_hex, 1);
    // textEdited fires only for user typing, not for setText in refresh, so refreshing the field
    // does not feed back into the model.
    connect(m_hex, &QLineEdit::textEdited, m_model, &ColorPickerModel::setHexText);
    connect(m_hex, &QLineEdit::returnPressed, m_model, &ColorPickerModel::commitHex);
    if (supportsOpacity) {
        m_opacity = new QLabel(this);
        m_opacity->setObjectName(QStringLiteral("colorPicker.opacityText"));
        m_opacity->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Wide enough for "100%" plus a small margin, so the hex field keeps its width as the
        // percentage changes length.
        m_opacity->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("100%")) + 4);
        hexRow->addWidget(m_opacity);
    }
    column->addLayout(hexRow);

    connect(m_model, &ColorPickerModel::stateChanged, this, &ColorPickerPopover::refresh);
    // Fills the texts once before any model change arrives.
    refresh();
}

void ColorPickerPopover::refresh()
{
    // The text is set only when it differs, so typing in the hex field keeps its caret when the
    // model echoes the change.
    if (m_hex->text() != m_model->hexText())
        m_hex->setText(m_model->hexText());
    // m_opacity exists only when opacity is supported.
    if (m_opacity)
        m_opacity->setText(m_model->opacityText());
}

void ColorPickerPopover::popUpBeside(QWidget *anchor)
{
    // The popup is sized first so the placement uses its real size.
    adjustSize();
    // Without an anchor, both the anchor and the screen are 1×1 at the origin, and the clamps
    // place the popup at (0, 0).
    QRect screen = QRect(QPoint(0, 0), QSize(1, 1));
    QRect anchorRect = QRect(QPoint(0, 0), QSize(1, 1));
    if (anchor) {
        anchorRect = QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
        if (QScreen *at = anchor->screen())
            screen = at->availableGeometry();
    }
    move(popupPosition(anchorRect, size(), screen));
    show();
    // The square takes the keyboard first, so arrows work at once.
    if (auto *square = findChild<QWidget *>(QStringLiteral("colorPicker.square")))
        square->setFocus(Qt::PopupFocusReason);
}

void ColorPickerPopover::paintEvent(QPaintEvent *)
{
    // A popup has no window frame of its own: a hairline keeps it apart
    // from the window under it.
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    QColor line = palette().color(QPalette::WindowText);
    line.setAlphaF(0.25f);
    painter.setPen(line);
    // The rectangle is shrunk by one pixel so the pen's right and bottom lines fall inside the
    // widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ColorPickerPopover::keyPressEvent(QKeyEvent *event)
{
    // Escape is accepted and closes the popup; every other key takes QWidget's default path.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace velmora
