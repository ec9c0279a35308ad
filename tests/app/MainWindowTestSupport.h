/*
 * Gives each main window test a MainWindow over a CodeStore and StyleStore kept in their own
 * temporary folders. The content view's alert, export dialog and save prompt presenters are
 * replaced by lambdas that record into the fixture. SetUp installs those hooks, points the
 * editor's share folder at a third temporary folder, shows and activates the window, and clears
 * the clipboard, so every test starts from the same state. Helpers find editor children by object
 * name, drive them with real key events, and poll with waitFor until pending work shows.
 */
#pragma once

// What the main window tests share: the window on temporary folders, with
// alerts, export dialogs and save prompts answered by the test.

#include "support/ChildWidget.h"
#include "app/ActionBar.h"
#include "app/CodeEditorView.h"
#include "app/CommandBus.h"
#include "app/ContentView.h"
#include "app/EncodedTextBlock.h"
#include "app/DesktopFiles.h"
#include "app/ExportBar.h"
#include "app/LibrarySidebar.h"
#include "app/CodeListModel.h"
#include "app/MainWindow.h"
#include "kit/UndoNotice.h"
#include "app/UpdateChecker.h"
#include "app/VelmoraApp.h"
#include "library/CodeStore.h"
#include "library/SampleLibrary.h"
#include "library/FailingWrites.h"
#include "library/LibraryTestSupport.h"
#include "library/ItemFiles.h"
#include "library/StyleStore.h"
#include "widgets/CodePreview.h"
#include "widgets/ScanStatusLine.h"
#include "widgets/StyleEditor.h"
#include "support/ScanDecode.h"
#include "symbol/MatrixGenerator.h"

#include <QAccessible>
#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QUrl>
#include <QSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QWheelEvent>
#include <QScrollBar>
#include <QScrollArea>
#include <QScreen>
#include <QSplitter>
#include <QMenu>
#include <QMenuBar>
#include <QContextMenuEvent>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace velmora;

// A named namespace: the fixture must be one class in every file of the suite.
namespace velmora::windowtest {

using test::child;

// Checks `condition` before each 10 ms qWait, which keeps processing events, so a condition that
// is already true returns at once; it gives up only when a check fails after more than timeoutMs
// have passed.
inline bool waitFor(const std::function<bool()> &condition, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

// True when `box` shows its text as typed: QMessageBox reads automatic text as
// rich text when it looks like markup.
inline bool showsPlainText(const QMessageBox &box)
{
    return box.textFormat() == Qt::PlainText
           || (box.textFormat() == Qt::AutoText && !Qt::mightBeRichText(box.text()));
}

// One export dialog request held for a test: the offer shown, and the callback that answers it
// with a chosen path.
struct Offer {
    ExportOffer offer;
    std::function<void(const QString &)> chosen;
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(codesDir.isValid() && stylesDir.isValid() && shareDir.isValid());
        // Alerts are appended to `alerts`, so tests assert on the messages instead of facing a
        // dialog.
        content().setAlertPresenter([this](const QString &message) { alerts << message; });
        content().setSaveDialogPresenter(
            [this](const ExportOffer &offer, std::function<void(const QString &)> chosen) {
                // Requests are only queued; nothing is chosen until a test calls the stored
                // callback.
                offers.push_back({offer, std::move(chosen)});
            });
        content().setSavePromptPresenter([this](const SavePrompt &prompt) {
            // The answer is read when the prompt is asked, so a test sets promptAnswer before the
            // action that prompts; it discards by default.
            prompts << prompt.title;
            return promptAnswer;
        });
        editor().setShareFolder(shareDir.path());
        window.show();
        window.activateWindow();
        // press sends keys to the focus widget, which needs the window to be active; the fixture
        // fails here if the window never becomes active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QGuiApplication::clipboard()->clear();
    }

    ContentView &content() { return *window.content(); }
    CodeEditorView &editor() { return *content().editor(); }
    LibrarySidebar &sidebar() { return *content().sidebar(); }

    void chooseKind(PayloadKind kind)
    {
        // The picker's index is cast from the enum, so its items must follow PayloadKind's
        // declaration order.
        child<QComboBox>(editor(), QStringLiteral("kindPicker"))->setCurrentIndex(static_cast<int>(kind));
    }
    QLineEdit *field(const char *name) { return child<QLineEdit>(editor(), QString::fromLatin1(name)); }
    void type(const char *fieldName, const QString &text)
    {
        QLineEdit *line = field(fieldName);
        line->setFocus();
        // Real key clicks insert at the cursor, appending to any text already there, and fire the
        // field's editing signals as typing would.
        QTest::keyClicks(line, text);
    }
    /// A menu shortcut pressed while the focus is wherever it is.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        // With nothing focused, the keys go to the window itself.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        QTest::keyClick(target, key, modifiers);
    }
    QStringList clipboardFormats() const
    {
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        return data ? data->formats() : QStringList{};
    }
    QPushButton *exportBarButton(const char *name)
    {
        return child<QPushButton>(*editor().exportBar(), QString::fromLatin1(name));
    }

    // Members are built in declaration order: the folders exist before the stores take their
    // paths, and the stores and bus exist before the window takes their addresses; destruction
    // runs in reverse.
    QTemporaryDir codesDir, stylesDir, shareDir;
    CodeStore store{codesDir.path()};
    StyleStore styleStore{stylesDir.path()};
    CommandBus bus;
    MainWindow window{&store, &styleStore, &bus, nullptr};
    QStringList alerts;
    std::vector<Offer> offers;
    QStringList prompts; // titles of the save prompts asked
    DraftChoice promptAnswer = DraftChoice::discard;
};

} // namespace velmora::windowtest

using namespace velmora::windowtest;
