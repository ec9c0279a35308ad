/*
 * Lists the saved styles of a StyleStore in a dialog, one StyleManagerRow per style, and lets each
 * be renamed in place or deleted with an undo offer. The sheet rebuilds every row whenever the
 * store reports stylesChanged, so each rename or delete replaces the rows, and rebuild carries the
 * keyboard focus and the current row over to the new ones. Rows write renames straight to the
 * store and only ask the sheet for deletes, through a queued signal. An accessibility factory,
 * installed once per process, lets screen readers see the rows instead of the list's empty items.
 */
#include "widgets/StyleManagerSheet_p.h"

#include "kit/PanelHeader.h"
#include "kit/StatePanel.h"
#include "widgets/StylePresetRow_p.h"
#include "widgets/StyleSwatch_p.h"
#include "kit/Accessibility.h"
#include "kit/SymbolIcons.h"
#include "kit/UndoNotice.h"
#include "library/StyleStore.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace velmora {

namespace {

// Items without a widget are skipped, so the returned index of a row matches its item index only
// while every item carries one, as rebuild ensures.
QList<QWidget *> managerRows(const QListWidget *list)
{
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
    // Recounted on every call, so the count follows rebuilds without any cached state.
    int childCount() const override { return int(managerRows(list()).size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> rows = managerRows(list());
        return index >= 0 && index < rows.size() ? QAccessible::queryAccessibleInterface(rows[index])
                                                 : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // A null child, or one whose object is not a row of this list, gives -1.
        return child ? int(managerRows(list()).indexOf(qobject_cast<QWidget *>(child->object()))) : -1;
    }

private:
    // The factory creates this interface only for a QListWidget, so the cast holds.
    QListWidget *list() const { return static_cast<QListWidget *>(widget()); }
};

class StyleRowAccessible : public QAccessibleWidget {
public:
    // Named by its style's effective name and reported as selectable, and as selected while it is
    // the list's current item.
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
        if (QListWidget *list = owningList())
            return QAccessible::queryAccessibleInterface(list);
        return QAccessibleWidget::parent();
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        if (QListWidget *list = owningList())
            state.selected = list->currentItem() && list->itemWidget(list->currentItem()) == row();
        return state;
    }

private:
    StyleManagerRow *row() const { return static_cast<StyleManagerRow *>(widget()); }
    // Item widgets sit on the list's viewport, so the list is the row's grandparent; a row not yet
    // placed in a list yields null.
    QListWidget *owningList() const
    {
        QWidget *viewport = row()->parentWidget();
        return viewport ? qobject_cast<QListWidget *>(viewport->parentWidget()) : nullptr;
    }
};

// Qt asks this factory about every object; returning null leaves all others, and any other
// QListWidget, to the default interfaces.
QAccessibleInterface *styleListFactory(const QString &, QObject *object)
{
    if (auto *row = qobject_cast<StyleManagerRow *>(object))
        return new StyleRowAccessible(row);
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
    // The swatch's picture is drawn through the shared cache, which the sheet's creator owns.
    auto *swatch = new StyleSwatch(swatches, saved.style, this);
    swatch->setAccessibleName(saved.effectiveName());
    layout->addWidget(swatch);

    // The field holds the stored name, which may be empty; the placeholder then shows the
    // effective name in its place.
    m_name = new QLineEdit(saved.name, this);
    m_name->setObjectName(QStringLiteral("styleRow.name"));
    m_name->setAccessibleName(tr("Name of “%1”").arg(saved.effectiveName()));
    m_name->setPlaceholderText(saved.effectiveName());
    layout->addWidget(m_name, 1);
    // Return renames; the field keeps the key so that it does not also press
    // the sheet's "Done". Leaving the field renames too, so that a name on
    // screen is the name kept.
    m_name->installEventFilter(this);
    connect(m_name, &QLineEdit::editingFinished, this, &StyleManagerRow::submitName);

    m_delete = new QToolButton(this);
    m_delete->setObjectName(QStringLiteral("styleRow.delete"));
    m_delete->setAccessibleName(tr("Delete “%1”").arg(saved.effectiveName()));
    m_delete->setToolTip(tr("Delete"));
    m_delete->setIcon(symbolIcon(QStringLiteral("trash")));
    m_delete->setAutoRaise(true);
    m_delete->installEventFilter(this);
    layout->addWidget(m_delete);
    // Called once the swatch, field and button exist.
    resetAccessibleInterface(this);
    connect(m_delete, &QToolButton::clicked, this, [this] { emit deleteRequested(m_saved.id); });
}

// Watches only the name field and the delete button; every other event goes to the base filter
// unchanged.
bool StyleManagerRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_name && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            submitName();
            return true;
        }
    }
    // Ctrl+Z in a field with no typing to undo is the sheet's: it undoes
    // the last delete.
    if (watched == m_name && event->type() == QEvent::ShortcutOverride
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Undo)
        && !UndoNotice::undoesTyping(m_name)) {
        // Ignoring the override means the line edit does not claim Ctrl+Z, so the key reaches the
        // sheet's Undo action as a shortcut.
        event->ignore();
        return true;
    }
    // The delete keys delete only where the focus is on this row's own
    // delete control.
    if (watched == m_delete && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            emit deleteRequested(m_saved.id);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

std::optional<QString> StyleManagerRow::takePendingName()
{
    // An empty field is never a rename: clearing the name and pressing Return keeps the old name.
    // For example, "  Brand blue " becomes "Brand blue", and is a rename only if the stored name
    // differs.
    const QString trimmed = m_name->text().trimmed();
    if (trimmed.isEmpty() || trimmed == m_saved.name)
        return std::nullopt;
    // Recorded before the store is told, so a second call, such as editingFinished when a rebuild
    // takes the focus away, finds nothing pending.
    m_saved.name = trimmed;
    return trimmed;
}

void StyleManagerRow::submitName()
{
    if (const std::optional<QString> name = takePendingName())
        m_store->rename(m_saved.id, *name);
}

StyleManagerSheet::StyleManagerSheet(StyleStore *store, ThumbnailCache *swatches, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_swatches(swatches)
{
    setObjectName(QStringLiteral("styleManager"));
    // The factory is installed on the first sheet only; later sheets reuse it.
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

    // The empty state, centred in the list's place.
    auto *empty = new QWidget(this);
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    auto *emptyState = new StatePanel(QStringLiteral("styleManager.empty"), QStringLiteral("paintpalette"),
                                      tr("No saved styles"),
                                      tr("Save a style from the inspector to reuse it on other codes."), empty);
    // Both pages live in the stack: index 0 is the list and index 1 the empty panel, which
    // showsEmptyPanel and rebuild rely on.
    emptyState->refreshSymbol();
    emptyColumn->addWidget(emptyState);
    emptyColumn->addStretch(1);

    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_list);
    m_stack->addWidget(empty);
    // Parented to the stack so the notice shows over the list area.
    m_undoNotice = new UndoNotice(m_stack);

    m_undo = new QAction(tr("Undo"), this);
    m_undo->setObjectName(QStringLiteral("styleManager.undo"));
    m_undo->setShortcut(QKeySequence::Undo);
    m_undo->setEnabled(false);
    addAction(m_undo);
    connect(m_undo, &QAction::triggered, m_undoNotice, &UndoNotice::undo);
    // The action is enabled only while the notice can undo, so Ctrl+Z does nothing once the offer
    // is gone.
    connect(m_undoNotice, &UndoNotice::canUndoChanged, m_undo, &QAction::setEnabled);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *done = buttons->addButton(tr("Done"), QDialogButtonBox::AcceptRole);
    done->setObjectName(QStringLiteral("styleManager.done"));
    // Not auto-default, so Return in the sheet does not fall through to Done; Return in a name
    // field renames instead.
    done->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(m_stack, 1);
    layout->addWidget(buttons);

    connect(m_store, &StyleStore::stylesChanged, this, &StyleManagerSheet::rebuild);
    // Fills the rows for the store's current contents before the sheet is shown.
    rebuild();
}

void StyleManagerSheet::rebuild()
{
    // Clearing the list takes the focus from a name field, which may rename
    // and so ask for a rebuild while this one runs: that one follows it.
    if (m_rebuilding) {
        m_rebuildAgain = true;
        return;
    }
    // Each rebuild deletes and recreates every row widget, so all focus is found by style id, not
    // by widget.
    m_rebuilding = true;
    // Keep the keyboard where it was when a rename or delete reloads the list.
    QUuid focusedId;
    bool focusOnDelete = false;
    int focusedRow = m_list->currentRow();
    for (StyleManagerRow *row : rows()) {
        // If both controls of a row were checked, the delete button decides which one gets the
        // focus back.
        if (row->nameField()->hasFocus() || row->deleteButton()->hasFocus()) {
            focusedId = row->saved().id;
            focusOnDelete = row->deleteButton()->hasFocus();
        }
    }

    m_list->clear();
    const QList<SavedStyle> sorted = sortedStyles(m_store->styles());
    for (const SavedStyle &saved : sorted) {
        auto *item = new QListWidgetItem(m_list);
        // Made without a parent; setItemWidget reparents it into the list's viewport.
        auto *row = new StyleManagerRow(saved, m_store, m_swatches);
        // Queued: the row goes away with the list it sits in.
        connect(row, &StyleManagerRow::deleteRequested, this, &StyleManagerSheet::deletePreset,
                Qt::QueuedConnection);
        item->setSizeHint(row->sizeHint());
        m_list->setItemWidget(item, row);
        if (saved.id == focusedId) {
            if (focusOnDelete)
                row->deleteButton()->setFocus();
            else
                row->nameField()->setFocus();
            m_list->setCurrentItem(item);
        }
    }
    // Rows are made after the Done button: Tab goes through them, in the
    // order shown, before it reaches Done.
    QWidget *previous = m_list;
    for (StyleManagerRow *row : rows()) {
        // The delete button is looked up by its object name; a row without it just adds its name
        // field to the chain.
        for (QWidget *control : {static_cast<QWidget *>(row->nameField()), row->findChild<QWidget *>(QStringLiteral("styleRow.delete"))}) {
            if (!control)
                continue;
            QWidget::setTabOrder(previous, control);
            previous = control;
        }
    }
    // With no focused row, the previous current row is kept within the new bounds: with five rows
    // and row 4 current, a delete leaves four rows and row 3 current; a previous value of -1
    // becomes row 0.
    if (focusedId.isNull() && m_list->count() > 0)
        m_list->setCurrentRow(std::clamp(focusedRow, 0, m_list->count() - 1));
    m_stack->setCurrentIndex(sorted.isEmpty() ? 1 : 0);
    m_rebuilding = false;
    // A rebuild requested during this one ran as a no-op, so it is repeated once here; it may
    // itself request another.
    if (std::exchange(m_rebuildAgain, false))
        rebuild();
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

void StyleManagerSheet::selectPreset(const QUuid &id)
{
    const QList<StyleManagerRow *> shown = rows();
    // The row index equals the item index because rebuild gives every item a row. An unknown id
    // changes nothing.
    for (qsizetype at = 0; at < shown.size(); ++at) {
        if (shown[at]->saved().id == id) {
            m_list->setCurrentRow(int(at));
            m_list->scrollToItem(m_list->item(int(at)));
            return;
        }
    }
}

void StyleManagerSheet::deletePreset(const QUuid &id)
{
    const QList<SavedStyle> &styles = m_store->styles();
    const auto found = std::find_if(styles.cbegin(), styles.cend(), [&](const SavedStyle &s) { return s.id == id; });
    // An id no longer in the store, such as a second queued delete for the same row, is ignored.
    if (found == styles.cend())
        return;
    // Copied before deleting: `found` points into the store's list, which the delete changes.
    const SavedStyle deleted = *found;
    m_store->deleteStyle(id);
    QPointer<StyleManagerSheet> self(this);
    QPointer<StyleStore> store(m_store);
    // The undo closure may run after the sheet or the store is gone; each guard checks before use,
    // so the style is restored even when the sheet is closed.
    m_undoNotice->present(tr("Deleted “%1”").arg(deleted.effectiveName()), [self, store, deleted] {
        if (store)
            store->restore(deleted);
        if (self)
            self->selectPreset(deleted.id);
    });
}

// Overriding done covers Done, Escape and closing the window alike.
void StyleManagerSheet::done(int result)
{
    // Collected first: each rename rebuilds the rows.
    QList<std::pair<QUuid, QString>> renames;
    // Taken from every row before any rename, because the first rename rebuilds the list and
    // deletes the rows still to be read.
    for (StyleManagerRow *row : rows())
        if (const std::optional<QString> name = row->takePendingName())
            renames.append({row->saved().id, *name});
    for (const auto &[id, name] : renames)
        m_store->rename(id, name);
    QDialog::done(result);
}

} // namespace velmora
