#include "widgets/ThumbnailCache.h"

#include "content/PayloadEncoding.h"
#include "render/RasterRenderer.h"
#include "symbol/MatrixGenerator.h"

#include <QElapsedTimer>
#include <QHashFunctions>

#include <algorithm>

namespace velmora {
namespace {

// Room for a few hundred 128-pixel bitmaps; the list shows a screenful, and
// anything evicted is simply rendered again when it scrolls back in.
constexpr qsizetype cacheCostKiB = 32 * 1024;

// Rows that scrolled away before their turn are dropped from the front of the
// queue; the rows on screen ask again each time they are painted.
constexpr qsizetype maxQueued = 256;

// Time one event-loop turn may spend rendering before input gets its turn.
constexpr qint64 batchBudgetMs = 8;

qsizetype costKiB(const QImage &image)
{
    return std::max<qsizetype>(1, image.sizeInBytes() / 1024);
}

} // namespace

std::size_t qHash(const ThumbnailKey &key, std::size_t seed) noexcept
{
    return qHashMulti(seed, key.text, key.style);
}

ThumbnailKey thumbnailKey(const SavedCode &code)
{
    return {encodedText(code.payload), code.style};
}

QRStyle thumbnailStyle(QRStyle style)
{
    // A transparent code would vanish against a dark list, and a code without
    // its margin looks cut off beside the others.
    style.transparentBackground = false;
    style.quietZone = std::max(style.quietZone, 2);
    return style;
}

std::optional<QImage> renderThumbnail(const ThumbnailKey &key, int pixels)
{
    const std::optional<QRMatrix> matrix = generateMatrix(key.text, key.style.correction);
    if (!matrix)
        return std::nullopt;
    return renderImage(*matrix, thumbnailStyle(key.style), pixels);
}

ThumbnailCache::ThumbnailCache(int pixels, QObject *parent)
    : QObject(parent)
    , m_pixels(std::max(pixels, 1))
    , m_entries(cacheCostKiB)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &ThumbnailCache::renderBatch);
}

const ThumbnailCache::Entry *ThumbnailCache::find(const ThumbnailKey &key) const
{
    return m_entries.object(key);
}

ThumbnailCache::Status ThumbnailCache::status(const ThumbnailKey &key) const
{
    const Entry *entry = find(key);
    if (!entry)
        return Status::pending;
    return entry->image ? Status::ready : Status::failed;
}

std::optional<QImage> ThumbnailCache::thumbnail(const ThumbnailKey &key)
{
    const Entry *entry = find(key);
    if (!entry) {
        request(key);
        return std::nullopt;
    }
    return entry->image;
}

std::optional<QImage> ThumbnailCache::scaledThumbnail(const ThumbnailKey &key, int side)
{
    side = std::max(side, 1);
    Entry *entry = m_entries.object(key);
    if (!entry) {
        request(key);
        return std::nullopt;
    }
    if (!entry->image)
        return std::nullopt;
    if (entry->scaled.width() != side) {
        entry->scaled = entry->image->width() == side
                            ? *entry->image
                            : entry->image->scaled(side, side, Qt::IgnoreAspectRatio,
                                                   Qt::SmoothTransformation);
    }
    return entry->scaled;
}

void ThumbnailCache::request(const ThumbnailKey &key)
{
    const qsizetype at = m_queue.indexOf(key);
    if (at >= 0)
        m_queue.remove(at);
    else if (m_queue.size() >= maxQueued)
        m_queue.removeFirst();
    m_queue.append(key);
    if (!m_timer.isActive())
        m_timer.start();
}

void ThumbnailCache::renderOne(const ThumbnailKey &key)
{
    auto *entry = new Entry{renderThumbnail(key, m_pixels), {}};
    // A failure is remembered too, so a code that cannot be encoded is not
    // tried again on every paint.
    const qsizetype cost = entry->image ? 2 * costKiB(*entry->image) : 1;
    m_entries.insert(key, entry, cost);
}

void ThumbnailCache::renderBatch()
{
    QElapsedTimer clock;
    clock.start();
    bool any = false;
    // The most recently asked for are the rows on screen now.
    while (!m_queue.isEmpty() && (!any || clock.elapsed() < batchBudgetMs)) {
        renderOne(m_queue.takeLast());
        any = true;
    }
    if (!m_queue.isEmpty())
        m_timer.start();
    if (any)
        emit thumbnailsReady();
}

void ThumbnailCache::renderPending()
{
    m_timer.stop();
    const bool any = !m_queue.isEmpty();
    while (!m_queue.isEmpty())
        renderOne(m_queue.takeLast());
    if (any)
        emit thumbnailsReady();
}

} // namespace velmora
