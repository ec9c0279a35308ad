#pragma once

// The short "Copied" a copy button reads after a copy: it lasts from the last
// copy until the duration has passed without another.

#include <QObject>

#include <chrono>

class QTimer;

namespace velmora {

class CopyConfirmation : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultDuration{1400};

    /// The timer is a child named `timerName`, so tests can find it.
    CopyConfirmation(const QString &timerName, QObject *parent);

    /// True from a copy until the duration has passed since the last one.
    bool isShowing() const { return m_showing; }

    /// How long "Copied" lasts; takes effect from the next copy.
    void setDuration(std::chrono::milliseconds duration);

    /// A copy was made: shows (or keeps showing) the confirmation and starts
    /// the wait afresh.
    void confirm();

signals:
    void showingChanged(bool showing);

private:
    void setShowing(bool showing);

    QTimer *m_reset = nullptr;
    bool m_showing = false;
};

} // namespace velmora
