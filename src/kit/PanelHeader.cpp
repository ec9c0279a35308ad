/*
 * Provides the shared caption font and dimmed-colour helpers, and the panel header that uses them:
 * a label, a stretch, then an optional accessory at the trailing end. The header keeps the title
 * as given, while its label shows the locale-aware upper-case form.
 */
#include "kit/PanelHeader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>

namespace velmora {

QFont captionFont(const QFont &base)
{
    QFont font = base;
    // Scales whichever size the font carries: the point size when set, else the pixel size,
    // rounded and held to at least 1 px (12 px becomes 10 px).
    if (base.pointSizeF() > 0)
        font.setPointSizeF(base.pointSizeF() * 0.85);
    else if (base.pixelSize() > 0)
        font.setPixelSize(std::max(1, qRound(base.pixelSize() * 0.85)));
    return font;
}

QColor secondaryTextColor(const QPalette &palette)
{
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.55f);
    return color;
}

void useSecondaryTextColor(QWidget *widget)
{
    QPalette palette = widget->palette();
    const QColor secondary = secondaryTextColor(palette);
    palette.setColor(QPalette::WindowText, secondary);
    // Text is dimmed as well as WindowText, so widgets that draw with either role come out in the
    // same secondary colour.
    palette.setColor(QPalette::Text, secondary);
    widget->setPalette(palette);
}

PanelHeader::PanelHeader(const QString &title, QWidget *accessory, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("panelHeader"));
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("panelHeader.title"));
    QFont font = captionFont(m_label->font());
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    m_label->setFont(font);
    useSecondaryTextColor(m_label);
    m_layout->addWidget(m_label);
    // The stretch comes before any accessory, and accessories are appended after it, so they sit
    // at the trailing edge.
    m_layout->addStretch(1);

    setTitle(title);
    setAccessory(accessory);
}

void PanelHeader::setTitle(const QString &title)
{
    m_title = title;
    m_label->setText(QLocale().toUpper(title));
    // The accessible name is the title as given, not the upper-cased text the label shows.
    m_label->setAccessibleName(title);
}

void PanelHeader::setAccessory(QWidget *accessory)
{
    if (m_accessory == accessory)
        return;
    // m_accessory is a QPointer, so an accessory already deleted elsewhere reads as null here and
    // deleting it does nothing.
    delete m_accessory;
    m_accessory = accessory;
    if (accessory)
        m_layout->addWidget(accessory);
}

} // namespace velmora
