#pragma once

// A brief notice laid over the bottom of a widget, such as "Deleted “Menu”",
// with an Undo button. It goes away by itself after a few seconds, when Undo
// is pressed, or when a newer notice takes its place.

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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QWidget *m_host;
    QLabel *m_text = nullptr;
    QPushButton *m_undo = nullptr;
    QTimer *m_timer = nullptr;
    std::function<void()> m_undoAction;
};

} // namespace velmora
