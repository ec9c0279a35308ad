#include "app/CodeEditorView.h"

#include "app/ActionBar.h"
#include "app/DraftState.h"
#include "app/EncodedTextBlock.h"
#include "app/ExportBar.h"
#include "widgets/PayloadEditor.h"
#include "content/PayloadEncoding.h"
#include "content/PayloadSummary.h"
#include "library/CodeStore.h"
#include "widgets/CodePreview.h"
#include "render/RasterRenderer.h"
#include "widgets/ScanStatusLine.h"
#include "widgets/StyleEditor.h"
#include "kit/ClearButton.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace velmora {

namespace {

constexpr int formColumnWidth = 340;
constexpr int outputColumnWidth = 408;
constexpr int outputPadding = 28;
// Below this output width the export bar stacks its rows and the padding
// narrows, so that nothing in the column is cut off in a narrow window.
constexpr int narrowOutputWidth = 480;
constexpr int narrowOutputPadding = 12;
constexpr int narrowestOutputWidth = 190;
constexpr int outputSpacing = 20;
constexpr int previewRenderWidth = 1200;

QScrollArea *scrollingColumn(QWidget *content, const char *objectName)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QString::fromLatin1(objectName));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    // Not a Tab stop of its own: it would show no focus, and it scrolls to
    // whichever of its controls takes the focus anyway.
    scroll->setFocusPolicy(Qt::NoFocus);
    return scroll;
}

} // namespace

CodeEditorView::CodeEditorView(CodeStore *store, StyleStore *styles, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    Q_ASSERT(store);
    setObjectName(QStringLiteral("codeEditor"));

    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setObjectName(QStringLiteral("codeEditor.divider"));
    QPalette dividerColors = divider->palette();
    QColor line = dividerColors.color(QPalette::WindowText);
    line.setAlphaF(0.15f);
    dividerColors.setColor(QPalette::WindowText, line);
    divider->setPalette(dividerColors);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildFormColumn(styles));
    layout->addWidget(divider);
    layout->addWidget(buildOutputColumn(), 1);

    connect(m_store, &CodeStore::codesChanged, this, &CodeEditorView::refreshSaveState);
    refresh();
}

namespace {

// The name, content and style forms sit one under another: one label column
// and one label-to-field gap for all of them keeps their fields on a single
// edge. (A nested form otherwise takes its gap from its parent layout.) The
// column is as wide as the longest word of a label: a longer label ("Error
// correction") takes two lines rather than narrowing every field.
using LabelColumn = CodeEditorView::LabelColumn;

void alignForm(QFormLayout *form, const LabelColumn &column)
{
    form->setHorizontalSpacing(column.gap);
    // Styles differ here (some keep pickers at their natural width and put
    // labels at the top); the forms look one way under all of them.
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int row = 0; row < form->rowCount(); ++row) {
        QLayoutItem *item = form->itemAt(row, QFormLayout::LabelRole);
        if (auto *label = item ? qobject_cast<QLabel *>(item->widget()) : nullptr) {
            label->setWordWrap(label->sizeHint().width() > column.width);
            label->setFixedWidth(column.width);
        }
    }
}

/// The label column of the forms under `root`, wide enough for `moreLabels`
/// too: the labels of content forms that are built only when first shown.
LabelColumn labelColumn(QWidget *root, const QStringList &moreLabels)
{
    LabelColumn column;
    column.gap = root->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
    if (column.gap < 0)
        column.gap = 6;
    QStringList texts = moreLabels;
    const QFontMetrics metrics(root->font());
    for (QFormLayout *form : root->findChildren<QFormLayout *>()) {
        for (int row = 0; row < form->rowCount(); ++row) {
            QLayoutItem *item = form->itemAt(row, QFormLayout::LabelRole);
            if (auto *label = item ? qobject_cast<QLabel *>(item->widget()) : nullptr)
                texts.append(label->text());
        }
    }
    for (const QString &text : std::as_const(texts))
        for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            column.width = std::max(column.width, metrics.horizontalAdvance(word));
    return column;
}

} // namespace

QWidget *CodeEditorView::buildFormColumn(StyleStore *styles)
{
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("nameField"));
    enableClearButtonWhenFilled(m_name);
    connect(m_name, &QLineEdit::textEdited, this, &CodeEditorView::nameEdited);

    m_payloadEditor = new PayloadEditor;
    connect(m_payloadEditor, &PayloadEditor::payloadChanged, this, &CodeEditorView::payloadEdited);

    m_styleEditor = new StyleEditor(styles);
    connect(m_styleEditor, &StyleEditor::styleChanged, this, &CodeEditorView::styleEdited);

    auto *nameForm = new QFormLayout;
    nameForm->setContentsMargins(0, 0, 0, 0);
    nameForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    nameForm->addRow(tr("Name"), m_name);

    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("codeEditor.form"));
    auto *formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(16, 16, 16, 16);
    formLayout->setSpacing(16);
    formLayout->addLayout(nameForm);
    formLayout->addWidget(m_payloadEditor);
    formLayout->addWidget(m_styleEditor);
    formLayout->addStretch(1);
    m_labelColumn = labelColumn(form, PayloadEditor::fieldLabels());
    for (QFormLayout *each : form->findChildren<QFormLayout *>())
        alignForm(each, m_labelColumn);
    connect(m_payloadEditor, &PayloadEditor::formBuilt, this,
            [this](QFormLayout *built) { alignForm(built, m_labelColumn); });

    m_actionBar = new ActionBar;
    connect(m_actionBar, &ActionBar::discardClicked, this, &CodeEditorView::discardRequested);
    connect(m_actionBar, &ActionBar::saveClicked, this, &CodeEditorView::saveRequested);

    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("codeEditor.formColumn"));
    column->setAccessibleName(tr("Code"));
    // Wider only where a style's controls need more room than usual: every
    // picker shows its longest entry whole.
    form->ensurePolished();
    const int needed = form->minimumSizeHint().width()
                       + form->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, form);
    column->setFixedWidth(std::max(formColumnWidth, needed));
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    columnLayout->addWidget(scrollingColumn(form, "codeEditor.formScroll"), 1);
    columnLayout->addWidget(m_actionBar);
    return column;
}

QWidget *CodeEditorView::buildOutputColumn()
{
    m_preview = new CodePreview;
    m_preview->setRenderWidth(previewRenderWidth);
    // The share file is written only when it leaves: a large PNG takes a
    // second or more to make, far too long to redo after every keystroke.
    m_preview->setDragFileMaker([this] { return prepareShareFile(); });
    m_scanStatus = new ScanStatusLine;

    m_exportBar = new ExportBar;
    m_exportBar->setStacksActions(false);
    m_exportBar->setShareFileMaker([this] { return prepareShareFile(); });

    m_encoded = new EncodedTextBlock;
    // Shown with the first encoded text. Hidden until then, it is neither
    // measured nor given its fonts while the window is built.
    m_encoded->hide();

    auto *stack = new QWidget;
    stack->setObjectName(QStringLiteral("codeEditor.output"));
    stack->setMaximumWidth(outputColumnWidth);
    stack->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *stackLayout = new QVBoxLayout(stack);
    stackLayout->setContentsMargins(0, 0, 0, 0);
    stackLayout->setSpacing(outputSpacing);
    stackLayout->addWidget(m_preview);
    stackLayout->addWidget(m_scanStatus);
    stackLayout->addWidget(m_exportBar);
    stackLayout->addWidget(m_encoded);

    // The stack keeps its width cap and sits centred at the top of the space.
    auto *area = new QWidget;
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(0);
    row->addWidget(stack, 1);
    row->addStretch(0);
    auto *areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(outputPadding, outputPadding, outputPadding, outputPadding);
    areaLayout->addLayout(row);
    areaLayout->addStretch(1);
    m_outputLayout = areaLayout;
    m_outputScroll = scrollingColumn(area, "codeEditor.outputScroll");
    m_outputScroll->setAccessibleName(tr("Preview and export"));
    // Whatever still does not fit scrolls rather than being cut off.
    m_outputScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The narrowest column still shows its contents whole when they are
    // stacked, also under a style with roomier controls.
    stack->ensurePolished();
    m_exportBar->setStacksActions(true);
    const int stackedWidth = stack->minimumSizeHint().width() + 2 * narrowOutputPadding
                             + m_outputScroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_outputScroll)
                             + 2 * m_outputScroll->frameWidth();
    m_exportBar->setStacksActions(false);
    m_outputScroll->setMinimumWidth(std::max(narrowestOutputWidth, stackedWidth));
    m_outputScroll->viewport()->installEventFilter(this);
    return m_outputScroll;
}

void CodeEditorView::setCode(const SavedCode &code)
{
    if (code == m_code)
        return;
    // A logo still being read was chosen for the code on show; it must not
    // land on another one.
    if (code.id != m_code.id)
        m_styleEditor->cancelLogoImport();
    m_code = code;
    if (m_name->text() != m_code.name)
        m_name->setText(m_code.name);
    // A form that reported the edit shows it already; filling it again
    // would only redo its work under the user's hands.
    if (m_payloadEditor->payload() != m_code.payload)
        m_payloadEditor->setPayload(m_code.payload);
    if (m_styleEditor->style() != m_code.style)
        m_styleEditor->setStyle(m_code.style);
    refresh();
}

void CodeEditorView::setMatrix(const std::optional<QRMatrix> &matrix)
{
    if (matrix == m_matrix)
        return;
    m_matrix = matrix;
    m_preview->setMatrix(matrix);
    m_exportBar->setActionsEnabled(matrix.has_value());
    m_styleEditor->setMatrix(matrix);
    refreshSaveState();
    refreshShareFile();
}

void CodeEditorView::setProblem(const std::optional<QString> &problem)
{
    m_preview->setProblem(problem);
}

void CodeEditorView::setExportChoice(ExportFormat format, const ExportSize &size)
{
    m_exportBar->setFormat(format);
    m_exportBar->setExportSize(size);
    refreshShareFile();
    refreshScanStatus();
}

bool CodeEditorView::eventFilter(QObject *watched, QEvent *event)
{
    if (m_outputScroll && watched == m_outputScroll->viewport() && event->type() == QEvent::Resize) {
        const bool narrow = m_outputScroll->viewport()->width() < narrowOutputWidth;
        if (narrow != m_exportBar->stacksActions()) {
            m_exportBar->setStacksActions(narrow);
            const int padding = narrow ? narrowOutputPadding : outputPadding;
            m_outputLayout->setContentsMargins(padding, padding, padding, padding);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CodeEditorView::focusFirstContentField()
{
    // The first text field in tab order; the kind picker above it is not
    // where typing should go.
    QWidget *first = nullptr;
    for (QWidget *widget = m_payloadEditor->nextInFocusChain(); widget && widget != m_payloadEditor;
         widget = widget->nextInFocusChain()) {
        if (!m_payloadEditor->isAncestorOf(widget))
            break;
        if (!widget->isVisibleTo(m_payloadEditor) || !widget->isEnabled() || !(widget->focusPolicy() & Qt::TabFocus))
            continue;
        if (qobject_cast<QLineEdit *>(widget) || qobject_cast<QPlainTextEdit *>(widget)) {
            first = widget;
            break;
        }
    }
    if (!first)
        return;
    first->setFocus(Qt::OtherFocusReason);
    if (auto *scroll = findChild<QScrollArea *>(QStringLiteral("codeEditor.formScroll")))
        scroll->ensureWidgetVisible(first);
}

void CodeEditorView::focusNameField()
{
    m_name->setFocus(Qt::OtherFocusReason);
    m_name->selectAll();
    if (auto *scroll = findChild<QScrollArea *>(QStringLiteral("codeEditor.formScroll")))
        scroll->ensureWidgetVisible(m_name);
}

void CodeEditorView::setShareFolder(const std::optional<QString> &folder)
{
    m_shareFile.setFolder(folder);
    refreshShareFile();
}

void CodeEditorView::refresh()
{
    m_name->setPlaceholderText(summary(m_code.payload));
    m_preview->setStyle(m_code.style);
    const QString encoded = encodedText(m_code.payload);
    m_encoded->setText(encoded);
    m_encoded->setVisible(!encoded.isEmpty());
    refreshSaveState();
    refreshShareFile();
    refreshScanStatus();
}

void CodeEditorView::refreshScanStatus()
{
    // The export's side in pixels: PNG pixels, or SVG and PDF points at one pixel each.
    const double pixels = std::round(m_exportBar->size());
    m_scanStatus->setCode(encodedText(m_code.payload), m_code.style,
                          pixels >= 1 && pixels <= maxRenderPixels ? int(pixels) : 0);
}

void CodeEditorView::refreshSaveState()
{
    const std::optional<SavedCode> stored = storedVersion(m_store->codes(), m_code.id);
    const bool changes = hasUnsavedChanges(m_code, *m_store);
    m_actionBar->setState(saveStatus(stored.has_value(), changes), m_matrix.has_value() && changes);
    m_actionBar->setShown(showsActionBar(m_matrix.has_value(), stored.has_value(), changes),
                          isVisible());
}

ShareKey CodeEditorView::shareKey() const
{
    return ShareKey{m_matrix, m_code.style, m_exportBar->format(), m_exportBar->exportSize(),
                    defaultExportFileName(m_code)};
}

void CodeEditorView::refreshShareFile()
{
    const std::optional<QString> path = m_shareFile.update(shareKey());
    m_preview->setDragFile(path);
    m_exportBar->setShareFile(path);
}

std::optional<QString> CodeEditorView::prepareShareFile()
{
    refreshShareFile();
    const ShareKey key = shareKey();
    if (!m_shareFile.path() || m_shareFile.isWritten(key))
        return m_shareFile.path();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const std::optional<QString> path = m_shareFile.prepare(key);
    QGuiApplication::restoreOverrideCursor();
    return path;
}

} // namespace velmora
