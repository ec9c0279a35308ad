/*
 * Replaces Qt's accessible interfaces for marked controls through one factory, and keeps error
 * text readable under any theme. Each setter stores a mark as a dynamic property on the widget: a
 * spoken scale, a radio mark, a value text or a role. It then drops a cached default interface, so
 * that the next query reaches controlsFactory. The factory reads the marks to choose an interface
 * class. The interfaces read the same properties at query time, so later value changes need no new
 * interface. The colour helpers compute contrast from luminance, search for a readable red, and
 * reapply it whenever the widget's palette, style or parent changes.
 */
#include "kit/Accessibility.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <functional>
#include <cmath>

namespace velmora {

namespace {

// Dynamic property names holding each mark; the setters, the factory and the interfaces all look
// the marks up by these names.
const char *const scaleProperty = "velmora.spokenScale";
const char *const radioProperty = "velmora.radioChoice";
const char *const valueProperty = "velmora.accessibleValue";
const char *const roleProperty = "velmora.accessibleRole";

/// What a control is called: its accessible name, else the text of the label
/// that is its buddy (as Qt's own interfaces do for text fields).
QString controlName(const QWidget *widget)
{
    // An explicit accessible name always wins over a buddy label.
    if (!widget->accessibleName().isEmpty())
        return widget->accessibleName();
    if (const QWidget *parent = widget->parentWidget()) {
        // Only labels that are direct children of the same parent are searched, and the first
        // whose buddy is this widget is used.
        for (const QLabel *label : parent->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
            if (label->buddy() == widget)
                return label->text().remove(QRegularExpression(QStringLiteral("&(?!&)")));
    }
    return {};
}

/// A control that shows one value as text: a closed picker, a menu button
/// that shows its current choice, a colour swatch. Named by what it is; its
/// value is readable as text.
class ValueTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    ValueTextAccessible(QWidget *widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Exposing the text interface lets a screen reader read the value as text; other interface
        // types go to the base class.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        // The name comes from the accessible name or the buddy label, never from the shown entry,
        // which is read as the value instead.
        case QAccessible::Name: return controlName(widget());
        case QAccessible::Value: return value();
        default: return QAccessibleWidget::text(kind);
        }
    }

    // A popup the control opened (its menu, a picker) is a window of its
    // own, which the application does not list: it is read as the control's
    // child, as a menu is.
    int childCount() const override { return QAccessibleWidget::childCount() + int(popups().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const int own = QAccessibleWidget::childCount();
        if (index < own)
            return QAccessibleWidget::child(index);
        const QList<QWidget *> shown = popups();
        // Indices past the widget's own children map to visible popups in the order popups() gives
        // them; with two own children and one open menu, index 2 is the menu and index 3 gives
        // null.
        return index - own < shown.size() ? QAccessible::queryAccessibleInterface(shown[index - own]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const int own = QAccessibleWidget::indexOfChild(child);
        // A null child, or one of the widget's own children, is answered by the base class; a
        // popup's index is offset by the own-child count, mirroring child().
        if (own >= 0 || !child)
            return own;
        const qsizetype popup = popups().indexOf(qobject_cast<QWidget *>(child->object()));
        return popup >= 0 ? QAccessibleWidget::childCount() + int(popup) : -1;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // (Asking a picker for its list would build the list.)
        if (qobject_cast<const QComboBox *>(widget())) {
            state.expandable = true;
        } else if (const auto *button = qobject_cast<const QPushButton *>(widget()); button && button->menu()) {
            // Only a push button with a menu gets hasPopup; a picker gets expandable.
            state.hasPopup = true;
        }
        return state;
    }

    // The value as read-only text.
    void selection(int, int *start, int *end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    // An end below zero or past the value means the end of the value, and start is clamped into
    // [0, end]; for a value "Blue", text(2, -1) gives "ue".
    QString text(int start, int end) const override
    {
        const QString shown = value();
        if (end < 0 || end > shown.size())
            end = int(shown.size());
        start = std::clamp(start, 0, end);
        return shown.mid(start, end - start);
    }
    // Recomputed from the current value on each call, so it always matches text().
    int characterCount() const override { return int(value().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *start, int *end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }

    QStringList actionNames() const override
    {
        // Pickers and buttons with a menu list the show-menu action first, then press, then the
        // base class's actions.
        QStringList names{pressAction()};
        if (qobject_cast<QComboBox *>(widget()))
            names.prepend(showMenuAction());
        else if (const auto *button = qobject_cast<QPushButton *>(widget()); button && button->menu())
            names.prepend(showMenuAction());
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        // Focus and the rest as for every widget.
        if (action != pressAction() && action != showMenuAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        // A disabled control ignores both actions.
        if (!widget()->isEnabled())
            return;
        // Queued: a menu runs its own event loop, and the caller (a screen
        // reader over the bus) waits for this call to return.
        QWidget *control = widget();
        QMetaObject::invokeMethod(
            control,
            [control] {
                // Pickers open their list; any other button, including one with a menu, is
                // clicked.
                if (auto *combo = qobject_cast<QComboBox *>(control))
                    combo->showPopup();
                else if (auto *button = qobject_cast<QAbstractButton *>(control))
                    button->click();
            },
            Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QList<QWidget *> popups() const
    {
        QList<QWidget *> shown;
        // The button's menu is listed first when it is visible, and the contains check keeps it
        // from being listed twice if it is also a direct child window.
        if (const auto *button = qobject_cast<const QPushButton *>(widget()); button && button->menu()
                                                                              && button->menu()->isVisible())
            shown << button->menu();
        for (QWidget *child : widget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (child->isWindow() && child->isVisible() && child->windowType() == Qt::Popup && !shown.contains(child))
                shown << child;
        return shown;
    }

    QString value() const
    {
        // A picker's value is its current entry; any other control reads the text stored by
        // setAccessibleValueText, which is empty if none was set.
        if (const auto *combo = qobject_cast<const QComboBox *>(widget()))
            return combo->currentText();
        return accessibleValueText(widget());
    }
};

/// One choice of an exclusive group of buttons.
class RadioChoiceAccessible : public QAccessibleWidget {
public:
    explicit RadioChoiceAccessible(QAbstractButton *button)
        : QAccessibleWidget(button, QAccessible::RadioButton)
    {
    }
    QString text(QAccessible::Text kind) const override
    {
        // Without an accessible name, the button's own text, minus mnemonic ampersands, names it.
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return button()->text().remove(QRegularExpression(QStringLiteral("&(?!&)")));
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        // Checked follows the button's state on every query, so no change has to be pushed when
        // the selection moves.
        state.checked = button()->isChecked();
        return state;
    }
    QStringList actionNames() const override
    {
        // Toggle and press both do the same thing: a click of the enabled button.
        return QStringList{toggleAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        if (action != toggleAction() && action != pressAction())
            QAccessibleWidget::doAction(action);
        else if (button()->isEnabled())
            button()->click();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }
};

/// A slider read in its unit.
class ScaledSliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ScaledSliderAccessible(QAbstractSlider *slider)
        : QAccessibleWidget(slider, QAccessible::Slider)
    {
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return controlName(widget());
        if (kind == QAccessible::Value)
            return spokenValueText(slider());
        return QAccessibleWidget::text(kind);
    }

    // Reported in the unit, using the same conversion as the spoken text.
    QVariant currentValue() const override { return spokenValue(slider()); }
    void setCurrentValue(const QVariant &value) override
    {
        const SpokenScale scale = scaleOf(slider());
        // Inverts step = (value - offset) / perStep and rounds to the nearest step; with perStep
        // 0.5 and offset 10, the value 12 gives step 4.
        slider()->setValue(int(std::lround((value.toDouble() - scale.offset) / scale.perStep)));
    }
    QVariant maximumValue() const override { return inUnit(slider()->maximum()); }
    QVariant minimumValue() const override { return inUnit(slider()->minimum()); }
    // One single step of the slider in the unit; perStep 0.5 and singleStep 2 give 1.
    QVariant minimumStepSize() const override { return scaleOf(slider()).perStep * slider()->singleStep(); }

    static SpokenScale scaleOf(const QAbstractSlider *slider)
    {
        return slider->property(scaleProperty).value<SpokenScale>();
    }

private:
    QAbstractSlider *slider() const { return static_cast<QAbstractSlider *>(widget()); }
    double inUnit(int step) const
    {
        const SpokenScale scale = scaleOf(slider());
        // The forward conversion; with offset 10 and perStep 0.5, step 4 reads as 12.
        return scale.offset + step * scale.perStep;
    }
};

/// A widget given a role of its own.
class RoleAccessible : public QAccessibleWidget {
public:
    RoleAccessible(QWidget *widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role)
    {
    }
};

// The marks are checked in a fixed order: an explicit role beats every other mark, then a scaled
// slider, a non-editable picker, a radio-marked button and a button with a value text. Editable
// pickers and everything else get null, which leaves the widget to the other factories or Qt's
// defaults.
QAccessibleInterface *controlsFactory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    // The role is stored as an int and cast back to the enum.
    if (const QVariant role = widget->property(roleProperty); role.isValid())
        return new RoleAccessible(widget, static_cast<QAccessible::Role>(role.toInt()));
    if (auto *slider = qobject_cast<QAbstractSlider *>(widget); slider && slider->property(scaleProperty).isValid())
        return new ScaledSliderAccessible(slider);
    if (auto *combo = qobject_cast<QComboBox *>(widget); combo && !combo->isEditable())
        return new ValueTextAccessible(combo, QAccessible::ComboBox);
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        if (button->property(radioProperty).toBool())
            return new RadioChoiceAccessible(button);
        if (button->property(valueProperty).isValid()) {
            const auto *push = qobject_cast<QPushButton *>(button);
            // A push button with a menu is announced as a menu button, and any other marked button
            // as a plain button.
            return new ValueTextAccessible(button, push && push->menu() ? QAccessible::ButtonMenu
                                                                        : QAccessible::Button);
        }
    }
    return nullptr;
}

/// Keeps colours of a widget that are worked out from its parent's palette
/// up to date as the theme changes.
class ThemeColorKeeper : public QObject {
public:
    using Colors = std::function<void(QPalette &colors, const QPalette &base)>;
    ThemeColorKeeper(QWidget *widget, Colors colors)
        : QObject(widget)
        , m_widget(widget)
        , m_colors(std::move(colors))
    {
        // The keeper is the widget's child, so it is deleted with the widget. It filters only that
        // widget's events, and it applies the colours once at once so they are right before any
        // change arrives.
        widget->installEventFilter(this);
        apply();
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // ParentChange is watched because the base colours come from the parent's palette.
        if (watched == m_widget
            && (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange
                || event->type() == QEvent::ParentChange))
            apply();
        return QObject::eventFilter(watched, event);
    }

private:
    void apply()
    {
        const QWidget *parent = m_widget->parentWidget();
        // A widget without a parent takes its base from the application palette for its class.
        const QPalette base = parent ? parent->palette() : QApplication::palette(m_widget);
        QPalette colors = m_widget->palette();
        // The callback edits a copy of the widget's current palette, keeping roles it does not
        // touch.
        m_colors(colors, base);
        // Equal colours set nothing, so the change this makes ends here.
        if (colors != m_widget->palette() || colors.resolveMask() != m_widget->palette().resolveMask())
            m_widget->setPalette(colors);
    }

    QWidget *m_widget;
    Colors m_colors;
};

/// Makes the next question for `widget`'s interface go through
/// controlsFactory. Qt makes a widget's interface while the widget is built
/// (its first text already announces a change), before the mark that this
/// factory reads was set.
void adoptInterface(QWidget *widget)
{
    // An interface already built by this file's factory is kept; only one made by another factory,
    // such as Qt's default, is dropped.
    QAccessibleInterface *cached = QAccessible::queryAccessibleInterface(widget);
    if (!cached || dynamic_cast<ValueTextAccessible *>(cached) || dynamic_cast<RadioChoiceAccessible *>(cached)
        || dynamic_cast<ScaledSliderAccessible *>(cached) || dynamic_cast<RoleAccessible *>(cached))
        return;
    // Deleting by unique id removes the interface from Qt's cache, so the next query builds a
    // fresh one.
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cached));
}

double relativeLuminance(const QColor &color)
{
    // The sRGB transfer curve makes a channel in 0..1 linear before weighting; 0.5 becomes about
    // 0.214.
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = color.toRgb();
    // Green weighs most and blue least; white gives 1 and black gives 0.
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

} // namespace

void installAccessibleControls()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(&controlsFactory);
}

void setSpokenScale(QAbstractSlider *slider, const SpokenScale &scale)
{
    slider->setProperty(scaleProperty, QVariant::fromValue(scale));
    // Drops the cached interface so that the factory builds the scaled one; a later change of
    // scale is read at query time.
    adoptInterface(slider);
}

double spokenValue(const QAbstractSlider *slider)
{
    const QVariant stored = slider->property(scaleProperty);
    if (!stored.isValid())
        return slider->value();
    const SpokenScale scale = stored.value<SpokenScale>();
    return scale.offset + slider->value() * scale.perStep;
}

QString spokenValueText(const QAbstractSlider *slider)
{
    const QVariant stored = slider->property(scaleProperty);
    const SpokenScale scale = stored.isValid() ? stored.value<SpokenScale>() : SpokenScale{};
    const double value = spokenValue(slider);
    // The value is rounded to `decimals` places before formatting; 12.04 with one decimal gives
    // 12.0, which the whole-number check below then writes as "12".
    const double rounded = std::round(value * std::pow(10, scale.decimals)) / std::pow(10, scale.decimals);
    QString number = slider->locale().toString(rounded, 'f', scale.decimals);
    // "12.0%" reads as "12%".
    if (scale.decimals > 0 && rounded == std::round(rounded))
        number = slider->locale().toString(static_cast<qlonglong>(std::llround(rounded)));
    // The format takes the number as %1, so "%1%" with 12 gives "12%".
    return scale.format.arg(number);
}

void resetAccessibleInterface(QWidget *widget)
{
    if (QAccessibleInterface *cached = QAccessible::queryAccessibleInterface(widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cached));
}

void markAsRadioChoice(QAbstractButton *button)
{
    // The mark is only ever set to true here, and the factory reads it with toBool.
    button->setProperty(radioProperty, true);
    adoptInterface(button);
}

void setAccessibleValueText(QWidget *control, const QString &value)
{
    const QVariant before = control->property(valueProperty);
    // Setting the same text again does nothing and sends no event.
    if (before.isValid() && before.toString() == value)
        return;
    control->setProperty(valueProperty, value);
    // The first value only swaps the interface; no change event is sent because there was no
    // earlier value to replace.
    if (!before.isValid()) {
        adoptInterface(control);
        return;
    }
    // No event is built while no assistive client is listening.
    if (!QAccessible::isActive())
        return;
    // Reports the whole old text replaced by the new text from position 0.
    QAccessibleTextUpdateEvent changed(control, 0, before.toString(), value);
    QAccessible::updateAccessibility(&changed);
}

QString accessibleValueText(const QWidget *control)
{
    // Empty for a control that was never given a value text.
    return control->property(valueProperty).toString();
}

void setAccessibleRole(QWidget *widget, QAccessible::Role role)
{
    // Stored as an int so that the factory can read it back from a QVariant.
    widget->setProperty(roleProperty, static_cast<int>(role));
    adoptInterface(widget);
}

void announce(QWidget *widget, const QString &text, bool alert)
{
    // QWidget sends the name and description changes itself.
    widget->setAccessibleName(text);
    widget->setAccessibleDescription(text);
    // Alerts are sent only when asked for and only while accessibility is active; the name change
    // above is sent either way.
    if (alert && QAccessible::isActive()) {
        QAccessibleEvent event(widget, QAccessible::Alert);
        QAccessible::updateAccessibility(&event);
    }
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // The lighter luminance plus 0.05 over the darker plus 0.05; black on white gives 1.05 / 0.05
    // = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor dangerColor(const QPalette &palette)
{
    constexpr double needed = 4.5;
    // Only the active colour group is checked, against both the window and the button colour.
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    const QColor button = palette.color(QPalette::Active, QPalette::Button);
    const auto readable = [&](const QColor &color) {
        return contrastRatio(color, window) >= needed && contrastRatio(color, button) >= needed;
    };
    // The red of light themes; on dark ones a lighter red of the same hue.
    const QColor red(0xC0, 0x1C, 0x28);
    // The fixed red is used when it already passes against both backgrounds.
    if (readable(red))
        return red;
    // Below luminance 0.18 the window counts as dark and the search lightens the red; otherwise it
    // darkens it.
    const bool darkGround = relativeLuminance(window) < 0.18;
    const float hue = red.hslHueF();
    for (int step = 0; step <= 50; ++step) {
        // Fifty-one steps at the red's hue and saturation 0.85: on a dark ground lightness rises
        // from 0.55 to 1.0, on a light one it falls from 0.40 to 0.0, and the clamp absorbs float
        // error at the ends.
        const float lightness = darkGround ? 0.55f + 0.009f * float(step) : 0.40f - 0.008f * float(step);
        const QColor candidate = QColor::fromHslF(hue, 0.85f, std::clamp(lightness, 0.0f, 1.0f));
        if (readable(candidate))
            return candidate;
    }
    // When no candidate passes, the palette's plain text colour is used.
    return palette.color(QPalette::Active, QPalette::WindowText);
}

void useDangerTextColor(QWidget *widget)
{
    // The danger colour is set on button and window text for the active and inactive groups only;
    // the disabled group keeps its inherited colours.
    new ThemeColorKeeper(widget, [](QPalette &colors, const QPalette &base) {
        const QColor danger = dangerColor(base);
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText})
                colors.setColor(group, role, danger);
    });
}

QString elidedLine(const QString &text, int maxCharacters)
{
    // simplified() trims both ends and turns every inner run of white space into one space.
    const QString line = text.simplified();
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
    int count = 0;
    qsizetype cut = -1;
    // Counts grapheme clusters, so a base letter with combining marks counts as one character.
    while (graphemes.toNextBoundary() != -1) {
        ++count;
        // The cut is remembered one character before the limit, leaving room for the ellipsis
        // within maxCharacters.
        if (count == maxCharacters - 1)
            cut = graphemes.position();
        // Only text longer than the limit is cut; a limit of 5 on "abcdefg" keeps "abcd" and adds
        // "…", five characters in all, with any space before the ellipsis trimmed.
        if (count > maxCharacters)
            return line.left(cut).trimmed() + QStringLiteral("…");
    }
    return line;
}

} // namespace velmora
