#pragma once

// The live preview: the current matrix drawn in the current style, exactly as
// it exports, re-rendered only when the matrix or the style changes. Without a
// matrix it shows why (a problem text) or that there is nothing yet. When the
// code can be made into a file, the preview can be dragged out as that file.

#include "style/QRStyle.h"
#include "symbol/QRMatrix.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <optional>

class QLabel;
class QMimeData;

namespace velmora {

/// What one rendering depends on; the bitmap is redrawn only when it changes.
/// Two keys are equal when both matrices are absent or equal and the styles
/// are equal field by field (logo bytes included).
struct RenderKey {
    std::optional<QRMatrix> matrix;
    QRStyle style;
    bool operator==(const RenderKey &) const = default;
};

/// Hash over the matrix (or its absence) and the style, consistent with ==.
std::size_t qHash(const RenderKey &key, std::size_t seed = 0) noexcept;

class CodePreview : public QWidget {
    Q_OBJECT
public:
    explicit CodePreview(QWidget *parent = nullptr);

    /// The symbol to show; absent when the content is empty or does not fit.
    void setMatrix(const std::optional<QRMatrix> &matrix);
    std::optional<QRMatrix> matrix() const { return m_key.matrix; }

    void setStyle(const QRStyle &style);
    QRStyle style() const { return m_key.style; }

    /// Why there is no matrix, shown in its place; absent when there is
    /// nothing to report. Never triggers a new rendering.
    void setProblem(const std::optional<QString> &problem);
    std::optional<QString> problem() const { return m_problem; }

    /// Side in pixels of the bitmap asked from the renderer (default 1200, at
    /// least 1). Takes effect at the next rendering; it is not part of the key.
    void setRenderWidth(int pixels);

    /// The bitmap last rendered; absent before the first rendering, without a
    /// matrix, and when rendering failed.
    const std::optional<QImage> &image() const { return m_image; }

    /// For tests and benchmarks: how many bitmaps have been rendered since
    /// construction. Renderings run on the event loop after an input change,
    /// coalescing a burst of setters.
    int renderCount() const { return m_renderCount; }

    /// For tests: the symbol name of the state shown instead of an image ("qrcode" or
    /// "exclamationmark.triangle"); empty while an image is shown.
    QString stateSymbolName() const;
    /// For tests: the text shown instead of an image; empty while an image is shown.
    QString stateText() const;

    /// The file the user can drag out of the preview (text/uri-list); absent
    /// turns dragging off. The drag shows the file's name without extension.
    /// The file need not exist yet when a maker is set.
    void setDragFile(const std::optional<QString> &path);
    /// Makes the drag file when a drag starts and returns it, or nothing
    /// when it cannot be made (the drag does not start).
    using FileMaker = std::function<std::optional<QString>()>;
    void setDragFileMaker(FileMaker make) { m_makeDragFile = std::move(make); }
    /// What a drag carries: the URL of the drag file, made now when there is
    /// a maker. Null without a drag file; the caller owns the result.
    QMimeData *createDragMimeData() const;
    /// The image under the cursor while dragging: the qrcode symbol and the
    /// file's name on a rounded label. Null without a drag file.
    QPixmap dragPixmap() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }
    QSize sizeHint() const override { return {320, 320}; }

signals:
    /// After each rendering run, whether it produced an image or not.
    void imageChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void scheduleRender();
    void renderIfNeeded();
    void refreshState();
    QRectF frameRect() const;

    RenderKey m_key;
    std::optional<RenderKey> m_renderedKey; // absent until the first run
    bool m_renderPending = false;
    std::optional<QString> m_problem;
    int m_renderWidth = 1200;
    std::optional<QImage> m_image;
    QImage m_scaled; // m_image resampled to the frame's device pixels
    int m_renderCount = 0;

    QWidget *m_stateBox = nullptr;
    QLabel *m_stateSymbol = nullptr;
    QLabel *m_stateText = nullptr;
    QString m_stateSymbolName;

    std::optional<QString> m_dragFile;
    FileMaker m_makeDragFile;
    QPoint m_pressPos;
    bool m_pressed = false;
};

} // namespace velmora
