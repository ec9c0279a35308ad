#pragma once

// The sheet listing every saved style, newest first, where each can be
// renamed (Return in its name field, leaving the field, or closing the sheet)
// or deleted (its trash button: clicked, or Delete, Backspace or Space while
// it has the keyboard focus; no other key deletes), beside a swatch of its
// look. A delete can be undone from the notice it shows or with Ctrl+Z.

#include "library/SavedStyle.h"

#include <QDialog>
#include <QUuid>

#include <optional>

class QAction;
class QLineEdit;
class QListWidget;
class QStackedWidget;
class QToolButton;

namespace velmora {

class StyleStore;
class ThumbnailCache;
class UndoNotice;

class StyleManagerRow : public QWidget {
    Q_OBJECT
public:
    StyleManagerRow(const SavedStyle &saved, StyleStore *store, ThumbnailCache *swatches,
                    QWidget *parent = nullptr);

    const SavedStyle &saved() const { return m_saved; }
    QLineEdit *nameField() const { return m_name; }
    QToolButton *deleteButton() const { return m_delete; }

    /// The trimmed text of the name field when it is not empty and differs
    /// from the preset's name: a rename still to be made. Taking it counts
    /// it as made, so that the field losing the focus as the list is rebuilt
    /// does not make it again.
    std::optional<QString> takePendingName();
    /// Makes the pending rename, if any.
    void submitName();

signals:
    /// The row's delete control was used.
    void deleteRequested(QUuid id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SavedStyle m_saved;
    StyleStore *m_store;
    QLineEdit *m_name = nullptr;
    QToolButton *m_delete = nullptr;
};

class StyleManagerSheet : public QDialog {
    Q_OBJECT
public:
    /// `store` and `swatches` must outlive the sheet.
    StyleManagerSheet(StyleStore *store, ThumbnailCache *swatches, QWidget *parent = nullptr);

    /// The rows shown, in order.
    QList<StyleManagerRow *> rows() const;
    /// For tests: true while the "No saved styles" panel stands in for the list.
    bool showsEmptyPanel() const;
    QListWidget *list() const { return m_list; }
    /// The notice that offers to undo the last delete.
    UndoNotice *undoNotice() const { return m_undoNotice; }
    /// The sheet's Undo (Ctrl+Z): undoes the last delete while its notice is up.
    QAction *undoAction() const { return m_undo; }

    /// Makes the row of preset `id` the current one and scrolls to it.
    void selectPreset(const QUuid &id);
    /// Deletes preset `id`; the notice offers to bring it back.
    void deletePreset(const QUuid &id);

    /// Closing the sheet in any way keeps the names typed into it.
    void done(int result) override;

private:
    void rebuild();

    bool m_rebuilding = false;
    bool m_rebuildAgain = false;
    StyleStore *m_store;
    ThumbnailCache *m_swatches;
    QListWidget *m_list = nullptr;
    QStackedWidget *m_stack = nullptr;
    UndoNotice *m_undoNotice = nullptr;
    QAction *m_undo = nullptr;
};

} // namespace velmora
