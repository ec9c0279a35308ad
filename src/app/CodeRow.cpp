/*
 * Paints each library row by hand: a rounded thumbnail on the left, then a one-line title over a
 * dimmed caption that carries the kind's icon, with all text elided to the row width. Titles, kind
 * names and thumbnail keys come from the model's roles. Thumbnail images come from the cache,
 * sized for the painter's device pixel ratio, and kind icons are memoised per symbol name.
 * sizeHint and paint use the same font metrics and constants, so the height reserved fits the
 * painted block. That height is the text block or the thumbnail side, whichever is taller.
 */
#include "app/CodeRow.h"

#include "app/CodeListModel.h"
#include "kit/PanelHeader.h"
#include "kit/SymbolIcons.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace velmora {
namespace {

// A title is shown on one line: inner line breaks become spaces.
QString oneLine(QString text)
{
    // Carriage returns and Unicode line and paragraph separators are turned into spaces too, so
    // the title never wraps onto a second line.
    for (QChar &c : text) {
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return text;
}

int contentHeight(const QFont &font)
{
    // The height is title line plus gap plus caption line, but never less than the thumbnail. With
    // 16- and 13-pixel lines the text needs 31, so the 38-pixel thumbnail wins.
    const int lines = QFontMetrics(font).height() + CodeRow::lineSpacing
                      + QFontMetrics(captionFont(font)).height();
    return std::max(CodeRow::thumbnailSide, lines);
}

} // namespace

CodeRow::CodeRow(ThumbnailCache *cache, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_cache(cache)
{
}

QRect CodeRow::thumbnailRect(const QRect &rowRect)
{
    // The thumbnail is centred vertically. Integer division rounds an odd leftover down, so the
    // extra pixel goes below it.
    const int top = rowRect.top() + (rowRect.height() - thumbnailSide) / 2;
    return {rowRect.left() + horizontalInset, top, thumbnailSide, thumbnailSide};
}

QColor CodeRow::placeholderColor(const QPalette &palette)
{
    QColor color = palette.color(QPalette::Text);
    // setAlphaF replaces the text colour's own alpha with 0.26 × 0.4 = 0.104.
    color.setAlphaF(0.26f * 0.4f);
    return color;
}

QSize CodeRow::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // A content height of 38 gives 38 + 2 × (2 + 3) = 48. The width follows the view but is never
    // below 200.
    const int height = contentHeight(option.font) + 2 * (verticalPadding + verticalInset);
    return {std::max(option.rect.width(), 200), height};
}

QIcon CodeRow::kindIcon(const QString &symbolName) const
{
    // Each symbol name builds its icon once. The cache is mutable because painting is const.
    auto found = m_icons.constFind(symbolName);
    if (found == m_icons.cend())
        found = m_icons.insert(symbolName, symbolIcon(symbolName));
    return *found;
}

void CodeRow::paint(QPainter *painter, const QStyleOptionViewItem &option,
                    const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // Hover and selection background as the desktop style draws it.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);

    const bool selected = opt.state.testFlag(QStyle::State_Selected);
    // A disabled row uses the Disabled group. Otherwise the group depends on whether the view's
    // window is active, so colours match the desktop style's background.
    const QPalette::ColorGroup group = !opt.state.testFlag(QStyle::State_Enabled)
                                           ? QPalette::Disabled
                                       : opt.state.testFlag(QStyle::State_Active)
                                           ? QPalette::Active
                                           : QPalette::Inactive;
    QPalette palette = opt.palette;
    palette.setCurrentColorGroup(group);
    // Selected rows use the highlighted text colour. Feeding it in as WindowText derives the
    // caption colour from it, so the dimmed kind line stays readable on the selection.
    const QColor textColor = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    QPalette captionPalette = palette;
    captionPalette.setColor(QPalette::WindowText, textColor);
    const QColor captionColor = secondaryTextColor(captionPalette);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);

    // Thumbnail, or the placeholder square while there is none.
    const QRect thumb = thumbnailRect(opt.rect);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(thumb), thumbnailRadius, thumbnailRadius);
    std::optional<QImage> image;
    if (m_cache) {
        const auto key = index.data(CodeListModel::ThumbnailKeyRole).value<ThumbnailKey>();
        // The thumbnail is asked for in device pixels so it stays sharp on dense screens: 38 × 2.0
        // gives 76 pixels.
        const double ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        image = m_cache->scaledThumbnail(key, static_cast<int>(std::lround(thumbnailSide * ratio)));
    }
    if (image) {
        // Filling the rounded outline with the bitmap keeps the corners
        // anti-aliased, which a clip path would not.
        QBrush brush(*image);
        QTransform place;
        place.translate(thumb.left(), thumb.top());
        // The brush is scaled so an image of any pixel size spans exactly the thumbnail square.
        place.scale(double(thumbnailSide) / image->width(), double(thumbnailSide) / image->height());
        brush.setTransform(place);
        painter->fillPath(rounded, brush);
    } else {
        painter->fillPath(rounded, placeholderColor(palette));
    }

    // Title and kind line, stacked and centred on the thumbnail.
    const QFont titleFont = opt.font;
    const QFont kindFont = captionFont(opt.font);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics kindMetrics(kindFont);
    // QRect::right() is left + width − 1, hence the + 1 to start after the thumbnail.
    const int textLeft = thumb.right() + 1 + spacing;
    // The text width is clamped at zero for rows narrower than the thumbnail and insets.
    const int textWidth = std::max(0, opt.rect.right() + 1 - horizontalInset - textLeft);
    const int blockHeight = titleMetrics.height() + lineSpacing + kindMetrics.height();
    // Title and caption are centred as one block in the row.
    const int top = opt.rect.top() + (opt.rect.height() - blockHeight) / 2;

    const QString title = oneLine(index.data(Qt::DisplayRole).toString());
    painter->setFont(titleFont);
    painter->setPen(textColor);
    const QRect titleRect(textLeft, top, textWidth, titleMetrics.height());
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(title, Qt::ElideRight, textWidth));

    const QRect kindRect(textLeft, titleRect.bottom() + 1 + lineSpacing, textWidth,
                         kindMetrics.height());
    // The icon is two pixels smaller than the caption line, but at least one pixel.
    const int iconSide = std::max(1, kindMetrics.height() - 2);
    const QRect iconRect(kindRect.left(), kindRect.top() + (kindRect.height() - iconSide) / 2,
                         iconSide, iconSide);
    const QIcon icon = kindIcon(index.data(CodeListModel::KindSymbolRole).toString());
    if (!icon.isNull()) {
        // The icon dims like the caption text beside it.
        painter->setOpacity(captionColor.alphaF());
        icon.paint(painter, iconRect, Qt::AlignCenter, selected ? QIcon::Selected : QIcon::Normal);
        painter->setOpacity(1.0);
    }
    // The kind text starts 4 pixels after the icon.
    const int kindTextLeft = iconRect.right() + 1 + 4;
    const int kindTextWidth = std::max(0, kindRect.right() + 1 - kindTextLeft);
    painter->setFont(kindFont);
    painter->setPen(captionColor);
    painter->drawText(QRect(kindTextLeft, kindRect.top(), kindTextWidth, kindRect.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      kindMetrics.elidedText(index.data(CodeListModel::KindTitleRole).toString(),
                                             Qt::ElideRight, kindTextWidth));
    // This restores the font, pen and render hints, so the next row starts from the view's painter
    // state.
    painter->restore();
}

} // namespace velmora
