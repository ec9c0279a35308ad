/*
 * Builds the empty-state panel as a centred column: a symbol label and two wrapping labels, each
 * named after the panel's objectName. The symbol label starts empty. refreshSymbol() must be
 * called to draw it, and called again whenever the palette or device pixel ratio changes, since
 * the dimmed pixmap is drawn once and stored in the label.
 */
#include "kit/StatePanel.h"

#include "kit/PanelHeader.h"
#include "kit/SymbolIcons.h"
#include "kit/WrappingLabel.h"

#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace velmora {

namespace {

// The symbol's side in layout pixels; the pixmap is asked for at the widget's device pixel ratio,
// so it stays sharp on scaled screens.
constexpr int symbolSide = 40;

} // namespace

StatePanel::StatePanel(const QString &objectName, const QString &symbolName, const QString &title,
                       const QString &description, QWidget *parent)
    : QWidget(parent)
    , m_symbolName(symbolName)
{
    setObjectName(objectName);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 16, 8, 16);
    column->setSpacing(6);

    m_symbol = new QLabel(this);
    m_symbol->setObjectName(objectName + QStringLiteral(".symbol"));
    m_symbol->setAlignment(Qt::AlignCenter);
    useSecondaryTextColor(m_symbol);
    column->addWidget(m_symbol);

    m_title = new WrappingLabel(title, this);
    m_title->setObjectName(objectName + QStringLiteral(".title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    QFont font = m_title->font();
    font.setBold(true);
    m_title->setFont(font);
    column->addWidget(m_title);

    m_description = new WrappingLabel(description, this);
    m_description->setObjectName(objectName + QStringLiteral(".description"));
    m_description->setTextFormat(Qt::PlainText);
    m_description->setAlignment(Qt::AlignCenter);
    // The description uses the smaller caption size and the dimmed colour, so it reads as
    // secondary to the bold title.
    m_description->setFont(captionFont(m_description->font()));
    useSecondaryTextColor(m_description);
    column->addWidget(m_description);
}

void StatePanel::setTitle(const QString &title)
{
    m_title->setText(title);
}

void StatePanel::setDescriptionVisible(bool visible)
{
    m_description->setVisible(visible);
}

void StatePanel::refreshSymbol()
{
    // Dimmed like secondary text, so the title stays the first thing read.
    const QPixmap full = symbolIcon(m_symbolName).pixmap(QSize(symbolSide, symbolSide), devicePixelRatioF());
    QPixmap dimmed(full.size());
    // The copy keeps the source's device pixel ratio, so drawing the source at (0,0) covers it one
    // to one instead of at double or half size.
    dimmed.setDevicePixelRatio(full.devicePixelRatio());
    dimmed.fill(Qt::transparent);
    QPainter painter(&dimmed);
    // The opacity is the secondary colour's alpha (0.55), applied to the whole pixmap rather than
    // recolouring it, so a full-colour theme icon is dimmed evenly too.
    painter.setOpacity(secondaryTextColor(palette()).alphaF());
    painter.drawPixmap(0, 0, full);
    painter.end();
    m_symbol->setPixmap(dimmed);
}

} // namespace velmora
