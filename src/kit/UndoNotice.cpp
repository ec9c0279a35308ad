/*
 * Builds the notice as a tooltip-coloured frame holding a plain-text label and an Undo button,
 * kept as a hidden child of the host. present() stores the undo action, places and shows the
 * frame, announces the text and starts a single-shot timer. Both the timer and the button end in
 * dismiss(), which takes the action out of the member, so it can run at most once. A newer
 * present() simply replaces the stored action. An event filter on the host places the frame again
 * whenever the host is resized while the notice is visible.
 */
#include "kit/UndoNotice.h"

#include "kit/Accessibility.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <utility>

namespace velmora {

namespace {
// Gap between the notice and the host's bottom edge, and also the least space left at each side
// when the host is narrow.
constexpr int bottomMargin = 16;
} // namespace

UndoNotice::UndoNotice(QWidget *host)
    : QFrame(host)
    , m_host(host)
{
    setObjectName(QStringLiteral("undoNotice"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    installAccessibleControls();
    // Read out when it appears, wherever the keyboard is.
    setAccessibleRole(this, QAccessible::AlertMessage);

    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("undoNotice.text"));
    m_text->setTextFormat(Qt::PlainText); // names are shown as typed
    m_text->setForegroundRole(QPalette::ToolTipText);
    m_undo = new QPushButton(tr("&Undo"), this);
    m_undo->setObjectName(QStringLiteral("undoNotice.undo"));
    m_undo->setAccessibleName(tr("Undo"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 6, 6, 6);
    row->setSpacing(12);
    row->addWidget(m_text, 1);
    row->addWidget(m_undo);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("undoNotice.timer"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(shownMilliseconds);
    connect(m_timer, &QTimer::timeout, this, &UndoNotice::dismiss);
    connect(m_undo, &QPushButton::clicked, this, &UndoNotice::undo);

    // Watching the host's events lets eventFilter centre the notice again after the host is
    // resized.
    host->installEventFilter(this);
    hide();
}

void UndoNotice::present(const QString &text, std::function<void()> undo)
{
    m_text->setText(text);
    setAccessibleName(text);
    // Read before the action is replaced, so the signal fires only when the presence of an action
    // flips: presenting over a notice that already offered an undo keeps canUndo true and emits
    // nothing.
    const bool could = canUndo();
    m_undoAction = std::move(undo);
    // Sized and placed before show(), so the frame appears at the bottom centre straight away;
    // raise() puts it above siblings created after it.
    place();
    show();
    raise();
    announce(this, text, true);
    m_timer->start();
    if (canUndo() != could)
        emit canUndoChanged(canUndo());
}

bool UndoNotice::canUndo() const
{
    return bool(m_undoAction);
}

void UndoNotice::undo()
{
    // dismiss() empties the stored action before it runs, so a second click, or an action that
    // itself presents a new notice, cannot run the old action again.
    if (std::function<void()> undo = dismiss())
        undo();
}

std::function<void()> UndoNotice::dismiss()
{
    // std::exchange empties the member before the signal is emitted, so listeners that call
    // canUndo() already see false.
    std::function<void()> taken = std::exchange(m_undoAction, nullptr);
    m_timer->stop();
    hide();
    if (taken)
        emit canUndoChanged(false);
    return taken;
}

bool UndoNotice::undoesTyping(const QWidget *widget)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly() && line->isUndoAvailable();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly() && plain->document()->isUndoAvailable();
    if (const auto *rich = qobject_cast<const QTextEdit *>(widget))
        return !rich->isReadOnly() && rich->document()->isUndoAvailable();
    return false;
}

QString UndoNotice::text() const
{
    return m_text->text();
}

bool UndoNotice::eventFilter(QObject *watched, QEvent *event)
{
    // Only the host's resizes matter, and only while the notice is shown; a hidden notice is
    // placed again by the next present().
    if (watched == m_host && event->type() == QEvent::Resize && isVisible())
        place();
    return QFrame::eventFilter(watched, event);
}

void UndoNotice::place()
{
    adjustSize();
    // The width is the size hint, capped at the host width less a margin on each side and never
    // below 0. For example, a 300-pixel hint in a 200-wide host gives 168, placed at x 16.
    const int width = std::min(sizeHint().width(), std::max(0, m_host->width() - 2 * bottomMargin));
    resize(width, sizeHint().height());
    move((m_host->width() - width) / 2, m_host->height() - height() - bottomMargin);
}

} // namespace velmora
