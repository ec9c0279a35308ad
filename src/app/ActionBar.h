#pragma once

// The bar pinned under the editor's form while the draft has something to
// save or discard: the save state, Discard and Save/Update. It slides in from
// the bottom edge while fading in, and back out the same way.

#include "app/DraftState.h"

#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class QParallelAnimationGroup;
class QPushButton;

namespace velmora {

class ActionBar : public QWidget {
    Q_OBJECT
public:
    explicit ActionBar(QWidget *parent = nullptr);

    /// Updates the status line and the buttons: "Update" instead of "Save"
    /// once the draft is in the library; Discard enabled only for a stored,
    /// changed draft; Save only with something to save.
    void setState(SaveStatus status, bool canSave);

    /// Whether the bar is (or is becoming) shown; animations do not change it.
    bool isShown() const { return m_shown; }
    /// Shows or hides the bar; `animated` false jumps to the end state.
    void setShown(bool shown, bool animated = true);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void discardClicked();
    void saveClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void placeContent();

    bool m_shown = false;
    QWidget *m_content = nullptr; // kept at the bottom edge while the bar grows
    QLabel *m_status = nullptr;
    QPushButton *m_discard = nullptr;
    QPushButton *m_save = nullptr;
    QGraphicsOpacityEffect *m_opacity = nullptr;
    QParallelAnimationGroup *m_animation = nullptr;
};

} // namespace velmora
