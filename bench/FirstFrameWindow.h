#pragma once

// The start-up benchmark's bare window: empty, it writes "first frame" to
// standard output once its first frame is on screen and then quits, as
// velmora --quit-when-started reports its own first frame.

#include <QCoreApplication>
#include <QWidget>

#include <cstdio>
#include <utility>

class FirstFrameWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent *event) override
    {
        QWidget::paintEvent(event);
        if (std::exchange(m_painted, true))
            return;
        // Queued: it runs once the whole frame is painted and on screen.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [] {
                std::fputs("first frame\n", stdout);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            },
            Qt::QueuedConnection);
    }

private:
    bool m_painted = false;
};
