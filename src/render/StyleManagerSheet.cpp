/*
 * Implements the saved-styles sheet: a list whose items each host a StyleManagerRow, swapped for
 * an empty-state panel when nothing is saved. A row never edits the list itself. It calls the
 * StyleStore, whose stylesChanged signal makes the sheet rebuild every row from the store while
 * keeping focus and selection. An accessibility factory exposes the row widgets as the list's
 * items, because the list's own items are empty.
 */
#include "render/StyleManagerSheet_p.h"

#include "kit/PanelHeader.h"
#include "render/StylePresetRow_p.h"
#include "render/StyleSwatch_p.h"
#include "kit/Accessibility.h"
#include "kit/SymbolIcons.h"
#include "library/StyleStore.h"

#include <QAccessibleWidget>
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

namespace {

QList<QWidget *> managerRows(const QListWidget *list)
{
    // Items without a widget are skipped, so positions in the result can differ from item indices.
    QList<QWidget *> rows;
    for (int i = 0; i < list->count(); ++i)
        if (QWidget *row = list->itemWidget(list->item(i)))
            rows << row;
    return rows;
}

// The list shows its rows as widgets over empty items, which a screen
// reader would find nameless and without their controls: it reads the rows
// themselves instead, each a list item named by its style and holding the
// swatch, the name field and the delete button.
class StyleListAccessible : public QAccessibleWidget {
public:
    explicit StyleListAccessible(QListWidget *list)
        : QAccessibleWidget(list, QAccessible::List)
    {
    }
    // Rows are recomputed on every call, so the children follow the list through each rebuild
    // without any cached state.
    int childCount() const override { return int(managerRows(list()).size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> rows = managerRows(list());
        return index >= 0 && index < rows.size() ? QAccessible::queryAccessibleInterface(rows[index])
                                                 : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // A null child, or one that is not a row of this list, gives -1.
        return child ? int(managerRows(list()).indexOf(qobject_cast<QWidget *>(child->object()))) : -1;
    }

private:
    QListWidget *list() const { return static_cast<QListWidget *>(widget()); }
};

class StyleRowAccessible : public QAccessibleWidget {
public:
    explicit StyleRowAccessible(StyleManagerRow *row)
        : QAccessibleWidget(row, QAccessible::ListItem)
    {
    }
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return row()->saved().effectiveName();
        return QAccessibleWidget::text(kind);
    }
    QAccessibleInterface *parent() const override
    {
        // Reports the list rather than the viewport the row actually sits in, so a screen reader
        // sees the row as one of the list's items.
        if (QListWidget *list = owningList())
            return QAccessible::queryAccessibleInterface(list);
        return QAccessibleWidget::parent();
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        // Selected exactly when the list's current item carries this row.
        if (QListWidget *list = owningList())
            state.selected = list->currentItem() && list->itemWidget(list->currentItem()) == row();
        return state;
    }

private:
    StyleManagerRow *row() const { return static_cast<StyleManagerRow *>(widget()); }
    QListWidget *owningList() const
    {
        // setItemWidget puts the row on the list's viewport, making the list its grandparent; a
        // row not yet placed gives null.
        QWidget *viewport = row()->parentWidget();
        return viewport ? qobject_cast<QListWidget *>(viewport->parentWidget()) : nullptr;
    }
};

QAccessibleInterface *styleListFactory(const QString &, QObject *object)
{
    if (auto *row = qobject_cast<StyleManagerRow *>(object))
        return new StyleRowAccessible(row);
    // Only the sheet's list, recognised by its objectName, gets the custom interface; returning
    // null leaves every other object to Qt's other factories.
    if (auto *list = qobject_cast<QListWidget *>(object);
        list && list->objectName() == QLatin1String("styleManager.list"))
        return new StyleListAccessible(list);
    return nullptr;
}

} // namespace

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
    m_name->setAccessibleName(tr("Name of “%1”").arg(saved.effectiveName()));
    // The placeholder shows the effective name while the field is empty, which is how it starts
    // when saved.name is empty.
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
    resetAccessibleInterface(this);
    // Queued: the row goes away with the list it sits in.
    connect(
        trash, &QToolButton::clicked, this,
        [this] { m_store->deleteStyle(m_saved.id); }, Qt::QueuedConnection);
}

bool StyleManagerRow::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses in the name field are intercepted; everything else goes to the default
    // handling.
    if (watched == m_name && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            submitName();
            // The key is consumed even when submitName ends up changing nothing.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void StyleManagerRow::submitName()
{
    const QString trimmed = m_name->text().trimmed();
    // Surrounding spaces are dropped before comparing, so " Blue " against a saved "Blue" renames
    // nothing. A blank entry is ignored, so a name cannot be cleared this way.
    if (trimmed.isEmpty() || trimmed == m_saved.name)
        return;
    // m_saved is left as it was; only a rebuild from the store produces a row with the new name.
    m_store->rename(m_saved.id, trimmed);
}

StyleManagerSheet::StyleManagerSheet(StyleStore *store, ThumbnailCache *swatches, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_swatches(swatches)
{
    setObjectName(QStringLiteral("styleManager"));
    // A function-local static runs the factory installation once per process, however many sheets
    // are opened.
    static const bool readableRows = [] {
        QAccessible::installFactory(&styleListFactory);
        return true;
    }();
    Q_UNUSED(readableRows);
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
    resetAccessibleInterface(m_list);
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

    // Page 0 is the list and page 1 the empty panel; rebuild and showsEmptyPanel both rely on this
    // order.
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_list);
    m_stack->addWidget(empty);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *done = buttons->addButton(tr("Done"), QDialogButtonBox::AcceptRole);
    done->setObjectName(QStringLiteral("styleManager.done"));
    // With autoDefault off, moving focus onto Done does not make it the dialog's default button.
    done->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(m_stack, 1);
    layout->addWidget(buttons);

    connect(m_store, &StyleStore::stylesChanged, this, &StyleManagerSheet::rebuild);
    // Fills the list once now; after that, every change signalled by the store rebuilds it.
    rebuild();
}

void StyleManagerSheet::rebuild()
{
    // Keep the keyboard where it was when a rename or delete reloads the list.
    QUuid focusedId;
    // Captured before clear, which destroys the row widgets together with their focus.
    int focusedRow = m_list->currentRow();
    for (StyleManagerRow *row : rows())
        if (row->nameField()->hasFocus())
            focusedId = row->saved().id;

    // clear deletes the items and their widgets, so no StyleManagerRow pointer taken before this
    // line is valid after it.
    m_list->clear();
    const QList<SavedStyle> sorted = sortedStyles(m_store->styles());
    for (const SavedStyle &saved : sorted) {
        auto *item = new QListWidgetItem(m_list);
        // Created without a parent; setItemWidget below moves it into the list.
        auto *row = new StyleManagerRow(saved, m_store, m_swatches);
        item->setSizeHint(row->sizeHint());
        m_list->setItemWidget(item, row);
        // Focus goes back to the name field of the same style, matched by id, wherever sorting now
        // places that style.
        if (saved.id == focusedId) {
            row->nameField()->setFocus();
            m_list->setCurrentItem(item);
        }
    }
    // Rows are made after the Done button: Tab goes through them, in the
    // order shown, before it reaches Done.
    QWidget *previous = m_list;
    for (StyleManagerRow *row : rows()) {
        // The delete button is found by its objectName, so giving it another name in the row would
        // silently drop it from the tab chain.
        for (QWidget *control : {static_cast<QWidget *>(row->nameField()), row->findChild<QWidget *>(QStringLiteral("styleRow.delete"))}) {
            if (!control)
                continue;
            // Starting from the list, each name field and then its delete button is chained after
            // the control before it.
            QWidget::setTabOrder(previous, control);
            previous = control;
        }
    }
    // Without a focused name field, the selection keeps its old position, clamped into range.
    // Deleting the last of three rows (row 2) leaves two rows, so row 1 is selected; an old
    // position of -1 becomes 0.
    if (focusedId.isNull() && m_list->count() > 0)
        m_list->setCurrentRow(std::clamp(focusedRow, 0, m_list->count() - 1));
    // The empty panel appears exactly when the store returned no styles.
    m_stack->setCurrentIndex(sorted.isEmpty() ? 1 : 0);
}

QList<StyleManagerRow *> StyleManagerSheet::rows() const
{
    QList<StyleManagerRow *> found;
    // qobject_cast keeps only StyleManagerRow widgets, in list order.
    for (int i = 0; i < m_list->count(); ++i)
        if (auto *row = qobject_cast<StyleManagerRow *>(m_list->itemWidget(m_list->item(i))))
            found << row;
    return found;
}

bool StyleManagerSheet::showsEmptyPanel() const
{
    // True while page 1, the empty panel, is the one shown.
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
        // at is checked against the rows actually found, since an item without a row widget would
        // leave the two counts out of step.
        if (at < shown.size()) {
            // Goes through the same store call as a row's trash button; the store's change then
            // rebuilds the list.
            m_store->deleteStyle(shown[at]->saved().id);
            event->accept();
            return;
        }
    }
    // Every other key, and Delete or Backspace with no current row, gets the dialog's own
    // handling.
    QDialog::keyPressEvent(event);
}

} // namespace velmora
