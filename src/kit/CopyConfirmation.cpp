/*
 * A single-shot timer drives the confirmation: confirm() shows it and restarts the timer, and the
 * timeout hides it. showingChanged is emitted only when the state really changes.
 */
#include "kit/CopyConfirmation.h"

#include <QTimer>

namespace velmora {

CopyConfirmation::CopyConfirmation(const QString &timerName, QObject *parent)
    : QObject(parent)
    , m_reset(new QTimer(this))
{
    m_reset->setObjectName(timerName);
    m_reset->setSingleShot(true);
    m_reset->setTimerType(Qt::PreciseTimer); // a coarse timer may fire 5% early
    m_reset->setInterval(defaultDuration);
    connect(m_reset, &QTimer::timeout, this, [this] { setShowing(false); });
}

void CopyConfirmation::setDuration(std::chrono::milliseconds duration)
{
    m_reset->setInterval(duration);
}

void CopyConfirmation::confirm()
{
    setShowing(true);
    m_reset->start(); // restarts: "Copied" lasts from the last copy
}

void CopyConfirmation::setShowing(bool showing)
{
    // Repeated confirm() calls while showing emit nothing, so listeners see one true and one false
    // for each burst of copies.
    if (showing == m_showing)
        return;
    m_showing = showing;
    emit showingChanged(showing);
}

} // namespace velmora
