/*
 * The library column: a title with New Code, a search field filtering a CodeListModel over the
 * CodeStore, and a list painted by CodeRow from a thumbnail cache. Over the list lie notice panels
 * for an empty library and an empty search, and below it a notice of unreadable files. The chosen
 * code is kept in m_selection and mirrored both ways with the view's selection; m_syncingView
 * makes onViewSelectionChanged ignore the changes the code itself or a model reset makes. Row
 * menus, opened by pointer or keyboard, mostly emit requests for the owner; only Duplicate writes
 * to the store itself.
 */
#include "app/LibrarySidebar.h"

#include "app/CodeListModel.h"
#include "app/CodeRow.h"
#include "kit/PanelHeader.h"
#include "kit/StatePanel.h"
#include "kit/SymbolIcons.h"
#include "widgets/ThumbnailCache.h"
#include "library/CodeStore.h"
#include "kit/WrappingLabel.h"
#include "kit/ClearButton.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {
namespace {

// The minimum and maximum bound the widget; the ideal width is what sizeHint offers. The state
// panels take their widths from these too.
constexpr int minimumColumnWidth = 220;
constexpr int idealColumnWidth = 260;
constexpr int maximumColumnWidth = 360;
// The side, in pixels, of the thumbnails the cache makes.
constexpr int thumbnailPixels = 128;

} // namespace

LibrarySidebar::LibrarySidebar(CodeStore *store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("sidebar"));
    setAccessibleName(tr("Library"));
    setMinimumWidth(minimumColumnWidth);
    setMaximumWidth(maximumColumnWidth);

    m_thumbnails = new ThumbnailCache(thumbnailPixels, this);
    m_model = new CodeListModel(store, this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 10, 0, 0);
    layout->setSpacing(8);

    // Column title with the New Code button at its trailing end.
    auto *header = new QHBoxLayout;
    header->setContentsMargins(12, 0, 8, 0);
    m_title = new QLabel(tr("Velmora"), this);
    m_title->setObjectName(QStringLiteral("sidebar.title"));
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    // pointSizeF is -1 for a font sized in pixels; such a title is only made bold.
    if (titleFont.pointSizeF() > 0)
        titleFont.setPointSizeF(titleFont.pointSizeF() * 1.15);
    m_title->setFont(titleFont);
    header->addWidget(m_title);
    header->addStretch(1);
    m_newButton = new QToolButton(this);
    m_newButton->setObjectName(QStringLiteral("sidebar.new"));
    m_newButton->setText(tr("New Code"));
    m_newButton->setToolTip(tr("New Code"));
    m_newButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_newButton->setAutoRaise(true);
    header->addWidget(m_newButton);
    layout->addLayout(header);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("sidebar.search"));
    m_search->setPlaceholderText(tr("Search codes"));
    enableClearButtonWhenFilled(m_search);
    m_search->setAccessibleName(tr("Search codes"));
    // Escape and Down in the field are handled in eventFilter.
    m_search->installEventFilter(this);
    // The leading action only carries the magnifier icon, set in updateIcons so that it follows
    // the palette; nothing is connected to it.
    m_searchIcon = m_search->addAction(QIcon(), QLineEdit::LeadingPosition);
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(8, 0, 8, 0);
    searchRow->addWidget(m_search);
    layout->addLayout(searchRow);

    // The list and the notices share one cell; a notice shows only while the
    // list has no rows, so it never hides one.
    auto *stack = new QGridLayout;
    stack->setContentsMargins(0, 0, 0, 0);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("sidebar.list"));
    m_list->setAccessibleName(tr("Saved codes"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new CodeRow(m_thumbnails, m_list));
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setFrameShape(QFrame::NoFrame);
    // Pointer menus arrive through customContextMenuRequested; menus raised from the keyboard are
    // caught in eventFilter first.
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // Gives the view mouse moves without a button held, so hover over rows is tracked.
    m_list->setMouseTracking(true);
    // The list gets the menu and Delete keys; the viewport, which receives the mouse events, gets
    // the right-button filter.
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    stack->addWidget(m_list, 0, 0);

    m_emptyState = buildStatePanel(
        QStringLiteral("sidebar.emptyState"), QStringLiteral("qrcode"), tr("No saved codes"),
        tr("Build a code on the right, then save it here to come back to later."));
    m_noResults = buildStatePanel(QStringLiteral("sidebar.noResults"),
                                  QStringLiteral("magnifyingglass"), QString(),
                                  tr("Check the spelling or try a new search."));
    // Both notices share the list's cell, centred; updateStatePanels never shows both, since
    // noResults requires a non-empty library.
    stack->addWidget(m_emptyState, 0, 0, Qt::AlignCenter);
    stack->addWidget(m_noResults, 0, 0, Qt::AlignCenter);
    layout->addLayout(stack, 1);

    // Files of the folder that could not be read are named here, once, so a
    // short list is never taken for the whole library.
    m_unreadableNotice = new WrappingLabel(this);
    m_unreadableNotice->setObjectName(QStringLiteral("sidebar.unreadable"));
    m_unreadableNotice->setContentsMargins(12, 4, 12, 8);
    m_unreadableNotice->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(m_unreadableNotice);
    // Called only now because it also refreshes the two state panels built above.
    updateIcons();

    connect(m_newButton, &QToolButton::clicked, this, &LibrarySidebar::newRequested);
    connect(m_search, &QLineEdit::textChanged, this, &LibrarySidebar::onSearchEdited);
    connect(m_list, &QListView::customContextMenuRequested, this, &LibrarySidebar::showContextMenu);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &LibrarySidebar::onViewSelectionChanged);
    connect(m_thumbnails, &ThumbnailCache::thumbnailsReady, m_list->viewport(),
            qOverload<>(&QWidget::update));
    // A reset clears the view's selection; m_syncingView keeps that from reading as the user
    // deselecting, until the reset handler below restores the view.
    connect(m_model, &CodeListModel::modelAboutToBeReset, this, [this] {
        m_syncingView = true;
        m_keptScroll = m_list->verticalScrollBar()->value();
    });
    connect(m_model, &CodeListModel::modelReset, this, [this] {
        // Lay the rows out now so the scroll position can be put back before
        // anything is painted.
        m_list->doItemsLayout();
        m_list->verticalScrollBar()->setValue(m_keptScroll);
        m_syncingView = false;
        // No scroll here, so the position just put back stays.
        applySelectionToView(false);
        updateStatePanels();
    });
    // The store may be null; every later use of m_store checks it.
    if (store) {
        connect(store, &CodeStore::codesChanged, this, &LibrarySidebar::updateStatePanels);
        connect(store, &CodeStore::loaded, this, &LibrarySidebar::updateStatePanels);
        connect(store, &CodeStore::unreadableFilesChanged, this, &LibrarySidebar::updateUnreadableNotice);
    }
    updateStatePanels();
    updateUnreadableNotice();
}

void LibrarySidebar::updateUnreadableNotice()
{
    // With one unreadable file the singular sentence is used; with three it reads "3 files…". The
    // tooltip lists each as "name: reason" on its own line, and the notice hides at zero.
    const qsizetype count = m_store ? m_store->unreadableFiles().size() : 0;
    QStringList files;
    if (m_store) {
        for (const UnreadableFile &file : m_store->unreadableFiles())
            files.append(QFileInfo(file.path).fileName() + QStringLiteral(": ") + file.reason);
    }
    const QString text = count == 1 ? tr("1 file in the library folder could not be read.")
                                    : tr("%1 files in the library folder could not be read.").arg(count);
    m_unreadableNotice->setText(text);
    m_unreadableNotice->setAccessibleName(text);
    m_unreadableNotice->setToolTip(files.join(u'\n'));
    m_unreadableNotice->setVisible(count > 0);
}

StatePanel *LibrarySidebar::buildStatePanel(const QString &objectName, const QString &symbolName,
                                            const QString &title, const QString &description)
{
    auto *state = new StatePanel(objectName, symbolName, title, description, this);
    // Wide enough that the short description does not break into a narrow column.
    state->setMinimumWidth(minimumColumnWidth - 20);
    state->setMaximumWidth(maximumColumnWidth - 40);
    return state;
}

QSize LibrarySidebar::sizeHint() const
{
    // 260 pixels wide; the height is whatever the layout asks.
    return {idealColumnWidth, QWidget::sizeHint().height()};
}

void LibrarySidebar::focusSearch()
{
    m_search->setFocus(Qt::ShortcutFocusReason);
    // Selecting the old query lets typing replace it.
    m_search->selectAll();
}

void LibrarySidebar::setQuery(const QString &query)
{
    // Unlike onSearchEdited, this emits no queryChanged: a query the owner sets is not echoed back
    // to it.
    if (query == m_query)
        return;
    m_query = query;
    // The field reports back through onSearchEdited, which finds it equal.
    m_search->setText(query);
    m_model->setQuery(query);
    // The filtered rows change, so the old scroll offset means nothing.
    m_list->scrollToTop();
    updateStatePanels();
}

void LibrarySidebar::onSearchEdited(const QString &text)
{
    if (text == m_query)
        return;
    m_query = text;
    m_model->setQuery(text);
    m_list->scrollToTop();
    updateStatePanels();
    emit queryChanged(text);
}

void LibrarySidebar::setSelection(std::optional<QUuid> selection)
{
    if (selection == m_selection)
        return;
    m_selection = selection;
    // Scrolling brings the newly chosen row into view.
    applySelectionToView(true);
}

void LibrarySidebar::applySelectionToView(bool scroll)
{
    QItemSelectionModel *selectionModel = m_list->selectionModel();
    // nullopt when nothing is chosen or the chosen code is filtered out; either way the view's
    // selection is cleared while m_selection itself is kept.
    const std::optional<int> row = m_selection ? m_model->rowOf(*m_selection) : std::nullopt;
    const std::optional<int> shown = selectedRow();
    // When the view already shows the right row nothing is touched, so the current index and
    // scroll are left alone.
    if (row == shown)
        return;
    // Restored to its earlier value on return, so the selection change below is not reported back
    // as the user's.
    const QScopedValueRollback syncing(m_syncingView, true);
    if (row) {
        const QModelIndex index = m_model->index(*row);
        selectionModel->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        if (scroll)
            m_list->scrollTo(index);
    } else {
        selectionModel->clear();
    }
}

std::optional<int> LibrarySidebar::selectedRow() const
{
    const QModelIndexList rows = m_list->selectionModel()->selectedIndexes();
    if (rows.isEmpty())
        return std::nullopt;
    // Single selection in a one-column list gives at most one index.
    return rows.first().row();
}

void LibrarySidebar::onViewSelectionChanged()
{
    if (m_syncingView)
        return;
    const std::optional<int> row = selectedRow();
    std::optional<QUuid> selection;
    if (row)
        selection = m_model->codeAt(*row).id;
    else if (m_selection && !m_model->rowOf(*m_selection))
        return; // the selected code is only hidden by the search
    // No signal when the user reselects the row already chosen.
    if (selection == m_selection)
        return;
    m_selection = selection;
    emit selectionChanged(selection);
}

void LibrarySidebar::duplicateCode(QUuid id)
{
    // An unset guard lets the duplicate go ahead; a guard returning false cancels it.
    if (!m_store || (m_leaveGuard && !m_leaveGuard()))
        return;
    // Looked up after the guard, which may have saved the code just now.
    const auto &codes = m_store->codes();
    const auto original = std::find_if(codes.cbegin(), codes.cend(), [&](const SavedCode &c) { return c.id == id; });
    // An id no longer in the store is ignored.
    if (original == codes.cend())
        return;
    const SavedCode copy = m_store->duplicate(*original);
    // The copy is chosen in the sidebar before the owner is asked to open it.
    setSelection(copy.id);
    emit openRequested(copy);
}

void LibrarySidebar::requestDelete(QUuid id)
{
    // Deletion is left to the owner; the sidebar never removes codes from the store.
    emit deleteRequested(id);
}

QMenu *LibrarySidebar::createContextMenu(const QUuid &id, QWidget *parent)
{
    const std::optional<int> row = m_model->rowOf(id);
    // No menu for a code the list does not show, such as one hidden by the search; callers check
    // for null.
    if (!row)
        return nullptr;
    // Each action captures the id by value, so it acts on that code even if the selection changes
    // while the menu is open.
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("sidebar.menu"));
    QAction *rename = menu->addAction(tr("Rename"));
    rename->setObjectName(QStringLiteral("sidebar.rename"));
    connect(rename, &QAction::triggered, this, [this, id] { emit renameRequested(id); });
    QAction *duplicate = menu->addAction(tr("Duplicate"));
    duplicate->setObjectName(QStringLiteral("sidebar.duplicate"));
    connect(duplicate, &QAction::triggered, this, [this, id] { duplicateCode(id); });
    menu->addSeparator();
    QAction *exportCode = menu->addAction(symbolIcon(QStringLiteral("square.and.arrow.down")), tr("Export…"));
    exportCode->setObjectName(QStringLiteral("sidebar.export"));
    connect(exportCode, &QAction::triggered, this, [this, id] { emit exportRequested(id); });
    QAction *copy = menu->addAction(symbolIcon(QStringLiteral("doc.on.doc")), tr("Copy"));
    copy->setObjectName(QStringLiteral("sidebar.copy"));
    connect(copy, &QAction::triggered, this, [this, id] { emit copyRequested(id); });
    menu->addSeparator();
    QAction *remove = menu->addAction(symbolIcon(QStringLiteral("trash")), tr("Delete"));
    remove->setObjectName(QStringLiteral("sidebar.delete"));
    connect(remove, &QAction::triggered, this, [this, id] { requestDelete(id); });
    return menu;
}

void LibrarySidebar::showContextMenu(const QPoint &pos)
{
    const QModelIndex index = m_list->indexAt(pos);
    if (!index.isValid())
        return;
    QMenu *menu = createContextMenu(m_model->codeAt(index.row()).id, this);
    if (!menu)
        return;
    // popup does not block; the menu deletes itself once it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The position is in viewport coordinates, as QAbstractScrollArea reports them.
    menu->popup(m_list->viewport()->mapToGlobal(pos));
}

void LibrarySidebar::showRowMenuFromKeyboard()
{
    // The selected row is preferred; the current index is used only when nothing is selected.
    QModelIndex index = m_list->currentIndex();
    if (const std::optional<int> row = selectedRow())
        index = m_model->index(*row);
    if (!index.isValid())
        return;
    // Scrolling first makes visualRect describe a row on screen.
    m_list->scrollTo(index);
    QMenu *menu = createContextMenu(m_model->codeAt(index.row()).id, this);
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QRect rowRect = m_list->visualRect(index);
    // For a row spanning y 40 to 80 with left edge 0, the menu opens at (16, 60) in viewport
    // coordinates.
    menu->popup(m_list->viewport()->mapToGlobal(QPoint(rowRect.left() + 16, rowRect.center().y())));
    // A menu opened from the keyboard starts on its first entry.
    if (!menu->actions().isEmpty())
        menu->setActiveAction(menu->actions().constFirst());
}

bool LibrarySidebar::eventFilter(QObject *watched, QEvent *event)
{
    // The right button only opens the row menu, which acts on the row under
    // the pointer: it must not select (and so open) that row first.
    if (m_list && watched == m_list->viewport()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
            || event->type() == QEvent::MouseButtonDblClick)
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
        return true;
    // Escape in a search field with text clears the search.
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only plain Escape counts; with an empty field the key passes on unhandled.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && !m_search->text().isEmpty()) {
            m_search->clear();
            return true;
        }
        // Down moves from the search into its results.
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier && m_model->rowCount() > 0) {
            m_list->setFocus(Qt::TabFocusReason);
            if (!selectedRow())
                m_list->selectionModel()->setCurrentIndex(m_model->index(0), QItemSelectionModel::ClearAndSelect);
            return true;
        }
    }
    // Shift+F10 and the Menu key open the row menu of the selected row.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Shift must be the only modifier held with F10.
        if ((key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier)
            || (key->key() == Qt::Key_Menu && key->modifiers() == Qt::NoModifier)) {
            showRowMenuFromKeyboard();
            return true;
        }
    }
    if (watched == m_list && event->type() == QEvent::ContextMenu
        && static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard) {
        // Keyboard-raised menus anchor to the row rather than the pointer; menus from other
        // sources pass on to customContextMenuRequested.
        showRowMenuFromKeyboard();
        return true;
    }
    // The Delete key removes the selected row, as a full swipe would.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            // Without a selected row, Delete passes on unhandled.
            if (const std::optional<int> row = selectedRow()) {
                requestDelete(m_model->codeAt(*row).id);
                return true;
            }
        }
    }
    // Everything not handled above goes on to its target.
    return QWidget::eventFilter(watched, event);
}

void LibrarySidebar::updateStatePanels()
{
    const bool empty = m_model->libraryIsEmpty();
    // noResults means the library has codes but the query hides them all.
    const bool noResults = !empty && m_model->rowCount() == 0;
    if (noResults)
        m_noResults->setTitle(tr("No Results for “%1”").arg(m_query.trimmed()));
    // An empty list while the library is still being read says so.
    const bool loading = m_store && !m_store->isLoaded();
    // While the store is still loading, the empty panel reads "Loading…" and hides its
    // description.
    m_emptyState->setTitle(loading ? tr("Loading…") : tr("No saved codes"));
    m_emptyState->setDescriptionVisible(!loading);
    m_emptyState->setVisible(empty);
    m_noResults->setVisible(noResults);
}

void LibrarySidebar::updateIcons()
{
    m_newButton->setIcon(symbolIcon(QStringLiteral("plus")));
    m_searchIcon->setIcon(symbolIcon(QStringLiteral("magnifyingglass")));
    // The panels redraw their symbols for the current palette.
    m_emptyState->refreshSymbol();
    m_noResults->refreshSymbol();
}

void LibrarySidebar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The drawn icons take the palette's colours when they are made.
    if (m_newButton
        && (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange))
        updateIcons();
}

} // namespace velmora
