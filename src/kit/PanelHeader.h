#pragma once

// The small upper-case caption that heads a panel (the export bar, the
// library's sections), with room for one accessory widget at the trailing
// end. Also the caption text style the panels share.

#include <QFont>
#include <QPalette>
#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace velmora {

/// The caption size (about 0.85 of `base`), keeping its family.
QFont captionFont(const QFont &base);

/// The dimmed colour of secondary text: the palette's window text at reduced
/// opacity, so it follows light and dark themes.
QColor secondaryTextColor(const QPalette &palette);

/// Makes `widget` draw its text in secondaryTextColor of its own palette.
void useSecondaryTextColor(QWidget *widget);

class PanelHeader : public QWidget {
    Q_OBJECT
public:
    /// `title` is shown as given but in upper case (already translated by the
    /// caller); `accessory` may be null and is reparented to the header.
    explicit PanelHeader(const QString &title, QWidget *accessory = nullptr,
                         QWidget *parent = nullptr);

    /// The title as given, before upper-casing.
    QString title() const { return m_title; }
    void setTitle(const QString &title);

    /// The trailing widget, or null when there is none.
    QWidget *accessory() const { return m_accessory; }
    /// Replaces the trailing widget (the old one is deleted); null removes it.
    void setAccessory(QWidget *accessory);

private:
    QString m_title;
    QLabel *m_label = nullptr;
    QHBoxLayout *m_layout = nullptr;
    QPointer<QWidget> m_accessory;
};

} // namespace velmora
