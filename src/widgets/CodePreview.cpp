#include "widgets/CodePreview.h"

#include "kit/PanelHeader.h"
#include "kit/SymbolIcons.h"
#include "widgets/Checkerboard_p.h"
#include "render/RasterRenderer.h"
#include "kit/WrappingLabel.h"

#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QHashFunctions>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace velmora {
namespace {

constexpr double cornerRadius = 12;
constexpr double checkerSquare = 10;
constexpr int stateSymbolSide = 40;
constexpr int stateTextInset = 28;

const QString qrcodeSymbol = QStringLiteral("qrcode");
const QString warningSymbol = QStringLiteral("exclamationmark.triangle");

QPixmap symbolPixmap(const QString &name, int side, const QColor &color, qreal ratio)
{
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintIcon(painter, QRectF(0, 0, side, side), name, color);
    return pixmap;
}

} // namespace

std::size_t qHash(const RenderKey &key, std::size_t seed) noexcept
{
    seed = key.matrix ? qHash(*key.matrix, seed) : qHashMulti(seed, -1);
    return qHash(key.style, seed);
}

CodePreview::CodePreview(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("codePreview"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMinimumSize(120, 120);

    // The empty and problem states: a symbol over a short text, centred in the frame.
    m_stateBox = new QWidget(this);
    m_stateBox->setObjectName(QStringLiteral("preview.state"));
    auto *column = new QVBoxLayout(m_stateBox);
    column->setContentsMargins(stateTextInset, 0, stateTextInset, 0);
    column->setSpacing(10);
    column->addStretch(1);
    m_stateSymbol = new QLabel(m_stateBox);
    m_stateSymbol->setObjectName(QStringLiteral("preview.symbol"));
    m_stateSymbol->setAlignment(Qt::AlignCenter);
    column->addWidget(m_stateSymbol);
    m_stateText = new WrappingLabel(m_stateBox);
    m_stateText->setObjectName(QStringLiteral("preview.message"));
    m_stateText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont callout = font();
    callout.setPointSizeF(callout.pointSizeF() > 0 ? callout.pointSizeF() * 0.92 : 11);
    m_stateText->setFont(callout);
    useSecondaryTextColor(m_stateText);
    column->addWidget(m_stateText);
    column->addStretch(1);

    refreshState();
    scheduleRender();
}

void CodePreview::setMatrix(const std::optional<QRMatrix> &matrix)
{
    if (m_key.matrix == matrix)
        return;
    m_key.matrix = matrix;
    scheduleRender();
}

void CodePreview::setStyle(const QRStyle &style)
{
    if (m_key.style == style)
        return;
    const bool backdropChanged = m_key.style.transparentBackground != style.transparentBackground;
    m_key.style = style;
    if (backdropChanged)
        update();
    scheduleRender();
}

void CodePreview::setProblem(const std::optional<QString> &problem)
{
    if (m_problem == problem)
        return;
    m_problem = problem;
    refreshState();
}

void CodePreview::setRenderWidth(int pixels)
{
    m_renderWidth = std::max(1, pixels);
}

void CodePreview::scheduleRender()
{
    if (m_renderPending)
        return;
    m_renderPending = true;
    // Setters often come in a burst (matrix, then style); one run covers them all.
    QTimer::singleShot(0, this, &CodePreview::renderIfNeeded);
}

void CodePreview::renderIfNeeded()
{
    m_renderPending = false;
    if (m_renderedKey && *m_renderedKey == m_key)
        return;
    m_renderedKey = m_key;
    m_image.reset();
    if (m_key.matrix) {
        ++m_renderCount;
        m_image = renderImage(*m_key.matrix, m_key.style, m_renderWidth);
    }
    m_scaled = QImage();
    refreshState();
    update();
    emit imageChanged();
}

void CodePreview::refreshState()
{
    const bool showState = !m_image.has_value();
    m_stateBox->setVisible(showState);
    if (!showState) {
        m_stateSymbolName.clear();
        setAccessibleName(tr("QR code preview"));
        return;
    }
    m_stateSymbolName = m_problem ? warningSymbol : qrcodeSymbol;
    m_stateText->setText(m_problem ? *m_problem : tr("Your code appears here"));
    m_stateSymbol->setPixmap(symbolPixmap(m_stateSymbolName, stateSymbolSide,
                                          secondaryTextColor(palette()), devicePixelRatioF()));
    setAccessibleName(m_stateText->text());
}

QString CodePreview::stateSymbolName() const
{
    return m_stateSymbolName;
}

QString CodePreview::stateText() const
{
    return m_image ? QString() : m_stateText->text();
}

QRectF CodePreview::frameRect() const
{
    const double side = std::min(width(), height());
    return QRectF((width() - side) / 2, (height() - side) / 2, side, side);
}

void CodePreview::paintEvent(QPaintEvent *)
{
    // A paint never shows a stale bitmap, even before the queued run.
    if (m_renderPending)
        renderIfNeeded();

    const QRectF frame = frameRect();
    if (frame.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath rounded;
    rounded.addRoundedRect(frame, cornerRadius, cornerRadius);
    painter.setClipPath(rounded);

    if (m_key.style.transparentBackground) {
        painter.save();
        painter.translate(frame.topLeft());
        Checkerboard{checkerSquare}.paint(painter, frame.size());
        painter.restore();
    }

    if (m_image) {
        // Resample once per frame size: a smooth downscale of the 1200 px
        // bitmap reads better than the painter's per-paint filtering.
        const qreal ratio = devicePixelRatioF();
        const QSize target = (frame.size() * ratio).toSize();
        if (m_scaled.size() != target) {
            m_scaled = m_image->scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            m_scaled.setDevicePixelRatio(ratio);
        }
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(frame, m_scaled);
    } else {
        QColor fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(0.16f * 0.4f);
        painter.fillRect(frame, fill);
    }
}

void CodePreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_stateBox->setGeometry(frameRect().toAlignedRect());
}

void CodePreview::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refreshState();
}

void CodePreview::setDragFile(const std::optional<QString> &path)
{
    m_dragFile = path;
    if (m_dragFile)
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
}

QMimeData *CodePreview::createDragMimeData() const
{
    if (!m_dragFile)
        return nullptr;
    const std::optional<QString> file = m_makeDragFile ? m_makeDragFile() : m_dragFile;
    if (!file)
        return nullptr;
    auto *data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(*file)});
    return data;
}

QPixmap CodePreview::dragPixmap() const
{
    if (!m_dragFile)
        return {};
    const QString name = QFileInfo(*m_dragFile).completeBaseName();
    const QFontMetrics metrics = fontMetrics();
    const int padding = 8;
    const int symbolSide = metrics.height() + 4;
    const QSize size(padding * 3 + symbolSide + metrics.horizontalAdvance(name),
                     padding * 2 + symbolSide);
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);

    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor background = palette().color(QPalette::Window);
    background.setAlphaF(0.92f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(QRectF(QPointF(0, 0), size), 8, 8);
    const QColor text = palette().color(QPalette::WindowText);
    paintIcon(painter, QRectF(padding, padding, symbolSide, symbolSide), qrcodeSymbol, text);
    painter.setPen(text);
    painter.setFont(font());
    painter.drawText(QRectF(padding * 2 + symbolSide, 0, size.width() - padding * 2 - symbolSide,
                            size.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, name);
    return pixmap;
}

void CodePreview::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    m_pressPos = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void CodePreview::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton) || !m_dragFile
        || (event->position().toPoint() - m_pressPos).manhattanLength()
               < QApplication::startDragDistance()) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    m_pressed = false;
    QMimeData *data = createDragMimeData();
    if (!data)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    const QPixmap pixmap = dragPixmap();
    drag->setPixmap(pixmap);
    drag->setHotSpot(QPoint(pixmap.width() / 2, pixmap.height()) / pixmap.devicePixelRatio());
    drag->exec(Qt::CopyAction);
}

} // namespace velmora
