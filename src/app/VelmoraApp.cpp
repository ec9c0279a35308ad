#include "app/VelmoraApp.h"

#include "app/CommandBus.h"
#include "app/MainWindow.h"
#include "app/UpdateChecker.h"
#include "kit/Alert.h"
#include "library/CodeStore.h"
#include "library/StyleStore.h"

#include <QFutureWatcher>
#include <QMessageBox>

#include <functional>

namespace velmora {

namespace {

// Calls `then` on `context`'s thread once `future` is done, cancelled or not;
// nothing when `context` is gone by then.
void whenDone(const QFuture<void> &future, QObject *context, std::function<void()> then)
{
    auto *watcher = new QFutureWatcher<void>(context);
    QObject::connect(watcher, &QFutureWatcher<void>::finished, context,
                     [watcher, then = std::move(then)] {
                         watcher->deleteLater();
                         then();
                     });
    watcher->setFuture(future);
}

} // namespace

VelmoraApp::VelmoraApp(const QString &version, const QString &codesFolder,
                       const QString &stylesFolder, QObject *parent)
    : QObject(parent)
{
    m_updater = new UpdateChecker(version, this);
    connect(m_updater, &UpdateChecker::checkFinished, this,
            [this](const UpdateCheckResult &result, bool userInitiated) {
                updateCheckFinished(userInitiated,
                                    result.outcome == UpdateCheckResult::Outcome::updateAvailable,
                                    result.message());
            });
    m_updater->checkAtLaunch();
    // The window shows at once; the library is read once its first frame is
    // on screen and fills in when it is in.
    m_store = new CodeStore(codesFolder, this, Loading::whenAsked);
    m_styleStore = new StyleStore(stylesFolder, this);
    m_commands = new CommandBus(this);

    m_window = new MainWindow(m_store, m_styleStore, m_commands, m_updater);
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    m_window->restoreWindowState();
    connect(m_window, &MainWindow::firstShown, this, &VelmoraApp::runStartup);
}

VelmoraApp::~VelmoraApp()
{
    // The window's views hold the stores; it goes first.
    delete m_window;
}

void VelmoraApp::runStartup()
{
    // The library is read once the first frame is on screen: a large one
    // takes a core for a good while, and read from the show on, it took the
    // first paint's core on a two-core machine. The list fills in a frame
    // later; the window is there sooner.
    if (m_window->isFirstFrameShown())
        m_store->reload();
    else
        connect(m_window, &MainWindow::firstFrameShown, m_store, &CodeStore::reload,
                Qt::SingleShotConnection);
    // The two folders are looked up side by side; each step resumes on the
    // main thread and belongs to the window: closing it drops the rest. The
    // window stays usable meanwhile.
    const QFuture<void> codes = m_store->startSync();
    whenDone(m_styleStore->startSync(), m_window, [this, codes] {
        m_styleStore->seedStartersIfNeeded();
        whenDone(codes, m_window, [this] {
            m_startupDone = true;
            emit startupFinished();
        });
    });
}

void VelmoraApp::updateCheckFinished(bool userInitiated, bool updateAvailable,
                                     const QString &message)
{
    // The launch check speaks only when there is something new.
    if (!userInitiated && !updateAvailable)
        return;
    // The version and link come from the feed: shown as text, never as markup.
    makeAlert(QMessageBox::Information, message, QStringLiteral("updateAlert"), m_window)->open();
}

} // namespace velmora
