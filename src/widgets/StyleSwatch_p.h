#pragma once

// A small rendered sample of a style: the fixed text "Velmora" drawn in it,
// so presets differ only by their look. Bitmaps come from a shared
// ThumbnailCache (never transparent, at least a 2-module margin).

#include "widgets/ThumbnailCache.h"
#include "style/QRStyle.h"

#include <QPointer>
#include <QWidget>

namespace velmora {

class StyleSwatch : public QWidget {
    Q_OBJECT
public:
    /// Side of the rendered bitmap behind every swatch, in pixels.
    static constexpr int renderPixels = 120;
    /// Side of the swatch in the style manager, in points.
    static constexpr int side = 34;

    /// `cache` renders the bitmaps (at renderPixels) and must outlive the swatch.
    StyleSwatch(ThumbnailCache *cache, const QRStyle &style, QWidget *parent = nullptr);

    QRStyle style() const { return m_style; }
    void setStyle(const QRStyle &style);

    /// The key a swatch of `style` asks its cache for.
    static ThumbnailKey keyFor(const QRStyle &style);

    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<ThumbnailCache> m_cache;
    QRStyle m_style;
};

} // namespace velmora
