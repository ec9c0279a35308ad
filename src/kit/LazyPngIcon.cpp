/*
 * Backs an icon with a PNG path. The size is read from the header on the first size query, and the
 * pixels are decoded on the first pixmap request; both are cached in the engine. Every size answer
 * comes from fullSize(), which stays 0x0 for a missing or unreadable file, so the icon then
 * reports null and paints nothing.
 */
#include "kit/LazyPngIcon.h"

#include <QFileInfo>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

namespace velmora {

namespace {

class LazyPngIconEngine : public QIconEngine {
public:
    explicit LazyPngIconEngine(QString path)
        : m_path(std::move(path))
    {
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        // Shrinks to fit the request but never enlarges: a 256x256 file asked at 32x48 gives
        // 32x32, and asked at 512x512 gives 256x256.
        return fullSize().scaled(size.boundedTo(fullSize()), Qt::KeepAspectRatio);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        if (fullSize().isEmpty())
            return {};
        return {fullSize()};
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        const QSize wanted = actualSize(size, mode, state);
        if (wanted.isEmpty())
            return {};
        // The image is decoded once and kept; a failed read leaves m_image null, so the read is
        // tried again on the next request.
        if (m_image.isNull()) {
            QImageReader reader(m_path, "png");
            m_image = withoutGuessing(reader).read();
        }
        if (m_image.size() == wanted)
            return QPixmap::fromImage(m_image);
        return QPixmap::fromImage(m_image.scaled(wanted, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QPixmap drawn = pixmap(rect.size(), mode, state);
        // The pixmap keeps the image's aspect ratio, so it is centred in rect rather than
        // stretched to fill it.
        QRect target(QPoint(0, 0), drawn.size());
        target.moveCenter(rect.center());
        painter->drawPixmap(target, drawn);
    }

    bool isNull() override { return fullSize().isEmpty(); }
    QIconEngine *clone() const override { return new LazyPngIconEngine(*this); }
    QString key() const override { return QStringLiteral("velmora.lazyPng"); }

private:
    /// Left to guess the format, Qt loads every image-format plugin to ask
    /// each whether it reads the file.
    static QImageReader &withoutGuessing(QImageReader &reader)
    {
        reader.setAutoDetectImageFormat(false);
        return reader;
    }

    /// From the file's header alone.
    QSize fullSize()
    {
        if (!m_size.isValid()) {
            // Set to 0x0 first so the file is checked only once even when missing; expandedTo
            // turns an invalid read size of -1x-1 into 0x0.
            m_size = QSize(0, 0);
            if (QFileInfo::exists(m_path)) {
                QImageReader reader(m_path, "png");
                m_size = withoutGuessing(reader).size().expandedTo(m_size);
            }
        }
        return m_size;
    }

    QString m_path;
    QSize m_size;
    QImage m_image;
};

} // namespace

QIcon lazyPngIcon(const QString &path)
{
    return QIcon(new LazyPngIconEngine(path));
}

} // namespace velmora
