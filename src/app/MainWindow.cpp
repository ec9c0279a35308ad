#include "app/MainWindow.h"

#include "app/CodeEditorView.h"
#include "app/CommandBus.h"
#include "app/ContentView.h"
#include "app/DraftState.h"
#include "app/LibrarySidebar.h"
#include "kit/Accessibility.h"
#include "kit/SymbolIcons.h"
#include "app/UpdateChecker.h"
#include "kit/UndoNotice.h"
#include "kit/WheelGuard.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTimer>

namespace velmora {

namespace {

/// How long a shown window that is not painted (minimised from the start)
/// waits before it counts its first frame as shown.
constexpr int unpaintedFirstFrameMs = 250;

QAction *addCommand(QMenu *menu, const QString &name, const QString &text,
                    const QString &symbol, const QKeySequence &shortcut)
{
    QAction *action = menu->addAction(text);
    action->setObjectName(name);
    if (!symbol.isEmpty())
        action->setIcon(symbolIcon(symbol));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

// The title as the window shows it: Qt reads "[*]" in a title as the
// unsaved-changes mark and drops it, so a name holding it is escaped.
QString shownTitle(QString title)
{
    return title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

} // namespace

MainWindow::MainWindow(CodeStore *store, StyleStore *styleStore, CommandBus *commands,
                       UpdateChecker *updater, QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainWindow"));
    WheelGuard::install();
    installAccessibleControls();
    m_content = new ContentView(store, styleStore, commands);
    setCentralWidget(m_content);
    buildMenus(commands, updater);
    resize(defaultSize);
    fitToScreen();

    setWindowTitle(shownTitle(draftTitle(m_content->draft())));
    connect(m_content, &ContentView::titleChanged, this,
            [this](const QString &title) { setWindowTitle(shownTitle(title)); });

    qApp->installEventFilter(this);
}

QAction *MainWindow::action(const QString &name) const
{
    return findChild<QAction *>(name);
}

void MainWindow::buildMenus(CommandBus *commands, UpdateChecker *updater)
{
    QMenu *file = menuBar()->addMenu(tr("&File"));
    file->setObjectName(QStringLiteral("menu.file"));
    connect(addCommand(file, QStringLiteral("action.newCode"), tr("&New Code"), QStringLiteral("plus"),
                       QKeySequence(Qt::CTRL | Qt::Key_N)),
            &QAction::triggered, commands, &CommandBus::raiseNewCode);
    file->addSeparator();
    connect(addCommand(file, QStringLiteral("action.saveToLibrary"), tr("&Save to Library"),
                       QStringLiteral("tray.and.arrow.down"), QKeySequence(Qt::CTRL | Qt::Key_S)),
            &QAction::triggered, commands, &CommandBus::raiseSaveToLibrary);
    connect(addCommand(file, QStringLiteral("action.exportCode"), tr("&Export\u2026"),
                       QStringLiteral("square.and.arrow.down"), QKeySequence(Qt::CTRL | Qt::Key_E)),
            &QAction::triggered, commands, &CommandBus::raiseExportCode);
    connect(addCommand(file, QStringLiteral("action.copyImage"), tr("&Copy Code"),
                       QStringLiteral("doc.on.doc"),
                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)),
            &QAction::triggered, commands, &CommandBus::raiseCopyImage);
    file->addSeparator();
    connect(addCommand(file, QStringLiteral("action.addSamples"), tr("&Add Sample Codes"),
                       QStringLiteral("sparkles"), {}),
            &QAction::triggered, commands, &CommandBus::raiseAddSamples);
    file->addSeparator();
    QAction *quit = addCommand(file, QStringLiteral("action.quit"), tr("&Quit"), {},
                               QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::QuitRole);
    // Through the window's close, which asks about unsaved work first.
    connect(
        quit, &QAction::triggered, this,
        [this] {
            if (close())
                QCoreApplication::quit();
        },
        Qt::QueuedConnection);

    QMenu *edit = menuBar()->addMenu(tr("&Edit"));
    edit->setObjectName(QStringLiteral("menu.edit"));
    // Undoes the last delete while its notice is up.
    UndoNotice *notice = m_content->undoNotice();
    QAction *undo = addCommand(edit, QStringLiteral("action.undo"), tr("&Undo"), {},
                               QKeySequence(QKeySequence::Undo));
    undo->setEnabled(notice->canUndo());
    connect(notice, &UndoNotice::canUndoChanged, undo, &QAction::setEnabled);
    connect(undo, &QAction::triggered, notice, &UndoNotice::undo);
    edit->addSeparator();
    QAction *find = addCommand(edit, QStringLiteral("action.find"), tr("&Find Codes"),
                               QStringLiteral("magnifyingglass"), QKeySequence::Find);
    connect(find, &QAction::triggered, this, [this] { m_content->sidebar()->focusSearch(); });

    QMenu *help = menuBar()->addMenu(tr("&Help"));
    help->setObjectName(QStringLiteral("menu.help"));
    if (updater) {
        QAction *check = addCommand(help, QStringLiteral("action.checkForUpdates"),
                                    tr("Check for &Updates\u2026"), {}, {});
        connect(check, &QAction::triggered, updater, &UpdateChecker::checkNow);
        help->addSeparator();
    }
    QAction *about = addCommand(help, QStringLiteral("action.about"), tr("&About Velmora"), {}, {});
    about->setMenuRole(QAction::AboutRole);
    connect(about, &QAction::triggered, this, &MainWindow::showAbout);
}

void MainWindow::showAbout()
{
    QMessageBox::about(this, tr("About Velmora"),
                       tr("<h3>Velmora %1</h3><p>Make QR codes for links, text, Wi-Fi, contacts "
                          "and more, styled your way.</p>")
                           .arg(QCoreApplication::applicationVersion().toHtmlEscaped()));
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // Typing goes straight into the new code's content.
    m_content->editor()->focusFirstContentField();
    QTimer::singleShot(unpaintedFirstFrameMs, this, &MainWindow::reportFirstFrame);
    emit firstShown();
}

void MainWindow::paintEvent(QPaintEvent *event)
{
    QMainWindow::paintEvent(event);
    // Queued: it runs once the whole frame is painted and on screen.
    if (m_shownOnce && !m_firstFrameReported)
        QMetaObject::invokeMethod(this, &MainWindow::reportFirstFrame, Qt::QueuedConnection);
}

void MainWindow::reportFirstFrame()
{
    if (m_firstFrameReported)
        return;
    m_firstFrameReported = true;
    emit firstFrameShown();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!m_content->mayLeaveDraft()) {
        event->ignore();
        return;
    }
    saveWindowState();
    QMainWindow::closeEvent(event);
}

namespace {
const QString geometryKey = QStringLiteral("window/geometry");
const QString splitterKey = QStringLiteral("window/splitter");
} // namespace

void MainWindow::restoreWindowState()
{
    const QSettings settings;
    restoreGeometry(settings.value(geometryKey).toByteArray());
    if (auto *splitter = m_content->findChild<QSplitter *>(QStringLiteral("contentView.splitter")))
        splitter->restoreState(settings.value(splitterKey).toByteArray());
    // Remembered on a larger screen, or on one that is gone.
    fitToScreen();
}

void MainWindow::fitToScreen()
{
    const QScreen *shownOn = screen();
    if (!shownOn)
        return;
    QRect available = shownOn->availableGeometry();
    // Before the window is shown its frame is unknown; leave room for a
    // title bar, as restoreGeometry does.
    QStyleOptionTitleBar titleBar;
    titleBar.initFrom(this);
    titleBar.titleBarFlags = windowFlags();
    titleBar.titleBarState = int(windowState());
    const int frameHeight = isVisible() ? frameGeometry().height() - height()
                                        : style()->pixelMetric(QStyle::PM_TitleBarHeight, &titleBar, this);
    available.setTop(available.top() + frameHeight);
    // Never below the minimum, where the layout would cut its controls off.
    const QSize fitted = size().boundedTo(available.size()).expandedTo(minimumSizeHint());
    if (fitted != size())
        resize(fitted);
}

void MainWindow::saveWindowState() const
{
    QSettings settings;
    settings.setValue(geometryKey, saveGeometry());
    if (auto *splitter = m_content->findChild<QSplitter *>(QStringLiteral("contentView.splitter")))
        settings.setValue(splitterKey, splitter->saveState());
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Text fields claim some editing keys for themselves (Ctrl+E moves to the
    // end of the line on this platform); the menu commands win inside this
    // window.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->window() == this) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const QKeySequence pressed(key->keyCombination());
            for (QAction *action : findChildren<QAction *>()) {
                // Ctrl+Z stays with a text field while it has typing to undo,
                // or while there is no delete to undo.
                if (action->objectName() == QLatin1String("action.undo")
                    && (!action->isEnabled() || UndoNotice::undoesTyping(widget)))
                    continue;
                if (!action->shortcut().isEmpty() && action->shortcut() == pressed) {
                    event->ignore();
                    return true;
                }
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace velmora
