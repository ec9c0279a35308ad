#pragma once

// The left column of the main window: the saved codes with a thumbnail each,
// a search field, a New Code button, and per row Duplicate and Delete. The
// search text and the selected code belong to the window; the sidebar shows
// them and reports what the user does. The list follows the code store.

#include "library/SavedCode.h"

#include <QString>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QToolButton;

namespace velmora {

class CodeListModel;
class CodeStore;
class StatePanel;
class ThumbnailCache;

class LibrarySidebar : public QWidget {
    Q_OBJECT
public:
    /// Lists `store`'s codes; the store must outlive the sidebar.
    explicit LibrarySidebar(CodeStore *store, QWidget *parent = nullptr);

    /// The search text as typed; empty shows every code.
    QString query() const { return m_query; }
    /// Puts the keyboard focus in the search field with its text selected
    /// (Ctrl+F); Escape there clears the search.
    void focusSearch();

    /// Shows `query` in the search field and filters; no signal, nothing when equal.
    void setQuery(const QString &query);

    /// The selected code's id; nothing when no row is selected. Kept while
    /// the search hides its row, which is selected again when it shows.
    std::optional<QUuid> selection() const { return m_selection; }
    /// Selects the row of `selection` (scrolled into view), or clears the
    /// selection for nothing; no signal, nothing when equal.
    void setSelection(std::optional<QUuid> selection);

    /// Duplicates the stored code with `id`, selects the copy and asks the
    /// window to open it. What the row menu's "Duplicate" does.
    void duplicateCode(QUuid id);
    /// Asks the window to delete the code with `id`, without confirmation.
    /// What the row menu's "Delete" and the Delete key do.
    void requestDelete(QUuid id);

    /// The row menu for the listed code with `id` ("Rename", "Duplicate",
    /// "Export…", "Copy", "Delete"; actions named "sidebar.rename",
    /// "sidebar.duplicate", "sidebar.export", "sidebar.copy" and
    /// "sidebar.delete"), owned by `parent`. Null when no row shows that code.
    QMenu *createContextMenu(const QUuid &id, QWidget *parent);

    /// Asked before Duplicate opens its copy in place of the window's draft;
    /// false stops the duplicate. By default nothing is asked.
    void setLeaveGuard(std::function<bool()> guard) { m_leaveGuard = std::move(guard); }

    /// The list's rows, for views and tests that look at what is shown.
    CodeListModel *model() const { return m_model; }
    /// The thumbnails the rows paint.
    ThumbnailCache *thumbnails() const { return m_thumbnails; }

    /// Ideally 260 wide; the column keeps between 220 and 360.
    QSize sizeHint() const override;

signals:
    /// The user edited the search text.
    void queryChanged(const QString &query);
    /// The user selected a row (or cleared the selection).
    void selectionChanged(std::optional<QUuid> selection);
    /// The user asked for a new code.
    void newRequested();
    /// After Duplicate, with the copy, which the window opens as its draft.
    void openRequested(const velmora::SavedCode &code);
    /// From the row menu or the Delete key; the window deletes the code. An
    /// id, never a reference into the rows, which the deletion rebuilds.
    void deleteRequested(QUuid id);
    /// From the row menu: the window opens the code and puts the keyboard
    /// in its name.
    void renameRequested(QUuid id);
    /// From the row menu: the window exports, or copies, the stored code in
    /// the chosen format and size.
    void exportRequested(QUuid id);
    void copyRequested(QUuid id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // A centred notice over the list: symbol, title and description.
    StatePanel *buildStatePanel(const QString &objectName, const QString &symbolName,
                                const QString &title, const QString &description);
    void onSearchEdited(const QString &text);
    void onViewSelectionChanged();
    void showContextMenu(const QPoint &pos);
    void showRowMenuFromKeyboard();
    void applySelectionToView(bool scroll);
    void updateStatePanels();
    void updateUnreadableNotice();
    void updateIcons();
    std::optional<int> selectedRow() const;

    CodeStore *m_store;
    std::function<bool()> m_leaveGuard;
    CodeListModel *m_model = nullptr;
    ThumbnailCache *m_thumbnails = nullptr;
    QString m_query;
    std::optional<QUuid> m_selection;
    // Set while the list's selection is changed here (to follow setSelection
    // or a reset): the selection model reports those changes like the
    // user's, and they must not be sent back to the window as choices.
    bool m_syncingView = false;
    int m_keptScroll = 0; // list scroll position across a reset

    QLabel *m_title = nullptr;
    QLabel *m_unreadableNotice = nullptr;
    QToolButton *m_newButton = nullptr;
    QLineEdit *m_search = nullptr;
    QAction *m_searchIcon = nullptr;
    QListView *m_list = nullptr;
    StatePanel *m_emptyState = nullptr;
    StatePanel *m_noResults = nullptr;
};

} // namespace velmora
