#pragma once

// The one window: the content view with the File and Help menus. Menu items
// only raise command counters; the content view decides what each means for
// the draft.

#include <QMainWindow>

class QAction;

namespace velmora {

class CodeStore;
class CommandBus;
class ContentView;
class StyleStore;
class UpdateChecker;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    /// Default size of a new window, in device-independent pixels.
    static constexpr QSize defaultSize{1060, 720};

    /// Everything given must outlive the window; `updater` may be null (no
    /// "Check for Updates…" item then).
    MainWindow(CodeStore *store, StyleStore *styleStore, CommandBus *commands,
               UpdateChecker *updater, QWidget *parent = nullptr);

    ContentView *content() const { return m_content; }

    /// Puts back the size, position and sidebar width remembered when the
    /// window last closed; keeps the defaults when nothing was remembered.
    /// Either way the window fits the available area of its screen (but is
    /// never smaller than its layout needs).
    void restoreWindowState();
    /// Remembers size, position and sidebar width for the next start.
    void saveWindowState() const;

    /// The menu item with objectName `name` ("action.newCode", "action.quit" ...).
    QAction *action(const QString &name) const;

    /// True once the window's first frame was on screen.
    bool isFirstFrameShown() const { return m_firstFrameReported; }

signals:
    /// Once, when the window is shown for the first time.
    void firstShown();
    /// Once, when the window's first frame is on screen; for a window that is
    /// shown but not painted (one that starts minimised), a moment after it
    /// is shown.
    void firstFrameShown();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    /// Closing asks to save unsaved work first; Cancel keeps the window.
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus(CommandBus *commands, UpdateChecker *updater);
    /// Shrinks the window to the available area of its screen.
    void fitToScreen();
    void showAbout();
    void reportFirstFrame();

    ContentView *m_content = nullptr;
    bool m_shownOnce = false;
    bool m_firstFrameReported = false;
};

} // namespace velmora
