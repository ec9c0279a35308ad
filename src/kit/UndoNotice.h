#pragma once

// A brief notice laid over the bottom of a widget, such as "Deleted “Menu”",
// with an Undo button. It goes away by itself after a few seconds, when Undo
// is pressed, or when a newer notice takes its place. While it is up, the
// host's Edit ▸ Undo (Ctrl+Z) does what its button does.

#include <QFrame>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;

namespace velmora {

class UndoNotice : public QFrame {
    Q_OBJECT
public:
    /// How long a notice stays, in milliseconds.
    static constexpr int shownMilliseconds = 8000;

    /// Lays itself over the bottom centre of `host`, hidden until show().
    explicit UndoNotice(QWidget *host);

    /// Shows `text`; Undo runs `undo` once and hides the notice.
    void present(const QString &text, std::function<void()> undo);

    QString text() const;

    /// True while the notice is up with something to undo.
    bool canUndo() const;
    /// What the Undo button does: runs the action once and hides the notice.
    /// Nothing when there is nothing to undo.
    void undo();

    /// True when `widget` is a text field that has typing of its own to
    /// undo: Ctrl+Z there undoes the typing, not a delete.
    static bool undoesTyping(const QWidget *widget);

signals:
    void canUndoChanged(bool canUndo);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    /// Hides the notice; returns the undo action it offered, if any.
    std::function<void()> dismiss();

    QWidget *m_host;
    QLabel *m_text = nullptr;
    QPushButton *m_undo = nullptr;
    QTimer *m_timer = nullptr;
    std::function<void()> m_undoAction;
};

} // namespace velmora
