#pragma once

// Wheeling over a picker, spin box or slider that does not have the keyboard
// focus scrolls the column it sits in instead of changing its value: a turn
// of the wheel meant for the form must never turn a link into text or change
// the export size. Such controls take the focus only by click or Tab, and
// change with the wheel once focused. Installed once on the application, it
// covers every such control of every window, including ones made later.

#include <QObject>
#include <QPointer>

class QWidget;

namespace velmora {

class WheelGuard : public QObject {
    Q_OBJECT
public:
    /// Installs the guard on the running application; later calls do nothing.
    static void install();

    /// True for the controls whose value a wheel turn changes: combo boxes,
    /// spin boxes and sliders.
    static bool guards(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};

} // namespace velmora
