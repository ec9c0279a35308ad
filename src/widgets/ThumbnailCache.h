#pragma once

// Small renderings of saved codes for the library list. A thumbnail depends
// only on what the symbol looks like (encoded text and style), so codes that
// differ only in name or time share one, and an edit that changes the look
// gets a new one. Thumbnails are rendered on the main thread a few at a time
// per event-loop turn, only for the keys someone asked for, so a long library
// costs nothing until its rows are shown.

#include "library/SavedCode.h"
#include "style/QRStyle.h"

#include <QCache>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstddef>
#include <optional>

namespace velmora {

/// What a thumbnail depends on: the payload's encoded text and the code's
/// stored style (before the thumbnail adjustments).
struct ThumbnailKey {
    QString text;
    QRStyle style;
    bool operator==(const ThumbnailKey &) const = default;
};

/// Hash over the text and every style field, consistent with ==.
std::size_t qHash(const ThumbnailKey &key, std::size_t seed = 0) noexcept;

/// The key of `code`: encodedText of its payload and its style.
ThumbnailKey thumbnailKey(const SavedCode &code);

/// `style` as a thumbnail draws it: never a transparent background, and a
/// quiet zone of at least 2 modules (2 or more is kept). Everything else as given.
QRStyle thumbnailStyle(QRStyle style);

/// The thumbnail bitmap: the matrix of `key.text` at the style's correction,
/// drawn in thumbnailStyle(key.style) on a square of `pixels` pixels. Nothing
/// when the text is empty, does not fit one symbol, or cannot be rendered.
std::optional<QImage> renderThumbnail(const ThumbnailKey &key, int pixels);

class ThumbnailCache : public QObject {
    Q_OBJECT
public:
    /// `pixels` is the side of each rendered bitmap (at least 1).
    explicit ThumbnailCache(int pixels = 128, QObject *parent = nullptr);

    /// Side of the rendered bitmaps in pixels.
    int thumbnailPixels() const { return m_pixels; }

    enum class Status {
        pending, ///< not rendered yet (queued once asked for)
        ready,   ///< rendered
        failed,  ///< there is nothing to draw: the placeholder stands in for good
    };
    /// Where `key` stands, without asking for it.
    Status status(const ThumbnailKey &key) const;

    /// The rendered bitmap (thumbnailPixels square). Nothing while pending,
    /// in which case the key is queued, or when rendering failed.
    std::optional<QImage> thumbnail(const ThumbnailKey &key);

    /// The bitmap resampled with smoothing to `side` pixels square (at least
    /// 1) for painting; same rules as thumbnail().
    std::optional<QImage> scaledThumbnail(const ThumbnailKey &key, int side);

    /// For tests and benchmarks: keys asked for and not rendered yet.
    int pendingCount() const { return static_cast<int>(m_queue.size()); }

    /// For tests: renders every queued key now instead of over the coming
    /// event-loop turns.
    void renderPending();

signals:
    /// After a batch of thumbnails was rendered (or failed): rows showing a
    /// placeholder should be painted again.
    void thumbnailsReady();

private:
    struct Entry {
        std::optional<QImage> image; ///< absent when rendering failed
        QImage scaled;               ///< last resampling asked for; null until then
    };

    const Entry *find(const ThumbnailKey &key) const;
    void request(const ThumbnailKey &key);
    void renderOne(const ThumbnailKey &key);
    void renderBatch();

    int m_pixels;
    mutable QCache<ThumbnailKey, Entry> m_entries;
    QList<ThumbnailKey> m_queue; ///< most recently asked for last
    QTimer m_timer;
};

} // namespace velmora
