#include "widgets/Checkerboard_p.h"

#include <QColor>
#include <QPainter>

#include <cmath>

namespace velmora {

void Checkerboard::paint(QPainter &painter, const QSizeF &canvas) const
{
    if (canvas.isEmpty() || !(square > 0))
        return;
    const QRectF bounds(QPointF(0, 0), canvas);
    painter.save();
    painter.setClipRect(bounds, Qt::IntersectClip);
    painter.fillRect(bounds, Qt::white);
    const QColor grey = QColor::fromRgbF(0.87f, 0.87f, 0.87f);
    const int columns = static_cast<int>(std::ceil(canvas.width() / square));
    const int rows = static_cast<int>(std::ceil(canvas.height() / square));
    for (int j = 0; j < rows; ++j) {
        for (int i = j % 2; i < columns; i += 2)
            painter.fillRect(QRectF(i * square, j * square, square, square), grey);
    }
    painter.restore();
}

} // namespace velmora
