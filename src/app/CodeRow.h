#pragma once

// How one saved code looks in the library list: its thumbnail in a rounded
// square, then its title and, below in a smaller dimmed line, its kind with
// the kind's icon. Rows of a CodeListModel; all rows share one height.

#include "widgets/ThumbnailCache.h"

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QPalette>
#include <QPointer>
#include <QRect>
#include <QStyledItemDelegate>

namespace velmora {

class CodeRow : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int thumbnailSide = 38;     ///< device-independent pixels
    static constexpr double thumbnailRadius = 6; ///< corner radius of the thumbnail
    static constexpr int spacing = 12;           ///< between thumbnail and texts
    static constexpr int lineSpacing = 2;        ///< between title and kind line
    static constexpr int verticalPadding = 2;    ///< above and below the content
    static constexpr int horizontalInset = 8;    ///< left and right of the content
    static constexpr int verticalInset = 3;      ///< row edge to padding

    /// Thumbnails come from `cache`, which must outlive the row painter (or
    /// be null: every row then shows the placeholder).
    explicit CodeRow(ThumbnailCache *cache, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    /// Where the thumbnail lands in a row occupying `rowRect`.
    static QRect thumbnailRect(const QRect &rowRect);

    /// Fill of the square shown while a thumbnail is missing: the faint
    /// fourth-level text colour at 40 % opacity.
    static QColor placeholderColor(const QPalette &palette);

private:
    QIcon kindIcon(const QString &symbolName) const;

    QPointer<ThumbnailCache> m_cache;
    mutable QHash<QString, QIcon> m_icons;
};

} // namespace velmora
