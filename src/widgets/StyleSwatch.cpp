/*
 * Paints a rounded sample of a style from the shared cache's bitmap, or a faint placeholder while
 * that bitmap is pending or has failed. scaledThumbnail queues a missing key and returns nothing,
 * so each swatch repaints on the cache's thumbnailsReady signal and shows the bitmap once its
 * batch is rendered.
 */
#include "widgets/StyleSwatch_p.h"

#include <QPainter>
#include <QPainterPath>

namespace velmora {

StyleSwatch::StyleSwatch(ThumbnailCache *cache, const QRStyle &style, QWidget *parent)
    : QWidget(parent)
    , m_cache(cache)
    , m_style(style)
{
    setObjectName(QStringLiteral("styleSwatch"));
    setFixedSize(side, side);
    if (cache)
        connect(cache, &ThumbnailCache::thumbnailsReady, this, qOverload<>(&QWidget::update));
}

ThumbnailKey StyleSwatch::keyFor(const QRStyle &style)
{
    return {QStringLiteral("Velmora"), style};
}

void StyleSwatch::setStyle(const QRStyle &style)
{
    if (style == m_style)
        return;
    m_style = style;
    update();
}

void StyleSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 5, 5);
    painter.setClipPath(shape);
    const qreal ratio = devicePixelRatioF();
    // Asks for device pixels, not points: side 34 at ratio 2 gives 68 pixels, so the image stays
    // sharp on dense screens.
    const std::optional<QImage> image =
        m_cache ? m_cache->scaledThumbnail(keyFor(m_style), qRound(side * ratio)) : std::nullopt;
    if (image) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(rect()), *image);
        return;
    }
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(0.16f * 0.4f);
    painter.fillPath(shape, fill);
}

} // namespace velmora
