/*
 * Wheel events reaching an unfocused control are stopped before the control sees them. The filter
 * is parented to the control, so it is deleted with it.
 */
#include "app/FocusedWheelFilter.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace velmora {
namespace {

class FocusedWheelFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || widget->hasFocus())
            return false;
        // Left unaccepted, the event travels on to the parent (the scroll area).
        event->ignore();
        return true;
    }
};

} // namespace

void ignoreWheelUnlessFocused(QWidget *control)
{
    if (!control)
        return;
    // StrongFocus takes focus from a click or Tab but, unlike WheelFocus, not from the wheel.
    control->setFocusPolicy(Qt::StrongFocus);
    auto *filter = new FocusedWheelFilter(control);
    control->installEventFilter(filter);
}

} // namespace velmora
