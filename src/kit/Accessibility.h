#pragma once

// What assistive technology reads from the views, and the colours that stay
// readable under every theme. Qt's own accessible interfaces name a closed
// picker by its entry and read a slider as its raw step; the interfaces
// installed here name each control by what it is (its accessible name or
// its label) and read its value in the unit the user sees.

#include <QAccessible>
#include <QColor>
#include <QPalette>
#include <QMetaType>
#include <QString>

class QAbstractButton;
class QAbstractSlider;
class QWidget;

namespace velmora {

/// Installs the interfaces below for the whole application; once is enough,
/// more calls do nothing. Widgets made before the call keep Qt's interfaces
/// until they are asked for again, so call it before building views.
void installAccessibleControls();

/// How a slider's steps read: step s is `offset + s * perStep` of the unit,
/// written by `format` ("%1°", "%1%") with the locale's digits and at most
/// `decimals` places.
struct SpokenScale {
    double perStep = 1;
    double offset = 0;
    QString format = QStringLiteral("%1");
    int decimals = 0;
};
void setSpokenScale(QAbstractSlider *slider, const SpokenScale &scale);

/// The slider's value in its unit, and as read out ("60°"); the raw step
/// when no scale was set.
double spokenValue(const QAbstractSlider *slider);
QString spokenValueText(const QAbstractSlider *slider);

/// A checkable button that is one choice of an exclusive group: read as a
/// radio button, checked or not.
void markAsRadioChoice(QAbstractButton *button);

/// A control whose state is a text it shows (a preset's name, a colour):
/// read as its accessible name with this value. Sends the change.
void setAccessibleValueText(QWidget *control, const QString &value);
QString accessibleValueText(const QWidget *control);

/// Gives `widget` an accessible role other than its class's default
/// (a notice that is an alert, a row that is a list item).
void setAccessibleRole(QWidget *widget, QAccessible::Role role);

/// Forgets the interface Qt made for `widget` while it was being built
/// (before its class, name or marks were set), so that the next question
/// asks the installed factories again.
void resetAccessibleInterface(QWidget *widget);

/// Sets the text a screen reader reads for `widget` (name and description)
/// and tells it the text changed; with `alert`, as an alert that is spoken
/// at once wherever the focus is.
void announce(QWidget *widget, const QString &text, bool alert = false);

/// The WCAG contrast ratio of two opaque colours, 1 to 21.
double contrastRatio(const QColor &a, const QColor &b);

/// Red for destructive actions and errors, readable (at least 4.5:1) on the
/// palette's window and button colours, light or dark.
QColor dangerColor(const QPalette &palette);

/// Makes `widget` draw its text (and button text) in dangerColor, following
/// the palette when the theme changes.
void useDangerTextColor(QWidget *widget);

/// `text` on one line (runs of white space become one space) and at most
/// `maxCharacters` user-perceived characters, ending in "…" when cut.
QString elidedLine(const QString &text, int maxCharacters = 80);

} // namespace velmora

Q_DECLARE_METATYPE(velmora::SpokenScale)
