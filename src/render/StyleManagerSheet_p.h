#pragma once

// The sheet listing every saved style, newest first, where each can be
// renamed (Return in its name field) or deleted (its trash button, or Delete
// on the selected row), beside a swatch of its look.

#include "library/SavedStyle.h"

#include <QDialog>
#include <QUuid>

class QLineEdit;
class QListWidget;
class QStackedWidget;

namespace velmora {

class StyleStore;
class ThumbnailCache;

class StyleManagerRow : public QWidget {
    Q_OBJECT
public:
    StyleManagerRow(const SavedStyle &saved, StyleStore *store, ThumbnailCache *swatches,
                    QWidget *parent = nullptr);

    const SavedStyle &saved() const { return m_saved; }
    QLineEdit *nameField() const { return m_name; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void submitName();

    SavedStyle m_saved;
    StyleStore *m_store;
    QLineEdit *m_name = nullptr;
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

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuild();

    StyleStore *m_store;
    ThumbnailCache *m_swatches;
    QListWidget *m_list = nullptr;
    QStackedWidget *m_stack = nullptr;
};

} // namespace velmora
