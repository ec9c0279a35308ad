/*
 * Caches QLabel's height-for-width in four slots keyed by width. The cache is emptied whenever
 * anything else the height depends on changes. Slots are reused in turn, so the oldest of four
 * remembered widths is replaced first.
 */
#include "kit/WrappingLabel.h"

namespace velmora {

WrappingLabel::WrappingLabel(QWidget *parent)
    : QLabel(parent)
{
    setWordWrap(true);
}

WrappingLabel::WrappingLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setWordWrap(true);
}

WrappingLabel::Layout WrappingLabel::currentLayout() const
{
    return {text(), font(), contentsMargins(), margin(), indent(), alignment(), textFormat()};
}

int WrappingLabel::heightForWidth(int width) const
{
    const Layout layout = currentLayout();
    // Comparing the whole layout on every call catches text, font or margin changes without
    // overriding their setters.
    if (layout != m_layout) {
        m_layout = layout;
        m_heights.fill({});
    }
    for (const Height &known : m_heights)
        if (known.width == width)
            return known.height;
    const int height = QLabel::heightForWidth(width);
    m_heights[m_nextSlot] = {width, height};
    m_nextSlot = (m_nextSlot + 1) % m_heights.size();
    return height;
}

} // namespace velmora
