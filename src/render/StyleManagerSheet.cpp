#include "render/StyleManagerSheet_p.h"

#include "kit/PanelHeader.h"
#include "render/StylePresetRow_p.h"
#include "render/StyleSwatch_p.h"
#include "kit/SymbolIcons.h"
#include "library/StyleStore.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

StyleManagerRow::StyleManagerRow(const SavedStyle &saved, StyleStore *store,
                                 ThumbnailCache *swatches, QWidget *parent)
    : QWidget(parent)
    , m_saved(saved)
    , m_store(store)
{
    setObjectName(QStringLiteral("styleRow"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(12);
    auto *swatch = new StyleSwatch(swatches, saved.style, this);
    swatch->setAccessibleName(saved.effectiveName());
    layout->addWidget(swatch);

    m_name = new QLineEdit(saved.name, this);
    m_name->setObjectName(QStringLiteral("styleRow.name"));
    m_name->setAccessibleName(tr("Name"));
    m_name->setPlaceholderText(saved.effectiveName());
    layout->addWidget(m_name, 1);
    // Return renames; the field keeps the key so that it does not also press
    // the sheet's "Done".
    m_name->installEventFilter(this);

    auto *trash = new QToolButton(this);
    trash->setObjectName(QStringLiteral("styleRow.delete"));
    trash->setAccessibleName(tr("Delete “%1”").arg(saved.effectiveName()));
    trash->setToolTip(tr("Delete"));
    trash->setIcon(symbolIcon(QStringLiteral("trash")));
    trash->setAutoRaise(true);
    layout->addWidget(trash);
    // Queued: the row goes away with the list it sits in.
    connect(
        trash, &QToolButton::clicked, this,
        [this] { m_store->deleteStyle(m_saved.id); }, Qt::QueuedConnection);
}

bool StyleManagerRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_name && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            submitName();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void StyleManagerRow::submitName()
{
    const QString trimmed = m_name->text().trimmed();
    if (trimmed.isEmpty() || trimmed == m_saved.name)
        return;
    m_store->rename(m_saved.id, trimmed);
}

StyleManagerSheet::StyleManagerSheet(StyleStore *store, ThumbnailCache *swatches, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_swatches(swatches)
{
    setObjectName(QStringLiteral("styleManager"));
    setWindowTitle(tr("Saved Styles"));
    setMinimumSize(360, 320);
    resize(420, 380);

    auto *title = new QLabel(tr("Saved Styles"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("styleManager.list"));
    m_list->setAccessibleName(tr("Saved Styles"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);

    auto *empty = new QWidget(this);
    empty->setObjectName(QStringLiteral("styleManager.empty"));
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    auto *symbol = new QLabel(empty);
    symbol->setAlignment(Qt::AlignCenter);
    symbol->setPixmap(drawnSymbolIcon(QStringLiteral("paintpalette")).pixmap(40, 40));
    emptyColumn->addWidget(symbol);
    auto *emptyTitle = new QLabel(tr("No saved styles"), empty);
    emptyTitle->setObjectName(QStringLiteral("styleManager.emptyTitle"));
    emptyTitle->setAlignment(Qt::AlignCenter);
    QFont large = emptyTitle->font();
    large.setBold(true);
    large.setPointSizeF(large.pointSizeF() * 1.2);
    emptyTitle->setFont(large);
    emptyColumn->addWidget(emptyTitle);
    auto *description =
        new QLabel(tr("Save a style from the inspector to reuse it on other codes."), empty);
    description->setAlignment(Qt::AlignCenter);
    description->setWordWrap(true);
    useSecondaryTextColor(description);
    emptyColumn->addWidget(description);
    emptyColumn->addStretch(1);

    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_list);
    m_stack->addWidget(empty);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *done = buttons->addButton(tr("Done"), QDialogButtonBox::AcceptRole);
    done->setObjectName(QStringLiteral("styleManager.done"));
    done->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(m_stack, 1);
    layout->addWidget(buttons);

    connect(m_store, &StyleStore::stylesChanged, this, &StyleManagerSheet::rebuild);
    rebuild();
}

void StyleManagerSheet::rebuild()
{
    // Keep the keyboard where it was when a rename or delete reloads the list.
    QUuid focusedId;
    int focusedRow = m_list->currentRow();
    for (StyleManagerRow *row : rows())
        if (row->nameField()->hasFocus())
            focusedId = row->saved().id;

    m_list->clear();
    const QList<SavedStyle> sorted = sortedStyles(m_store->styles());
    for (const SavedStyle &saved : sorted) {
        auto *item = new QListWidgetItem(m_list);
        auto *row = new StyleManagerRow(saved, m_store, m_swatches);
        item->setSizeHint(row->sizeHint());
        m_list->setItemWidget(item, row);
        if (saved.id == focusedId) {
            row->nameField()->setFocus();
            m_list->setCurrentItem(item);
        }
    }
    if (focusedId.isNull() && m_list->count() > 0)
        m_list->setCurrentRow(std::clamp(focusedRow, 0, m_list->count() - 1));
    m_stack->setCurrentIndex(sorted.isEmpty() ? 1 : 0);
}

QList<StyleManagerRow *> StyleManagerSheet::rows() const
{
    QList<StyleManagerRow *> found;
    for (int i = 0; i < m_list->count(); ++i)
        if (auto *row = qobject_cast<StyleManagerRow *>(m_list->itemWidget(m_list->item(i))))
            found << row;
    return found;
}

bool StyleManagerSheet::showsEmptyPanel() const
{
    return m_stack->currentIndex() == 1;
}

void StyleManagerSheet::keyPressEvent(QKeyEvent *event)
{

    // Delete (or Backspace) on the list removes the selected style; in a name
    // field the keys edit the text instead and never get here.
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)
        && m_list->currentRow() >= 0) {
        const QList<StyleManagerRow *> shown = rows();
        const int at = m_list->currentRow();
        if (at < shown.size()) {
            m_store->deleteStyle(shown[at]->saved().id);
            event->accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

} // namespace velmora
