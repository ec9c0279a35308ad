#pragma once

// The application itself: creates, once, the update checker, the code store,
// the style store and the command bus, opens the main window, and when the
// window first shows runs the start-up task (move both stores to the
// synchronised folder, then add the starter styles once) without blocking it.

#include <QObject>
#include <QString>

namespace velmora {

class CodeStore;
class CommandBus;
class MainWindow;
class StyleStore;
class UpdateChecker;

class VelmoraApp : public QObject {
    Q_OBJECT
public:
    /// Stores open `codesFolder` and `stylesFolder`, or their local default
    /// folders when empty. `version` is the installed version the update
    /// check compares against.
    explicit VelmoraApp(const QString &version, const QString &codesFolder = {},
                        const QString &stylesFolder = {}, QObject *parent = nullptr);
    ~VelmoraApp() override;

    UpdateChecker *updater() const { return m_updater; }
    CodeStore *store() const { return m_store; }
    StyleStore *styleStore() const { return m_styleStore; }
    CommandBus *commands() const { return m_commands; }
    MainWindow *window() const { return m_window; }

    /// True once the start-up task has run to its end.
    bool isStartupDone() const { return m_startupDone; }

signals:
    void startupFinished();

private:
    void runStartup();
    void updateCheckFinished(bool userInitiated, bool updateAvailable, const QString &message);

    UpdateChecker *m_updater = nullptr;
    CodeStore *m_store = nullptr;
    StyleStore *m_styleStore = nullptr;
    CommandBus *m_commands = nullptr;
    MainWindow *m_window = nullptr;
    bool m_startupDone = false;
};

} // namespace velmora
