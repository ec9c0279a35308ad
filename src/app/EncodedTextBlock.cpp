/*
 * Shows the encoded text in a read-only, selectable QTextEdit that is sized to show all of its
 * content, under a header with a copy button and above a short caption. setText skips text equal
 * to the current one; otherwise it replaces the document and refits the height, and each resize
 * refits it too, because the wrap width follows the viewport. copy puts the stored text on the
 * clipboard and starts the confirmation, whose showingChanged signal drives showCopied to relabel
 * the button. paintEvent draws the rounded tint that shows through the transparent editor.
 */
#include "app/EncodedTextBlock.h"

#include "kit/CopyConfirmation.h"
#include "kit/PanelHeader.h"
#include "kit/WrappingLabel.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Used as the document margin, so the text sits this far inside the rounded tint painted around
// the editor.
constexpr qreal padding = 10;
constexpr qreal cornerRadius = 8;

} // namespace

EncodedTextBlock::EncodedTextBlock(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("encodedBlock"));

    m_copyButton = new QToolButton;
    m_copyButton->setObjectName(QStringLiteral("encoded.copy"));
    m_copyButton->setAutoRaise(true);
    m_copyButton->setFont(captionFont(font()));
    m_copyButton->setCursor(Qt::PointingHandCursor);
    m_copyButton->setAccessibleName(tr("Copy Encoded Text"));
    connect(m_copyButton, &QToolButton::clicked, this, &EncodedTextBlock::copy);

    m_textView = new QTextEdit;
    m_textView->setObjectName(QStringLiteral("encoded.text"));
    m_textView->setReadOnly(true);
    m_textView->setAccessibleName(tr("Encoded text"));
    // Mouse and keyboard can select text, but there is no editing and no link activation.
    m_textView->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_textView->setFrameShape(QFrame::NoFrame);
    m_textView->setLineWrapMode(QTextEdit::WidgetWidth);
    // Long unbroken payloads such as a URL would otherwise run past the width; this breaks them
    // mid-token when no word boundary fits.
    m_textView->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Both scroll bars are off because fitTextHeight makes the editor tall enough for the whole
    // text, and wrapping at the widget width leaves nothing to scroll sideways.
    m_textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->document()->setDocumentMargin(padding);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The system monospaced font, resized to the caption font's point size so it matches the
    // header text.
    mono.setPointSizeF(captionFont(font()).pointSizeF());
    m_textView->setFont(mono);
    // The rounded tint is painted by the block behind a see-through editor.
    QPalette clear = m_textView->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_textView->setPalette(clear);
    // Without this the viewport would fill itself and hide the tint painted by this widget.
    m_textView->viewport()->setAutoFillBackground(false);

    auto *note = new WrappingLabel(tr("Exactly what a scanner reads out of this code."));
    note->setObjectName(QStringLiteral("encoded.note"));
    QFont small = captionFont(font());
    // The note is drawn at 90% of the caption size.
    small.setPointSizeF(small.pointSizeF() * 0.9);
    note->setFont(small);
    useSecondaryTextColor(note);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new PanelHeader(tr("Encoded"), m_copyButton));
    layout->addWidget(m_textView);
    layout->addWidget(note);

    m_copied = new CopyConfirmation(QStringLiteral("encoded.resetTimer"), this);
    connect(m_copied, &CopyConfirmation::showingChanged, this, &EncodedTextBlock::showCopied);

    // Sets the initial "Copy" label, since no confirmation signal has arrived yet.
    showCopied(false);
}

void EncodedTextBlock::setText(const QString &text)
{
    // Equal text returns early, which keeps any selection the user made and avoids a relayout.
    if (text == m_text)
        return;
    m_text = text;
    m_textView->setPlainText(text);
    fitTextHeight();
}

void EncodedTextBlock::copy()
{
    // Copies m_text, the exact string given to setText, as plain text.
    QGuiApplication::clipboard()->setText(m_text);
    m_copied->confirm();
}

bool EncodedTextBlock::isShowingCopied() const
{
    return m_copied->isShowing();
}

void EncodedTextBlock::setCopiedDuration(std::chrono::milliseconds duration)
{
    m_copied->setDuration(duration);
}

void EncodedTextBlock::showCopied(bool copied)
{
    m_copyButton->setText(copied ? tr("Copied") : tr("Copy"));
    // The accessible description is set only while "Copied" shows, so assistive tools get the
    // state; it is cleared afterwards.
    m_copyButton->setAccessibleDescription(copied ? tr("Copied") : QString());
}

void EncodedTextBlock::fitTextHeight()
{
    QTextDocument *document = m_textView->document();
    // The text width must be set before size() is read, so the height reflects wrapping at the
    // current width; for example, a height of 47.3 becomes 48 plus twice the frame width, which is
    // 0 with NoFrame.
    document->setTextWidth(m_textView->viewport()->width());
    // The whole text shows: the output column is the one thing that scrolls.
    const qreal height = document->size().height();
    m_textView->setFixedHeight(static_cast<int>(std::ceil(height)) + 2 * m_textView->frameWidth());
}

void EncodedTextBlock::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A width change alters how many lines the text wraps to, so the height is fitted again after
    // the base class handles the resize.
    fitTextHeight();
}

void EncodedTextBlock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tint = palette().color(QPalette::WindowText);
    // Deriving the tint from the window text colour at 7% alpha makes it follow the current
    // palette.
    tint.setAlphaF(0.07f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    // The editor is a child of this widget through the layout, so its geometry is already in this
    // widget's coordinates.
    painter.drawRoundedRect(QRectF(m_textView->geometry()), cornerRadius, cornerRadius);
}

} // namespace velmora
