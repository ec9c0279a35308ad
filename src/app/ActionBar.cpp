/*
 * Keeps the row of status text and buttons in a child widget pinned to the bar's bottom edge,
 * while the bar itself animates its maximum height and an opacity effect together. setShown starts
 * each animation from the current height and opacity, so reversing mid-way carries on from where
 * the bar is. When the group finishes, a shown bar drops the effect and its height cap, and a
 * hidden bar is hidden. setState only changes texts and enabled states and never touches
 * visibility.
 */
#include "app/ActionBar.h"

#include "kit/Accessibility.h"
#include "kit/PanelHeader.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>

namespace velmora {

namespace {

// Shared by the height and fade animations so that both end together.
constexpr int animationMs = 220;

} // namespace

ActionBar::ActionBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("actionBar"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    m_content = new QWidget(this);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("actionBar.status"));
    m_status->setFont(captionFont(font()));
    m_discard = new QPushButton(tr("Discard"));
    m_discard->setObjectName(QStringLiteral("actionBar.discard"));
    // A destructive action reads in a red that stays readable on light and
    // dark themes.
    useDangerTextColor(m_discard);
    m_save = new QPushButton;
    m_save->setObjectName(QStringLiteral("actionBar.save"));
    m_save->setDefault(true);
    // Some styles (GNOME's dark one) draw the default button like any other
    // and ignore a button colour: bold text marks it under every style,
    // without a colour that could fall below 4.5:1 on the theme's button.
    QFont bold = m_save->font();
    bold.setBold(true);
    m_save->setFont(bold);
    connect(m_discard, &QPushButton::clicked, this, &ActionBar::discardClicked);
    connect(m_save, &QPushButton::clicked, this, &ActionBar::saveClicked);

    auto *row = new QHBoxLayout(m_content);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    row->addWidget(m_status, 1);
    row->addWidget(m_discard);
    row->addWidget(m_save);

    // Starts transparent and disabled; setShown enables it only for an animation, and it is
    // disabled again once the bar settles shown.
    m_opacity = new QGraphicsOpacityEffect(this);
    m_opacity->setOpacity(0);
    m_opacity->setEnabled(false);
    setGraphicsEffect(m_opacity);

    auto *height = new QPropertyAnimation(this, "maximumHeight", this);
    height->setDuration(animationMs);
    QEasingCurve settle(QEasingCurve::OutBack);
    settle.setOvershoot(0.6); // a light spring: barely past, then home
    height->setEasingCurve(settle);
    auto *fade = new QPropertyAnimation(m_opacity, "opacity", this);
    fade->setDuration(animationMs);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    m_animation = new QParallelAnimationGroup(this);
    m_animation->addAnimation(height);
    m_animation->addAnimation(fade);
    // The group has finished, so m_shown holds the end state.
    connect(m_animation, &QParallelAnimationGroup::finished, this, [this] {
        if (m_shown) {
            m_opacity->setEnabled(false); // no off-screen pass once settled
            setMaximumHeight(QWIDGETSIZE_MAX);
        } else {
            hide();
        }
    });

    // The bar starts collapsed and hidden, matching m_shown false.
    setState(SaveStatus::notSavedYet, false);
    setMaximumHeight(0);
    hide();
}

void ActionBar::setState(SaveStatus status, bool canSave)
{
    const bool inLibrary = status != SaveStatus::notSavedYet;
    const bool hasChanges = status != SaveStatus::saved;
    m_status->setText(saveStatusText(status));
    // A draft with changes uses the bar's normal text colour; a saved one uses the muted secondary
    // colour.
    if (hasChanges)
        m_status->setPalette(palette());
    else
        useSecondaryTextColor(m_status);
    m_discard->setEnabled(inLibrary && hasChanges);
    m_save->setText(inLibrary ? tr("Update") : tr("Save"));
    m_save->setEnabled(canSave);
}

void ActionBar::setShown(bool shown, bool animated)
{
    // A repeat request returns early, except a non-animated one while an animation runs, which
    // goes on to jump to the end state.
    if (shown == m_shown && (animated || m_animation->state() != QAbstractAnimation::Running))
        return;
    m_shown = shown;
    m_animation->stop();
    const int fullHeight = m_content->sizeHint().height();
    if (!animated) {
        m_opacity->setEnabled(false);
        setMaximumHeight(shown ? QWIDGETSIZE_MAX : 0);
        setVisible(shown);
        return;
    }
    // Index 0 is the height and 1 the fade, in the order the constructor added them.
    auto *height = static_cast<QPropertyAnimation *>(m_animation->animationAt(0));
    auto *fade = static_cast<QPropertyAnimation *>(m_animation->animationAt(1));
    // A settled shown bar has a maximum of QWIDGETSIZE_MAX, so it is capped to fullHeight: with
    // content 60 high it starts from 60, and mid-animation from its current height.
    const int fromHeight = isVisible() ? std::min(maximumHeight(), fullHeight) : 0;
    // Mid-animation the effect holds the current opacity; a settled bar starts from 1 if visible,
    // 0 if hidden.
    const qreal fromOpacity = m_opacity->isEnabled() ? m_opacity->opacity() : (isVisible() ? 1 : 0);
    m_opacity->setOpacity(fromOpacity);
    m_opacity->setEnabled(true);
    setMaximumHeight(fromHeight);
    height->setStartValue(fromHeight);
    height->setEndValue(shown ? fullHeight : 0);
    fade->setStartValue(fromOpacity);
    fade->setEndValue(shown ? 1.0 : 0.0);
    // Shown before growing; hiding waits for the finished handler so the fade-out stays visible.
    if (shown)
        show();
    m_animation->start();
}

QSize ActionBar::sizeHint() const
{
    return m_content->sizeHint();
}

QSize ActionBar::minimumSizeHint() const
{
    // A height of 0 lets the layout collapse the bar fully during the animation.
    return {m_content->minimumSizeHint().width(), 0};
}

void ActionBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeContent();
}

void ActionBar::placeContent()
{
    // Anchored to the bottom edge: while the bar grows the row rises into view.
    const int contentHeight = m_content->sizeHint().height();
    // While the bar is shorter than its content, y is negative and the top is clipped: at height
    // 20 with content 60, y is -40.
    m_content->setGeometry(0, height() - contentHeight, width(), contentHeight);
}

void ActionBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &colors = palette();
    painter.fillRect(rect(), colors.color(QPalette::Window).lighter(103));
    QColor line = colors.color(QPalette::WindowText);
    line.setAlphaF(0.15f);
    painter.setPen(line);
    painter.drawLine(rect().topLeft(), rect().topRight());
}

} // namespace velmora
