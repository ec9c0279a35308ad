// Drives the real main window under the offscreen platform: typing, kinds,
// saving, deleting, export and copy through the menu shortcuts, the matrix
// regeneration rule, the save bar and store failures.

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
#include "content/SampleLibrary.h"
#include "library/FailingWrites.h"
#include "library/LibraryTestSupport.h"
#include "library/ItemFiles.h"
#include "library/StyleStore.h"
#include "render/CodePreview.h"
#include "render/ScanStatusLine.h"
#include "render/StyleEditor.h"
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

namespace {

using test::child;

bool waitFor(const std::function<bool()> &condition, int timeoutMs = 5000)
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

struct Offer {
    ExportOffer offer;
    std::function<void(const QString &)> chosen;
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(codesDir.isValid() && stylesDir.isValid() && shareDir.isValid());
        content().setAlertPresenter([this](const QString &message) { alerts << message; });
        content().setSaveDialogPresenter(
            [this](const ExportOffer &offer, std::function<void(const QString &)> chosen) {
                offers.push_back({offer, std::move(chosen)});
            });
        content().setSavePromptPresenter([this](const SavePrompt &prompt) {
            prompts << prompt.title;
            return promptAnswer;
        });
        editor().setShareFolder(shareDir.path());
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QGuiApplication::clipboard()->clear();
    }

    ContentView &content() { return *window.content(); }
    CodeEditorView &editor() { return *content().editor(); }
    LibrarySidebar &sidebar() { return *content().sidebar(); }

    void chooseKind(PayloadKind kind)
    {
        child<QComboBox>(editor(), QStringLiteral("kindPicker"))->setCurrentIndex(static_cast<int>(kind));
    }
    QLineEdit *field(const char *name) { return child<QLineEdit>(editor(), QString::fromLatin1(name)); }
    void type(const char *fieldName, const QString &text)
    {
        QLineEdit *line = field(fieldName);
        line->setFocus();
        QTest::keyClicks(line, text);
    }
    /// A menu shortcut pressed while the focus is wherever it is.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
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

} // namespace

TEST_F(MainWindowTest, TypingANetworkNameShowsItsEncodedTextAndAPreview)
{
    EncodedTextBlock *encoded = editor().encodedBlock();
    EXPECT_FALSE(encoded->isVisible()) << "nothing encoded yet";
    EXPECT_EQ(editor().preview()->stateText(), QStringLiteral("Your code appears here"));

    chooseKind(PayloadKind::wifi);
    type("wifi.ssid", QStringLiteral("Cafe;Bar"));

    const QString expected = QStringLiteral("WIFI:T:WPA;S:Cafe\\;Bar;;");
    EXPECT_EQ(content().draft().payload.wifi.ssid, QStringLiteral("Cafe;Bar"));
    EXPECT_TRUE(encoded->isVisible());
    EXPECT_EQ(encoded->text(), expected);
    EXPECT_EQ(child<QLineEdit>(editor(), QStringLiteral("nameField"))->placeholderText(),
              QStringLiteral("Cafe;Bar"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Cafe;Bar"));
    ASSERT_TRUE(waitFor([&] { return editor().preview()->image().has_value(); }));
    EXPECT_EQ(test::decodeWithZXing(*editor().preview()->image()), expected.toUtf8());

    // Switching kinds keeps what was typed under each.
    chooseKind(PayloadKind::link);
    type("link.url", QStringLiteral("menu.example"));
    EXPECT_EQ(encoded->text(), QStringLiteral("https://menu.example"));
    chooseKind(PayloadKind::wifi);
    EXPECT_EQ(field("wifi.ssid")->text(), QStringLiteral("Cafe;Bar"));
    EXPECT_EQ(encoded->text(), expected);
    chooseKind(PayloadKind::link);
    EXPECT_EQ(field("link.url")->text(), QStringLiteral("menu.example"));
    EXPECT_EQ(content().draft().payload.wifi.ssid, QStringLiteral("Cafe;Bar"));

    // A phone number of spaces encodes nothing: no matrix and no problem.
    chooseKind(PayloadKind::phone);
    type("phone.number", QStringLiteral("   "));
    EXPECT_FALSE(content().matrix());
    EXPECT_FALSE(content().problem());
    EXPECT_FALSE(encoded->isVisible());

    // The window shows a name as typed, even one holding Qt's modified mark.
    type("nameField", QStringLiteral("Sale [*]"));
    ASSERT_TRUE(window.windowHandle());
    EXPECT_EQ(window.windowHandle()->title(), QStringLiteral("Sale [*]"));
}

TEST_F(MainWindowTest, NameContentAndStyleFieldsShareOneEdge)
{
    chooseKind(PayloadKind::wifi);
    const char *const fields[] = {"nameField", "kindPicker", "wifi.ssid", "wifi.security",
                                  "moduleShapePicker", "correctionPicker"};
    const auto left = [&](const char *name) {
        QWidget *widget = child<QWidget>(editor(), QString::fromLatin1(name));
        return widget ? widget->mapTo(&window, QPoint(0, 0)).x() : -1;
    };
    for (const char *name : fields) {
        SCOPED_TRACE(name);
        EXPECT_EQ(left(name), left("nameField"));
    }
}

TEST_F(MainWindowTest, SaveStoresOnceAndSelectsTheRow)
{
    QSignalSpy changed(&store, &CodeStore::codesChanged);
    press(Qt::Key_S);
    EXPECT_TRUE(store.codes().isEmpty()) << "nothing to save without content";

    type("link.url", QStringLiteral("menu.example"));
    ActionBar *bar = editor().actionBar();
    EXPECT_TRUE(bar->isShown());
    EXPECT_EQ(child<QLabel>(*bar, QStringLiteral("actionBar.status"))->text(), QStringLiteral("Not saved yet"));
    EXPECT_FALSE(child<QPushButton>(*bar, QStringLiteral("actionBar.discard"))->isEnabled());
    EXPECT_EQ(child<QPushButton>(*bar, QStringLiteral("actionBar.save"))->text(), QStringLiteral("Save"));

    press(Qt::Key_S); // focus is still in the address field
    ASSERT_EQ(store.codes().size(), 1);
    EXPECT_EQ(store.codes().first().id, content().draft().id);
    EXPECT_EQ(store.codes().first().payload.link.url, QStringLiteral("menu.example"));
    EXPECT_EQ(content().selection(), content().draft().id);
    EXPECT_EQ(sidebar().selection(), content().draft().id);
    EXPECT_FALSE(bar->isShown());
    EXPECT_EQ(child<QLabel>(*bar, QStringLiteral("actionBar.status"))->text(), QStringLiteral("Saved"));
    const int changesAfterSave = changed.count();

    press(Qt::Key_S);
    EXPECT_EQ(changed.count(), changesAfterSave) << "an unchanged draft is not saved again";
    EXPECT_EQ(QDir(codesDir.path()).entryList(QDir::Files).size(), 1);

    // Editing the stored code offers Update and Discard; Discard restores it.
    type("nameField", QStringLiteral("Menu"));
    EXPECT_TRUE(bar->isShown());
    EXPECT_EQ(child<QLabel>(*bar, QStringLiteral("actionBar.status"))->text(), QStringLiteral("Unsaved changes"));
    EXPECT_EQ(child<QPushButton>(*bar, QStringLiteral("actionBar.save"))->text(), QStringLiteral("Update"));
    QPushButton *discard = child<QPushButton>(*bar, QStringLiteral("actionBar.discard"));
    ASSERT_TRUE(discard->isEnabled());
    QTest::mouseClick(discard, Qt::LeftButton);
    EXPECT_EQ(content().draft().name, QString());
    EXPECT_EQ(field("nameField")->text(), QString());
    EXPECT_FALSE(bar->isShown());
    EXPECT_EQ(content().selection(), content().draft().id) << "editing never clears the selection";

    // Update through the bar's button.
    type("nameField", QStringLiteral("Menu"));
    QTest::mouseClick(child<QPushButton>(*bar, QStringLiteral("actionBar.save")), Qt::LeftButton);
    ASSERT_EQ(store.codes().size(), 1);
    EXPECT_EQ(store.codes().first().name, QStringLiteral("Menu"));
}

TEST_F(MainWindowTest, OpeningAndDeletingFollowTheSelection)
{
    type("link.url", QStringLiteral("first.example"));
    press(Qt::Key_S);
    const SavedCode first = store.codes().first();
    press(Qt::Key_N);
    EXPECT_NE(content().draft().id, first.id);
    EXPECT_FALSE(content().selection());
    EXPECT_EQ(field("link.url")->text(), QString());
    type("link.url", QStringLiteral("second.example"));
    press(Qt::Key_S);
    const SavedCode second = storedVersion(store.codes(), content().draft().id).value();

    // Picking a row replaces the draft once its unsaved edits are discarded.
    type("nameField", QStringLiteral("unsaved"));
    auto *list = child<QListView>(sidebar(), QStringLiteral("sidebar.list"));
    const std::optional<int> firstRow = sidebar().model()->rowOf(first.id);
    ASSERT_TRUE(firstRow);
    list->setCurrentIndex(sidebar().model()->index(*firstRow));
    EXPECT_EQ(prompts, QStringList{QStringLiteral("unsaved")});
    EXPECT_EQ(content().draft().id, first.id);
    EXPECT_EQ(field("link.url")->text(), QStringLiteral("first.example"));
    EXPECT_EQ(field("nameField")->text(), QString());

    // Deleting another code leaves the draft alone.
    sidebar().requestDelete(second.id);
    EXPECT_EQ(content().draft().id, first.id);
    EXPECT_EQ(content().selection(), first.id);

    // Deleting the edited code starts a new one.
    sidebar().requestDelete(first.id);
    EXPECT_TRUE(store.codes().isEmpty());
    EXPECT_NE(content().draft().id, first.id);
    EXPECT_EQ(content().draft().payload, QRPayload{});
    EXPECT_FALSE(content().selection());
    EXPECT_FALSE(sidebar().selection());
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(MainWindowTest, TheDeleteKeyRemovesTheSelectedRowAndItsFile)
{
    // Three stored codes; the Delete key on the list, first, middle and last
    // row in turn: the row's file goes, the files match the list, and a
    // deleted draft becomes a new code.
    for (const char *url : {"a.example", "b.example", "c.example"}) {
        press(Qt::Key_N);
        type("link.url", QString::fromLatin1(url));
        press(Qt::Key_S);
    }
    ASSERT_EQ(store.codes().size(), 3);
    auto *list = child<QListView>(sidebar(), QStringLiteral("sidebar.list"));
    const auto filesOnDisk = [&] {
        QStringList names = QDir(codesDir.path()).entryList(QDir::Files, QDir::Name);
        return names;
    };
    const auto filesOfList = [&] {
        QStringList names;
        for (const SavedCode &code : store.codes())
            names << itemFileName(code.id, SavedCode::fileExtension);
        names.sort();
        return names;
    };
    struct Row {
        const char *name;
        int row;
    };
    // A duplicate first, so that the first row is the freshest copy.
    sidebar().duplicateCode(store.codes().first().id);
    ASSERT_EQ(store.codes().size(), 4);
    const Row rows[] = {{"first row", 0}, {"middle row", 1}, {"last row", 1}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const int count = sidebar().model()->rowCount();
        const int index = std::min(row.row, count - 1);
        const QUuid id = sidebar().model()->codeAt(index).id;
        list->setFocus();
        list->setCurrentIndex(sidebar().model()->index(index));
        ASSERT_EQ(content().draft().id, id);
        QTest::keyClick(list, Qt::Key_Delete);
        EXPECT_FALSE(storedVersion(store.codes(), id));
        EXPECT_FALSE(QFileInfo::exists(QDir(codesDir.path()).filePath(itemFileName(id, SavedCode::fileExtension))));
        EXPECT_EQ(filesOnDisk(), filesOfList());
        EXPECT_NE(content().draft().id, id) << "the deleted draft becomes a new code";
        EXPECT_EQ(content().draft().payload, QRPayload{});
    }
    EXPECT_EQ(store.codes().size(), 1);
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(MainWindowTest, TooMuchContentShowsTheCapacityMessageAndBlocksSaveExportAndCopy)
{
    chooseKind(PayloadKind::text);
    auto *body = child<QPlainTextEdit>(editor(), QStringLiteral("text.body"));
    body->insertPlainText(QStringLiteral("short"));
    press(Qt::Key_S);
    ASSERT_EQ(store.codes().size(), 1);

    body->insertPlainText(QString(3000, QLatin1Char('x')));
    EXPECT_FALSE(content().matrix());
    EXPECT_EQ(content().problem(), capacityProblemMessage());
    ASSERT_TRUE(waitFor([&] { return editor().preview()->stateText() == capacityProblemMessage(); }));
    EXPECT_EQ(editor().preview()->stateSymbolName(), QStringLiteral("exclamationmark.triangle"));

    ActionBar *bar = editor().actionBar();
    EXPECT_TRUE(bar->isShown()) << "a stored code with changes can still be discarded";
    EXPECT_FALSE(child<QPushButton>(*bar, QStringLiteral("actionBar.save"))->isEnabled());
    EXPECT_TRUE(child<QPushButton>(*bar, QStringLiteral("actionBar.discard"))->isEnabled());
    for (const char *name : {"exportButton", "copyButton"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(exportBarButton(name)->isEnabled());
    }

    const qint64 commandsBefore = bus.saveToLibrary();
    press(Qt::Key_S);
    press(Qt::Key_E);
    press(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(bus.saveToLibrary(), commandsBefore + 1) << "the command is raised, and ignored";
    EXPECT_EQ(store.codes().first().payload.text.body, QStringLiteral("short"));
    EXPECT_TRUE(offers.empty());
    EXPECT_TRUE(clipboardFormats().isEmpty());
    ASSERT_TRUE(waitFor([&] { return !editor().shareFile(); }));
}

TEST_F(MainWindowTest, CopyPutsOneItemWithPdfAndPng)
{
    type("link.url", QStringLiteral("menu.example"));
    content().setExportSize({512});
    content().setFormat(ExportFormat::svg); // the format does not matter

    press(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(clipboardFormats(), (QStringList{QStringLiteral("application/pdf"), QStringLiteral("image/png")}));
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    const QImage png = QImage::fromData(data->data(QStringLiteral("image/png")), "PNG");
    EXPECT_EQ(png.size(), QSize(512, 512));
    EXPECT_EQ(test::decodeWithZXing(png), QByteArray("https://menu.example"));

    // The export bar's Copy does the same.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(exportBarButton("copyButton"), Qt::LeftButton);
    EXPECT_EQ(clipboardFormats(), (QStringList{QStringLiteral("application/pdf"), QStringLiteral("image/png")}));
}

TEST_F(MainWindowTest, ExportOffersASafeNameAndWritesTheChosenFile)
{
    chooseKind(PayloadKind::wifi);
    type("wifi.ssid", QStringLiteral("Home"));

    struct Row {
        const char *name;
        QString typedName;
        QString offered;
    };
    const Row rows[] = {
        {"blank name: the summary", QStringLiteral("   "), QStringLiteral("Home")},
        {"trimmed name", QStringLiteral("  Guest Wi-Fi  "), QStringLiteral("Guest Wi-Fi")},
        {"a slash would make a path", QStringLiteral("Floor 1/2"), QStringLiteral("Floor 1-2")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QLineEdit *name = field("nameField");
        name->selectAll();
        QTest::keyClick(name, Qt::Key_Backspace);
        type("nameField", row.typedName);
        offers.clear();
        press(Qt::Key_E); // Ctrl+E also moves to the line's end in a text field
        ASSERT_EQ(offers.size(), 1u);
        EXPECT_EQ(offers[0].offer.fileName, row.offered);
    }

    const ExportOffer &offer = offers[0].offer;
    EXPECT_EQ(offer.format, ExportFormat::png);
    EXPECT_EQ(offer.document.contentType, QStringLiteral("image/png"));
    const QImage image = QImage::fromData(offer.document.data, "PNG");
    EXPECT_EQ(image.size(), QSize(1024, 1024));
    EXPECT_EQ(test::decodeWithZXing(image), QByteArray("WIFI:T:WPA;S:Home;;"));

    // The chosen file gets exactly the offered bytes.
    const QString path = shareDir.filePath(QStringLiteral("exported.png"));
    offers[0].chosen(path);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), offer.document.data);
    EXPECT_TRUE(alerts.isEmpty());

    // A write that fails is alerted, naming the file and the system's reason.
    offers[0].chosen(shareDir.filePath(QStringLiteral("missing/exported.png")));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].startsWith(QStringLiteral("Couldn't export “exported.png”: ")))
        << alerts[0].toStdString();
    EXPECT_GT(alerts[0].size(), QStringLiteral("Couldn't export “exported.png”: ").size());

    // The export bar's button offers the chosen format at the chosen size.
    offers.clear();
    QTest::mouseClick(child<QToolButton>(*editor().exportBar(), "format.pdf"), Qt::LeftButton);
    auto *sizes = child<QComboBox>(*editor().exportBar(), "sizePicker");
    sizes->setCurrentIndex(sizes->findData(2048.0));
    emit sizes->activated(sizes->currentIndex());
    QTest::mouseClick(exportBarButton("exportButton"), Qt::LeftButton);
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0].offer.format, ExportFormat::pdf);
    EXPECT_EQ(offers[0].offer.document.contentType, QStringLiteral("application/pdf"));
    EXPECT_EQ(offers[0].offer.fileName, QStringLiteral("Floor 1-2"));
    EXPECT_EQ(content().format(), ExportFormat::pdf);
    EXPECT_EQ(content().exportSize(), 2048);
    const QRegularExpression page(QStringLiteral("/MediaBox \\[\\s*0 0 2048 2048\\s*\\]"));
    EXPECT_TRUE(page.match(QString::fromLatin1(offers[0].offer.document.data)).hasMatch());
}

// Export and Copy take one way whether the menu or the export bar asks: the
// same bytes of the chosen format and size are offered, the same item copied.
TEST_F(MainWindowTest, MenuAndButtonsExportAndCopyTheSameBytes)
{
    type("nameField", QStringLiteral("Menu"));
    type("link.url", QStringLiteral("menu.example"));
    struct Row {
        const char *name;
        ExportFormat format;
        ExportSize size;
        QByteArray signature; // empty: nothing may be offered
        int pngSide = 0;
    };
    const QByteArray png("\x89PNG\r\n\x1a\n", 8);
    const Row rows[] = {
        {"png", ExportFormat::png, {256}, png, 256},
        {"svg", ExportFormat::svg, {256}, QByteArray("<?xml")},
        {"pdf", ExportFormat::pdf, {256}, QByteArray("%PDF-")},
        {"printed png", ExportFormat::png, {30, SizeUnit::millimetres, 600}, png, 709},
        {"pdf page of no size", ExportFormat::pdf, {0}, QByteArray()},
        {"png beyond the renderer", ExportFormat::png, {40000}, QByteArray()},
    };
    const auto clipboardItem = [] {
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        return data ? std::pair(data->data(QStringLiteral("application/pdf")), data->data(QStringLiteral("image/png")))
                    : std::pair(QByteArray(), QByteArray());
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        content().setFormat(row.format);
        content().setExportSize(row.size);
        offers.clear();
        press(Qt::Key_E);
        ASSERT_TRUE(waitFor([&] { return !editor().exportBar()->isExporting(); }, 30000));
        QTest::mouseClick(exportBarButton("exportButton"), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return !editor().exportBar()->isExporting(); }, 30000));

        QGuiApplication::clipboard()->clear();
        press(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        const auto menuCopy = clipboardItem();
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(exportBarButton("copyButton"), Qt::LeftButton);
        EXPECT_EQ(clipboardItem(), menuCopy);

        if (row.signature.isEmpty()) {
            EXPECT_TRUE(offers.empty());
            continue;
        }
        ASSERT_EQ(offers.size(), 2u);
        const QByteArray &bytes = offers[0].offer.document.data;
        EXPECT_TRUE(bytes.startsWith(row.signature));
        EXPECT_EQ(offers[1].offer, offers[0].offer);
        EXPECT_FALSE(menuCopy.second.isEmpty());
        if (row.pngSide > 0) {
            EXPECT_EQ(QImage::fromData(bytes, "PNG").size(), QSize(row.pngSide, row.pngSide));
        }
    }
}

// A large PNG takes a while: it is made on a worker thread, the window stays
// responsive and shows that it is busy, and the bytes are offered when they
// are there; a small one still comes back at once.
TEST_F(MainWindowTest, LargePngsAreMadeOffTheUiThreadWithProgress)
{
    type("link.url", QStringLiteral("menu.example"));
    auto *styleEditor = child<StyleEditor>(editor(), QStringLiteral("styleEditor"));
    QRStyle styled = content().draft().style;
    styled.moduleShape = ModuleShape::rounded;
    styled.gradientEnabled = true;
    emit styleEditor->styleChanged(styled);
    ExportBar &bar = *editor().exportBar();
    bar.setProgressDelay(std::chrono::milliseconds(0));
    QPushButton *exportButton = exportBarButton("exportButton");
    auto *progress = child<QProgressBar>(bar, "exportProgress");
    ASSERT_TRUE(progress);
    EXPECT_FALSE(progress->accessibleName().isEmpty());

    content().setExportSize({4096});
    QTest::mouseClick(exportButton, Qt::LeftButton);
    EXPECT_TRUE(bar.isExporting()) << "the click returns before the bytes exist";
    EXPECT_TRUE(offers.empty());
    EXPECT_FALSE(exportButton->isEnabled());
    QTest::mouseClick(exportButton, Qt::LeftButton); // ignored while busy
    press(Qt::Key_E);                                // and so is the menu
    EXPECT_TRUE(progress->isVisible());
    // The style may change meanwhile; the export keeps the one it started with.
    emit styleEditor->styleChanged(QRStyle{});
    QTRY_COMPARE_WITH_TIMEOUT(offers.size(), 1u, 30000);
    EXPECT_FALSE(progress->isVisible());
    EXPECT_FALSE(bar.isExporting());
    EXPECT_TRUE(exportButton->isEnabled());
    EXPECT_EQ(offers[0].offer.document.data, exportData(ExportFormat::png, *content().matrix(), styled, 4096));

    content().setExportSize({1024});
    QTest::mouseClick(exportButton, Qt::LeftButton);
    EXPECT_FALSE(bar.isExporting());
    EXPECT_EQ(offers.size(), 2u);
}

TEST_F(MainWindowTest, OnlyTextAndCorrectionRegenerateTheMatrix)
{
    type("link.url", QStringLiteral("menu.example"));
    const int afterTyping = content().generationCount();
    const std::optional<QRMatrix> matrix = content().matrix();
    ASSERT_TRUE(matrix);

    auto *shapes = child<QComboBox>(editor(), QStringLiteral("moduleShapePicker"));
    shapes->setCurrentIndex(2);
    type("nameField", QStringLiteral("Menu"));
    EXPECT_NE(content().draft().style.moduleShape, ModuleShape::square);
    EXPECT_EQ(content().generationCount(), afterTyping);

    // A colour edit arrives the way every style control reports one.
    auto *styleEditor = child<StyleEditor>(editor(), QStringLiteral("styleEditor"));
    QRStyle recoloured = content().draft().style;
    recoloured.foreground = RGBAColor{0.6, 0.1, 0.2, 1.0};
    emit styleEditor->styleChanged(recoloured);
    EXPECT_EQ(content().draft().style.foreground, recoloured.foreground);
    EXPECT_EQ(content().generationCount(), afterTyping);

    // A new share file follows a new size; the matrix does not.
    EXPECT_EQ(editor().shareFile(), shareDir.filePath(QStringLiteral("Menu.png")));
    content().setExportSize({256});
    const std::optional<QString> shared = editor().prepareShareFile();
    ASSERT_TRUE(shared);
    EXPECT_EQ(QImage(*shared).size(), QSize(256, 256));
    EXPECT_EQ(content().generationCount(), afterTyping);

    auto *correction = child<QComboBox>(editor(), QStringLiteral("correctionPicker"));
    correction->setCurrentIndex(static_cast<int>(Correction::high));
    EXPECT_EQ(content().generationCount(), afterTyping + 1);
    EXPECT_NE(content().matrix(), matrix);
}

TEST_F(MainWindowTest, TheShareFileIsMadeWhenItLeavesAndHoldsTheCurrentCode)
{
    const QDir folder(shareDir.path());
    const int checksBefore = editor().scanStatus()->checksStarted();
    type("nameField", QStringLiteral("Menu"));
    type("link.url", QStringLiteral("menu.example"));
    // The scan check starts only once typing has paused: by then nothing
    // has been drawn for sharing.
    ASSERT_TRUE(waitFor([&] { return editor().scanStatus()->checksStarted() > checksBefore; }));
    EXPECT_TRUE(folder.entryList(QDir::Files).isEmpty());

    // What leaves is exactly what Export makes of the code at that moment.
    const auto currentExport = [&] {
        return exportData(content().format(), *content().matrix(), content().draft().style,
                          content().chosenSize());
    };
    const auto share = [&]() -> std::optional<QString> {
        QTest::mouseClick(exportBarButton("shareButton"), Qt::LeftButton);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return std::nullopt;
        menu->close();
        return editor().exportBar()->shareFile();
    };
    const auto drag = [&]() -> std::optional<QString> {
        std::unique_ptr<QMimeData> data(editor().preview()->createDragMimeData());
        if (!data || data->urls().size() != 1)
            return std::nullopt;
        return data->urls().first().toLocalFile();
    };
    struct Row {
        const char *name;
        std::function<void()> edit;
        std::function<std::optional<QString>()> leave;
        const char *fileName;
    };
    const Row rows[] = {
        {"shared", [] {}, share, "Menu.png"},
        {"edited, then shared", [&] { type("link.url", QStringLiteral("/drinks")); }, share, "Menu.png"},
        {"edited, then dragged", [&] { type("link.url", QStringLiteral("/food")); }, drag, "Menu.png"},
        {"another format", [&] { content().setFormat(ExportFormat::svg); }, share, "Menu.svg"},
        {"another size", [&] { content().setExportSize({256}); }, drag, "Menu.svg"},
        {"renamed", [&] { type("nameField", QStringLiteral(" card")); }, share, "Menu card.svg"},
        {"a printed size", [&] { content().setExportSize({30, SizeUnit::millimetres, 600}); }, drag, "Menu card.svg"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        row.edit();
        const std::optional<QString> path = row.leave();
        ASSERT_TRUE(path);
        EXPECT_EQ(*path, folder.filePath(QString::fromLatin1(row.fileName)));
        QFile file(*path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), currentExport());
    }
    EXPECT_TRUE(alerts.isEmpty());

    // A file that cannot be written is reported, and nothing is offered.
    type("link.url", QStringLiteral("/late"));
    {
        const velmora::testing::FailingWrites failing(shareDir.path());
        QTest::mouseClick(exportBarButton("shareButton"), Qt::LeftButton);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_FALSE(drag());
    }
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0], QStringLiteral("Couldn't make “Menu card.svg” to share."));
}

TEST_F(MainWindowTest, EachNewStoreErrorIsAlertedOnce)
{
    // Two codes of one name whose files the system refuses to remove fail
    // with the same message: the store's text does not change the second time.
    for (int i = 0; i < 2; ++i) {
        press(Qt::Key_N);
        type("nameField", QStringLiteral("Kept"));
        type("link.url", QStringLiteral("kept.example"));
        press(Qt::Key_S);
    }
    ASSERT_EQ(store.codes().size(), 2);
    const QList<SavedCode> codes = store.codes();
    for (const SavedCode &code : codes) {
        const QString file = QDir(codesDir.path()).filePath(itemFileName(code.id, SavedCode::fileExtension));
        ASSERT_TRUE(QFile::remove(file));
        ASSERT_TRUE(QDir().mkpath(file + QStringLiteral("/inner")));
    }
    sidebar().requestDelete(codes[0].id);
    sidebar().requestDelete(codes[1].id);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].startsWith(QStringLiteral("Couldn't delete “Kept”: "))) << alerts[0].toStdString();
    EXPECT_EQ(content().alert(), alerts[0]);
}

namespace {

// True when `box` shows its text as typed: QMessageBox reads automatic text as
// rich text when it looks like markup.
bool showsPlainText(const QMessageBox &box)
{
    return box.textFormat() == Qt::PlainText
           || (box.textFormat() == Qt::AutoText && !Qt::mightBeRichText(box.text()));
}

} // namespace

TEST(ContentViewAlert, QuotesTypedNamesAsText)
{
    QTemporaryDir codes, styles, exports;
    CodeStore store(codes.path());
    StyleStore styleStore(styles.path());
    CommandBus bus;
    MainWindow window(&store, &styleStore, &bus, nullptr);
    std::function<void(const QString &)> choose;
    window.content()->setSaveDialogPresenter(
        [&](const ExportOffer &, std::function<void(const QString &)> chosen) { choose = chosen; });
    window.show();
    auto *url = child<QLineEdit>(window, QStringLiteral("link.url"));
    QTest::keyClicks(url, QStringLiteral("menu.example"));
    bus.raiseExportCode();
    ASSERT_TRUE(choose);

    choose(QDir(exports.path()).filePath(QStringLiteral("missing/<i>Menu.png")));
    auto *box = window.findChild<QMessageBox *>(QStringLiteral("alert"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Velmora"));
    EXPECT_TRUE(box->text().startsWith(QStringLiteral("Couldn't export “<i>Menu.png”: ")))
        << box->text().toStdString();
    EXPECT_TRUE(showsPlainText(*box));
    box->reject();
    EXPECT_TRUE(waitFor([&] { return !window.content()->alert(); }));
}

TEST_F(MainWindowTest, MenusRaiseTheirCommands)
{
    struct Row {
        const char *action;
        QString text;
        QKeySequence shortcut;
        std::int64_t (CommandBus::*counter)() const;
    };
    const Row rows[] = {
        {"action.newCode", QStringLiteral("&New Code"), QKeySequence(QStringLiteral("Ctrl+N")), &CommandBus::newCode},
        {"action.saveToLibrary", QStringLiteral("&Save to Library"), QKeySequence(QStringLiteral("Ctrl+S")), &CommandBus::saveToLibrary},
        {"action.exportCode", QStringLiteral("&Export\u2026"), QKeySequence(QStringLiteral("Ctrl+E")), &CommandBus::exportCode},
        {"action.copyImage", QStringLiteral("&Copy Code"), QKeySequence(QStringLiteral("Ctrl+Shift+C")), &CommandBus::copyImage},
        {"action.addSamples", QStringLiteral("&Add Sample Codes"), QKeySequence(), &CommandBus::addSamples},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.action);
        QAction *action = window.action(QString::fromLatin1(row.action));
        ASSERT_TRUE(action);
        EXPECT_EQ(action->text(), row.text);
        EXPECT_EQ(action->shortcut(), row.shortcut);
        const std::int64_t before = (bus.*row.counter)();
        action->trigger();
        EXPECT_EQ((bus.*row.counter)(), before + 1);
    }
    EXPECT_EQ(store.codes().size(), 9) << "Add Sample Codes adds the samples";
    ASSERT_TRUE(window.action(QStringLiteral("action.quit")));
    EXPECT_EQ(window.action(QStringLiteral("action.quit"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));

    // Each press of New Code is handled on its own.
    const QUuid before = content().draft().id;
    press(Qt::Key_N);
    const QUuid once = content().draft().id;
    press(Qt::Key_N);
    EXPECT_NE(once, before);
    EXPECT_NE(content().draft().id, once);
}

TEST(EncodedTextBlock, CopiedLastsFromTheLastCopy)
{
    EncodedTextBlock block;
    block.show();
    block.setText(QStringLiteral("tel:+15550100"));
    auto *button = child<QToolButton>(block, QStringLiteral("encoded.copy"));
    auto *timer = child<QTimer>(block, QStringLiteral("encoded.resetTimer"));
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->interval(), 1400);
    // The rest runs on a short wait rather than sit out the real one.
    block.setCopiedDuration(std::chrono::milliseconds(300));
    EXPECT_EQ(button->text(), QStringLiteral("Copy"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("tel:+15550100"));
    EXPECT_EQ(button->text(), QStringLiteral("Copied"));
    EXPECT_TRUE(block.isShowingCopied());

    ASSERT_TRUE(waitFor([&] { return timer->remainingTime() < 150; }));
    const int remainingBefore = timer->remainingTime();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_GT(timer->remainingTime(), remainingBefore) << "a second copy restarts the wait";
    EXPECT_EQ(button->text(), QStringLiteral("Copied"));
    EXPECT_TRUE(waitFor([&] { return button->text() == QStringLiteral("Copy"); }, 10000));
}

namespace {

// Serves one appcast naming release `version` to every request on loopback.
class FeedServer {
public:
    explicit FeedServer(const QByteArray &version)
    {
        const QByteArray feed = "<?xml version=\"1.0\"?><rss version=\"2.0\" "
                                "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
                                "<channel><item><title>Velmora</title><enclosure url=\"https://example.org/v.tar.gz\" "
                                "sparkle:version=\""
                                + version + "\"/></item></channel></rss>";
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, feed] {
            QTcpSocket *socket = server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, feed] {
                socket->readAll();
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(feed.size())
                              + "\r\nConnection: close\r\n\r\n" + feed);
                socket->disconnectFromHost();
            });
        });
        qputenv("VELMORA_UPDATE_FEED", QStringLiteral("http://127.0.0.1:%1/appcast.xml")
                                           .arg(server.serverPort())
                                           .toUtf8());
        QSettings().remove(QStringLiteral("updates/lastCheck")); // no once-a-day skip
    }
    ~FeedServer() { qunsetenv("VELMORA_UPDATE_FEED"); }

    QTcpServer server;
};

QMessageBox *updateAlert(const VelmoraApp &app)
{
    return app.window()->findChild<QMessageBox *>(QStringLiteral("updateAlert"));
}

} // namespace

TEST(VelmoraApp, StartsUpWhenTheWindowFirstShows)
{
    QTemporaryDir codes, styles;
    VelmoraApp app(QStringLiteral("1.0"), codes.path(), styles.path());
    // The default size, or less on a screen without room for it.
    const QRect available = app.window()->screen()->availableGeometry();
    EXPECT_EQ(app.window()->size(), QSize(1060, 720).boundedTo(app.window()->size()));
    EXPECT_EQ(app.window()->size().boundedTo(available.size()), app.window()->size());
    if (available.width() >= 1060 && available.height() >= 800) {
        EXPECT_EQ(app.window()->size(), QSize(1060, 720));
    }
    QSignalSpy finished(&app, &VelmoraApp::startupFinished);
    QTest::qWait(50);
    EXPECT_EQ(finished.count(), 0) << "nothing starts before the window shows";
    EXPECT_FALSE(app.store()->isLoaded()) << "the library is read once the window's first frame is on screen";

    app.window()->show();
    ASSERT_TRUE(finished.count() == 1 || finished.wait(5000));
    ASSERT_TRUE(waitFor([&] { return app.store()->isLoaded(); }));
    EXPECT_TRUE(app.window()->isFirstFrameShown());
    EXPECT_EQ(app.styleStore()->styles().size(), 6) << "the starter styles are added";
    EXPECT_TRUE(app.store()->codes().isEmpty()) << "samples come only on request";
    app.window()->hide();
    app.window()->show();
    QTest::qWait(50);
    EXPECT_EQ(finished.count(), 1) << "once per window";

    // Without a feed the launch check stays silent and the menu item answers.
    EXPECT_FALSE(updateAlert(app));
    app.window()->action(QStringLiteral("action.checkForUpdates"))->trigger();
    ASSERT_TRUE(waitFor([&] { return updateAlert(app) != nullptr; }));
    EXPECT_EQ(updateAlert(app)->windowTitle(), QStringLiteral("Velmora"));
    EXPECT_TRUE(updateAlert(app)->text().startsWith(QStringLiteral("This is Velmora 1.0.")));
}

TEST(VelmoraApp, TheLaunchCheckSpeaksOnlyOfANewerRelease)
{
    struct Row {
        const char *name;
        QByteArray served; // XML-escaped as it stands in the feed
        bool speaks;
        QString shown; // part of the message, as the user reads it
    };
    const Row rows[] = {
        {"up to date", "1.0", false, {}},
        {"newer release", "1.2", true, QStringLiteral("1.2")},
        {"markup in the feed's version stays text", "1.2 &lt;b&gt;beta&lt;/b&gt;", true,
         QStringLiteral("Velmora 1.2 <b>beta</b> is available")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FeedServer feed(row.served);
        QTemporaryDir codes, styles;
        VelmoraApp app(QStringLiteral("1.0"), codes.path(), styles.path());
        QSignalSpy checked(app.updater(), &UpdateChecker::checkFinished);
        ASSERT_TRUE(checked.wait(10000));
        QTest::qWait(20);
        ASSERT_EQ(updateAlert(app) != nullptr, row.speaks);
        if (row.speaks) {
            EXPECT_TRUE(updateAlert(app)->text().contains(row.shown))
                << updateAlert(app)->text().toStdString();
            EXPECT_TRUE(showsPlainText(*updateAlert(app)));
        }
    }
}

namespace {

QString savePromptTitle(const QString &title)
{
    return QStringLiteral("Save changes to “%1”?").arg(title);
}

} // namespace

TEST_F(MainWindowTest, RightClickActsOnTheClickedRowAndKeepsTheDraft)
{
    type("link.url", QStringLiteral("kept.example"));
    press(Qt::Key_S);
    const QUuid kept = content().draft().id;
    press(Qt::Key_N);
    type("link.url", QStringLiteral("other.example"));
    press(Qt::Key_S);
    const QUuid other = content().draft().id;
    sidebar().setSelection(kept);
    content().select(kept);
    ASSERT_EQ(content().draft().id, kept);
    type("nameField", QStringLiteral("Draft edits"));

    auto *list = child<QListView>(sidebar(), QStringLiteral("sidebar.list"));
    const QPoint onOther = list->visualRect(sidebar().model()->index(*sidebar().model()->rowOf(other))).center();
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, onOther);
    QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, onOther);
    EXPECT_EQ(content().draft().id, kept) << "the clicked row is not opened";
    EXPECT_EQ(content().draft().name, QStringLiteral("Draft edits"));
    EXPECT_EQ(sidebar().selection(), kept);

    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, onOther, list->viewport()->mapToGlobal(onOther));
    QApplication::sendEvent(list->viewport(), &menuEvent);
    auto *menu = sidebar().findChild<QMenu *>(QStringLiteral("sidebar.menu"));
    ASSERT_TRUE(menu);
    menu->findChild<QAction *>(QStringLiteral("sidebar.delete"))->trigger();
    menu->close();
    EXPECT_FALSE(storedVersion(store.codes(), other));
    EXPECT_TRUE(storedVersion(store.codes(), kept));
    EXPECT_EQ(content().draft().id, kept);
    EXPECT_EQ(content().draft().name, QStringLiteral("Draft edits"));
    EXPECT_TRUE(prompts.isEmpty());
}

TEST(DraftSafety, UnsavedWorkIsAskedAboutBeforeItIsReplaced)
{
    // Each way of leaving an edited stored code, with each answer.
    enum class Leave {
        newCode,
        openRow,
        duplicate,
        close,
    };
    struct Row {
        const char *name;
        Leave leave;
        DraftChoice answer;
        bool left;       // the draft was replaced or the window closed
        bool editStored; // the library holds the edit afterwards
    };
    const Row rows[] = {
        {"new code, cancel", Leave::newCode, DraftChoice::cancel, false, false},
        {"new code, discard", Leave::newCode, DraftChoice::discard, true, false},
        {"new code, save", Leave::newCode, DraftChoice::save, true, true},
        {"open row, cancel", Leave::openRow, DraftChoice::cancel, false, false},
        {"open row, save", Leave::openRow, DraftChoice::save, true, true},
        {"duplicate, cancel", Leave::duplicate, DraftChoice::cancel, false, false},
        {"duplicate, discard", Leave::duplicate, DraftChoice::discard, true, false},
        {"close, cancel", Leave::close, DraftChoice::cancel, false, false},
        {"close, discard", Leave::close, DraftChoice::discard, true, false},
        {"close, save", Leave::close, DraftChoice::save, true, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir codes, styles;
        CodeStore store(codes.path());
        StyleStore styleStore(styles.path());
        CommandBus bus;
        MainWindow window(&store, &styleStore, &bus, nullptr);
        QStringList prompts;
        window.content()->setSavePromptPresenter([&](const SavePrompt &prompt) {
            prompts << savePromptTitle(prompt.title);
            return row.answer;
        });
        window.show();

        SavedCode menu;
        menu.name = QStringLiteral("Menu");
        menu.payload.link.url = QStringLiteral("menu.example");
        SavedCode other = menu;
        other.id = QUuid::createUuid();
        other.name = QStringLiteral("Other");
        store.save(other);
        store.save(menu);
        window.content()->openCode(menu);
        QTest::keyClicks(child<QLineEdit>(window, QStringLiteral("nameField")), QStringLiteral(" card"));
        const SavedCode edited = window.content()->draft();
        ASSERT_EQ(edited.name, QStringLiteral("Menu card"));

        switch (row.leave) {
        case Leave::newCode: bus.raiseNewCode(); break;
        case Leave::openRow: {
            auto *list = child<QListView>(*window.content()->sidebar(), QStringLiteral("sidebar.list"));
            list->setCurrentIndex(window.content()->sidebar()->model()->index(
                *window.content()->sidebar()->model()->rowOf(other.id)));
            break;
        }
        case Leave::duplicate: window.content()->sidebar()->duplicateCode(other.id); break;
        case Leave::close: window.close(); break;
        }

        EXPECT_EQ(prompts, QStringList{savePromptTitle(QStringLiteral("Menu card"))});
        const SavedCode stored = storedVersion(store.codes(), menu.id).value();
        EXPECT_EQ(stored.name, row.editStored ? QStringLiteral("Menu card") : QStringLiteral("Menu"));
        EXPECT_EQ(readItem<SavedCode>(menu.id, codes.path())->name, stored.name);
        if (row.leave == Leave::close) {
            EXPECT_EQ(window.isVisible(), !row.left);
        } else if (row.left) {
            EXPECT_NE(window.content()->draft().id, menu.id);
        } else {
            EXPECT_EQ(window.content()->draft(), edited) << "Cancel keeps the edits";
            EXPECT_EQ(window.content()->selection(), menu.id);
            EXPECT_EQ(window.content()->sidebar()->selection(), menu.id);
        }
        if (row.leave == Leave::duplicate) {
            EXPECT_EQ(store.codes().size(), row.left ? 3 : 2) << "no copy is made on Cancel";
        }
    }
}

TEST(DraftSafety, NothingIsAskedWithoutUnsavedWork)
{
    QTemporaryDir codes, styles;
    CodeStore store(codes.path());
    StyleStore styleStore(styles.path());
    CommandBus bus;
    MainWindow window(&store, &styleStore, &bus, nullptr);
    int prompts = 0;
    window.content()->setSavePromptPresenter([&](const SavePrompt &) {
        ++prompts;
        return DraftChoice::cancel;
    });
    window.show();

    bus.raiseNewCode(); // a new code never touched
    EXPECT_EQ(prompts, 0);
    QTest::keyClicks(child<QLineEdit>(window, QStringLiteral("link.url")), QStringLiteral("a.example"));
    bus.raiseSaveToLibrary();
    bus.raiseNewCode(); // saved and unchanged
    EXPECT_EQ(prompts, 0);

    // A code opened from a file that the library does not hold is unsaved
    // work, edited or not.
    SavedCode sent;
    sent.payload.link.url = QStringLiteral("sent.example");
    window.content()->openCode(sent);
    bus.raiseNewCode();
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(window.content()->draft(), sent) << "Cancel keeps it";
}

namespace {

QByteArray redPng()
{
    QImage logo(40, 20, QImage::Format_ARGB32);
    logo.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    return png;
}

/// Drops the file at `path` on `window` as a file manager would.
void dropFile(QWidget &window, const QString &path)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
}

} // namespace

TEST(DraftSafety, EveryWayInMeetsThePromptOnEveryWayOutAndCancelKeepsAll)
{
    // Content that the library never held, however it reached the window.
    enum class In {
        typed,
        typedThenImageDropped,
        typedThenStyleDropped,
        typedThenImageHandedOver, // `velmora logo.png` while the window is open
        sampleFileOpened,
    };
    enum class Out {
        quit,
        close,
        newCode,
        rowSwitch,
        duplicate,
        openFile,
    };
    const std::pair<In, const char *> ins[] = {
        {In::typed, "typed"},
        {In::typedThenImageDropped, "typed, then an image dropped"},
        {In::typedThenStyleDropped, "typed, then a style dropped"},
        {In::typedThenImageHandedOver, "typed, then an image handed over"},
        {In::sampleFileOpened, "a sample file opened"},
    };
    const std::pair<Out, const char *> outs[] = {
        {Out::quit, "quit"},
        {Out::close, "close"},
        {Out::newCode, "new code"},
        {Out::rowSwitch, "row switch"},
        {Out::duplicate, "duplicate"},
        {Out::openFile, "open a file"},
    };

    QTemporaryDir files;
    const QString logoPath = files.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(test::writeBytes(logoPath, redPng()));
    QRStyle dots;
    dots.moduleShape = ModuleShape::dot;
    const QString stylePath = files.filePath(QStringLiteral("dots.velmorastyle"));
    ASSERT_TRUE(test::writeBytes(stylePath, *encodeItem(SavedStyle(QUuid::createUuid(), QStringLiteral("Dots"), dots,
                                                                   QDateTime::currentDateTimeUtc(),
                                                                   QDateTime::currentDateTimeUtc()))));
    const SavedCode sample = makeSamples(QDateTime::currentDateTimeUtc()).first();
    const QString samplePath = files.filePath(QStringLiteral("sample.velmoracode"));
    ASSERT_TRUE(test::writeBytes(samplePath, *encodeItem(sample)));
    SavedCode sent;
    sent.payload.link.url = QStringLiteral("sent.example");
    const QString sentPath = files.filePath(QStringLiteral("sent.velmoracode"));
    ASSERT_TRUE(test::writeBytes(sentPath, *encodeItem(sent)));

    for (const auto &[in, inName] : ins) {
        for (const auto &[out, outName] : outs) {
            SCOPED_TRACE(QStringLiteral("%1 × %2").arg(QLatin1String(inName), QLatin1String(outName)).toStdString());
            QTemporaryDir codes, styles;
            CodeStore store(codes.path());
            StyleStore styleStore(styles.path());
            CommandBus bus;
            MainWindow window(&store, &styleStore, &bus, nullptr);
            DesktopFiles desktop(window.content(), &store, &styleStore, &window);
            ContentView &content = *window.content();
            QStringList alerts, prompts;
            content.setAlertPresenter([&](const QString &message) { alerts << message; });
            desktop.setAlertPresenter([&](const QString &message) { alerts << message; });
            content.setSavePromptPresenter([&](const SavePrompt &prompt) {
                prompts << prompt.title;
                return DraftChoice::cancel;
            });
            SavedCode other;
            other.name = QStringLiteral("Other");
            other.payload.link.url = QStringLiteral("other.example");
            ASSERT_TRUE(store.save(other));
            window.show();

            if (in != In::sampleFileOpened) {
                window.action(QStringLiteral("action.newCode"))->trigger();
                QTest::keyClicks(child<QLineEdit>(window, QStringLiteral("link.url")), QStringLiteral("menu.example"));
            }
            switch (in) {
            case In::typed: break;
            case In::typedThenImageDropped: dropFile(window, logoPath); break;
            case In::typedThenStyleDropped: dropFile(window, stylePath); break;
            case In::typedThenImageHandedOver: desktop.open({logoPath}); break;
            case In::sampleFileOpened: desktop.open({samplePath}); break;
            }
            ASSERT_TRUE(alerts.isEmpty()) << alerts.join(u'\n').toStdString();
            ASSERT_TRUE(prompts.isEmpty()) << "making it asked nothing";
            const SavedCode made = content.draft();
            if (in == In::sampleFileOpened) {
                ASSERT_EQ(made, velmora::testing::asStored(sample));
            }
            if (in != In::sampleFileOpened) {
                ASSERT_EQ(made.style.logoData.has_value(),
                          in == In::typedThenImageDropped || in == In::typedThenImageHandedOver);
                ASSERT_EQ(made.style.moduleShape == ModuleShape::dot, in == In::typedThenStyleDropped);
            }
            const std::optional<QUuid> selection = content.selection();

            switch (out) {
            case Out::quit:
                window.action(QStringLiteral("action.quit"))->trigger();
                QCoreApplication::processEvents(); // the quit item closes the window from the event loop
                break;
            case Out::close: window.close(); break;
            case Out::newCode: window.action(QStringLiteral("action.newCode"))->trigger(); break;
            case Out::rowSwitch: {
                LibrarySidebar &sidebar = *content.sidebar();
                child<QListView>(sidebar, QStringLiteral("sidebar.list"))
                    ->setCurrentIndex(sidebar.model()->index(*sidebar.model()->rowOf(other.id)));
                break;
            }
            case Out::duplicate: content.sidebar()->duplicateCode(other.id); break;
            case Out::openFile: desktop.open({sentPath}); break;
            }

            EXPECT_EQ(prompts, QStringList{draftTitle(made)});
            EXPECT_TRUE(window.isVisible());
            EXPECT_EQ(content.draft(), made);
            EXPECT_EQ(content.selection(), selection);
            EXPECT_EQ(content.sidebar()->selection(), selection);
            ASSERT_EQ(store.codes().size(), 1);
            EXPECT_EQ(store.codes().first().id, other.id);
            EXPECT_EQ(QDir(codes.path()).entryList(QDir::Files).size(), 1);
            EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'\n').toStdString();
        }
    }
}

TEST_F(MainWindowTest, ThePromptOffersNoSaveThatCannotWorkAndAFailedSaveSaysWhy)
{
    chooseKind(PayloadKind::text);
    auto *body = child<QPlainTextEdit>(editor(), QStringLiteral("text.body"));
    body->insertPlainText(QString(3000, QLatin1Char('x')));
    ASSERT_FALSE(content().matrix());
    std::optional<SavePrompt> asked;
    content().setSavePromptPresenter([&](const SavePrompt &prompt) {
        asked = prompt;
        return DraftChoice::save; // as if Save were pressed anyway
    });
    EXPECT_FALSE(window.close());
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->cannotSave, capacityProblemMessage());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(alerts, QStringList{capacityProblemMessage()});

    // A write that fails the same way twice in a row is explained both times.
    body->setPlainText(QStringLiteral("short"));
    ASSERT_TRUE(content().matrix());
    alerts.clear();
    {
        velmora::testing::FailingWrites failing(codesDir.path());
        press(Qt::Key_S);
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_FALSE(window.close());
    }
    EXPECT_TRUE(asked->cannotSave.isEmpty());
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_EQ(alerts[1], alerts[0]);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(content().draft().payload.text.body, QStringLiteral("short"));
}

TEST(DraftSafety, TheDefaultPromptLeavesOutASaveThatCannotWorkAndSaysWhy)
{
    const struct {
        const char *name;
        QString content;
        bool offersSave;
        QString text;
        QString why;
    } rows[] = {
        {"fits", QStringLiteral("short"), true, QStringLiteral("Save changes to “Notes”?"),
         QStringLiteral("Your changes are lost if you don't save them.")},
        {"too long", QString(3000, QLatin1Char('x')), false, QStringLiteral("Discard changes to “Notes”?"),
         capacityProblemMessage()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir codes, styles;
        CodeStore store(codes.path());
        StyleStore styleStore(styles.path());
        CommandBus bus;
        MainWindow window(&store, &styleStore, &bus, nullptr);
        window.show();
        child<QComboBox>(window, QStringLiteral("kindPicker"))->setCurrentIndex(static_cast<int>(PayloadKind::text));
        child<QPlainTextEdit>(window, QStringLiteral("text.body"))->setPlainText(row.content);
        QTest::keyClicks(child<QLineEdit>(window, QStringLiteral("nameField")), QStringLiteral("Notes"));
        bool seen = false;
        QTimer::singleShot(0, &window, [&] {
            auto *box = window.findChild<QMessageBox *>(QStringLiteral("savePrompt"));
            ASSERT_TRUE(box);
            seen = true;
            EXPECT_EQ(box->findChild<QPushButton *>(QStringLiteral("savePrompt.save")) != nullptr, row.offersSave);
            EXPECT_EQ(box->text(), row.text);
            EXPECT_EQ(box->informativeText(), row.why);
            EXPECT_EQ(box->defaultButton()->objectName(),
                      row.offersSave ? QStringLiteral("savePrompt.save") : QStringLiteral("savePrompt.cancel"));
            box->findChild<QPushButton *>(QStringLiteral("savePrompt.cancel"))->click();
        });
        EXPECT_FALSE(window.close());
        EXPECT_TRUE(seen);
        EXPECT_TRUE(window.isVisible());
    }
}

TEST(SyncConflict, AnUpdateOverAVersionSavedElsewhereKeepsBothAndSaysSo)
{
    // Two stores on one folder stand for two machines sharing a synchronised one.
    QTemporaryDir codes, styles;
    velmora::testing::ManualClock clock;
    CodeStore here(codes.path());
    CodeStore there(codes.path());
    here.setClock(clock.reader());
    there.setClock(clock.reader());
    StyleStore styleStore(styles.path());
    CommandBus bus;
    MainWindow window(&here, &styleStore, &bus, nullptr);
    ContentView &content = *window.content();
    QStringList alerts;
    content.setAlertPresenter([&](const QString &message) { alerts << message; });
    window.show();
    auto *name = child<QLineEdit>(window, QStringLiteral("nameField"));
    const auto fileOf = [&](const QUuid &id) { return readItem<SavedCode>(id, codes.path()); };

    SavedCode menu;
    menu.name = QStringLiteral("Menu");
    menu.payload.link.url = QStringLiteral("menu.example");
    ASSERT_TRUE(here.save(menu));
    content.openCode(here.codes().first());
    // This window's own updates never count as changes made elsewhere.
    for (const char *more : {" card", " 2"}) {
        clock.advance(1500);
        QTest::keyClicks(name, QString::fromLatin1(more));
        bus.raiseSaveToLibrary();
    }
    ASSERT_TRUE(alerts.isEmpty()) << alerts.join(u'\n').toStdString();
    EXPECT_EQ(fileOf(menu.id)->name, QStringLiteral("Menu card 2"));

    // An unedited draft follows what the other machine saved.
    there.reload();
    clock.advance(60'000);
    SavedCode theirs = there.codes().first();
    theirs.payload.link.url = QStringLiteral("there.example");
    ASSERT_TRUE(there.save(theirs));
    here.reload();
    EXPECT_EQ(content.draft().payload.link.url, QStringLiteral("there.example"));
    EXPECT_FALSE(content.draftNeedsSaving());

    // An edit saved over a newer version from elsewhere keeps both.
    clock.advance(60'000);
    theirs.name = QStringLiteral("Menu there");
    ASSERT_TRUE(there.save(theirs));
    QTest::keyClicks(name, QStringLiteral(" here"));
    clock.advance(60'000);
    bus.raiseSaveToLibrary();

    const SavedCode copy = content.draft();
    const QString copyName = QStringLiteral("Menu card 2 here (conflict %1)")
                                 .arg(clock.now.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    EXPECT_EQ(copy.name, copyName);
    EXPECT_NE(copy.id, menu.id);
    EXPECT_EQ(alerts, QStringList{QStringLiteral("“Menu card 2” was changed on another device. "
                                                 "Your version is saved beside it as “%1”.")
                                      .arg(copyName)});
    EXPECT_EQ(content.selection(), copy.id);
    EXPECT_FALSE(content.draftNeedsSaving());
    EXPECT_EQ(fileOf(menu.id)->name, QStringLiteral("Menu there"));
    EXPECT_EQ(fileOf(copy.id)->name, copyName);
    EXPECT_EQ(fileOf(copy.id)->payload.link.url, QStringLiteral("there.example"));
    EXPECT_EQ(storedVersion(here.codes(), menu.id)->name, QStringLiteral("Menu there"));
    there.reload();
    EXPECT_EQ(there.codes().size(), 2);
}

TEST_F(MainWindowTest, AFailedSaveStaysUnsavedAndCtrlSRetries)
{
    type("link.url", QStringLiteral("menu.example"));
    ActionBar *bar = editor().actionBar();
    const QString file = QDir(codesDir.path()).filePath(itemFileName(content().draft().id, SavedCode::fileExtension));
    {
        velmora::testing::FailingWrites failing(codesDir.path());
        press(Qt::Key_S);
    }
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].startsWith(QStringLiteral("Couldn't save “menu.example”: "))) << alerts[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(bar->isShown());
    EXPECT_EQ(child<QLabel>(*bar, QStringLiteral("actionBar.status"))->text(), QStringLiteral("Unsaved changes"));
    EXPECT_TRUE(child<QPushButton>(*bar, QStringLiteral("actionBar.save"))->isEnabled());
    EXPECT_TRUE(content().draftNeedsSaving());

    press(Qt::Key_S); // the folder is writable again
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(child<QLabel>(*bar, QStringLiteral("actionBar.status"))->text(), QStringLiteral("Saved"));
    EXPECT_FALSE(content().draftNeedsSaving());

    // Saving from the prompt that fails keeps the window and the draft.
    type("nameField", QStringLiteral("Menu"));
    promptAnswer = DraftChoice::save;
    {
        velmora::testing::FailingWrites failing(codesDir.path());
        EXPECT_FALSE(window.close());
    }
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(content().draft().name, QStringLiteral("Menu"));
}

TEST_F(MainWindowTest, NewCodePutsTheCursorInTheFirstContentField)
{
    EXPECT_EQ(QApplication::focusWidget(), field("link.url")) << "at launch";
    chooseKind(PayloadKind::wifi);
    type("wifi.ssid", QStringLiteral("Home"));
    press(Qt::Key_N);
    EXPECT_EQ(QApplication::focusWidget(), field("link.url"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed.example"));
    EXPECT_EQ(content().draft().payload.link.url, QStringLiteral("typed.example"));

    promptAnswer = DraftChoice::discard;
    child<QListView>(sidebar(), QStringLiteral("sidebar.list"))->setFocus();
    QTest::mouseClick(child<QToolButton>(sidebar(), QStringLiteral("sidebar.new")), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), field("link.url"));
    EXPECT_EQ(content().draft().payload.link.url, QString());
}

TEST_F(MainWindowTest, TheWheelScrollsPastControlsWithoutFocus)
{
    auto *scroll = child<QScrollArea>(editor(), QStringLiteral("codeEditor.formScroll"));
    scroll->setFixedHeight(240); // short enough that the form column scrolls
    QApplication::processEvents();
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0);
    const auto wheel = [](QWidget *target) {
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    };
    for (const char *name : {"kindPicker", "correctionPicker"}) {
        SCOPED_TRACE(name);
        auto *picker = child<QComboBox>(editor(), QString::fromLatin1(name));
        field("nameField")->setFocus();
        scroll->verticalScrollBar()->setValue(0);
        const int index = picker->currentIndex();
        EXPECT_NE(picker->focusPolicy(), Qt::WheelFocus);
        wheel(picker);
        EXPECT_EQ(picker->currentIndex(), index);
        EXPECT_GT(scroll->verticalScrollBar()->value(), 0) << "the column scrolls instead";

        picker->setFocus();
        wheel(picker);
        EXPECT_NE(picker->currentIndex(), index) << "a focused picker still follows the wheel";
    }
}

TEST_F(MainWindowTest, ADeleteCanBeUndone)
{
    type("nameField", QStringLiteral("Menu"));
    type("link.url", QStringLiteral("menu.example"));
    press(Qt::Key_S);
    const SavedCode stored = store.codes().first();
    const QString file = QDir(codesDir.path()).filePath(itemFileName(stored.id, SavedCode::fileExtension));
    QFile original(file);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    original.close();

    sidebar().requestDelete(stored.id);
    EXPECT_FALSE(QFileInfo::exists(file)) << "deleted at once";
    UndoNotice *notice = content().undoNotice();
    ASSERT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), QStringLiteral("Deleted “Menu”"));

    QTest::mouseClick(child<QPushButton>(*notice, QStringLiteral("undoNotice.undo")), Qt::LeftButton);
    EXPECT_FALSE(notice->isVisible());
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), bytes) << "written back unchanged";
    EXPECT_EQ(store.codes(), QList<SavedCode>{stored});
    EXPECT_EQ(content().draft(), stored) << "open again";
    EXPECT_EQ(sidebar().selection(), stored.id);

    // Edit ▸ Undo and Ctrl+Z do the same while the notice is up, and only then;
    // in a text field with typing to undo, Ctrl+Z undoes the typing.
    QAction *undo = window.action(QStringLiteral("action.undo"));
    EXPECT_FALSE(undo->isEnabled());
    sidebar().requestDelete(stored.id);
    EXPECT_TRUE(undo->isEnabled());
    type("nameField", QStringLiteral("x"));
    press(Qt::Key_Z);
    EXPECT_EQ(content().draft().name, QString()) << "the typing is undone";
    EXPECT_TRUE(notice->isVisible());
    child<QListView>(sidebar(), QStringLiteral("sidebar.list"))->setFocus();
    press(Qt::Key_Z);
    EXPECT_FALSE(notice->isVisible());
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(test::readBytes(file), bytes);
    EXPECT_EQ(content().draft(), stored);
    EXPECT_EQ(sidebar().selection(), stored.id);
}

TEST_F(MainWindowTest, CtrlFFindsAndEscapeClearsTheSearch)
{
    press(Qt::Key_S); // nothing to save; the focus stays in the content
    auto *search = child<QLineEdit>(sidebar(), QStringLiteral("sidebar.search"));
    press(Qt::Key_F);
    EXPECT_EQ(QApplication::focusWidget(), search);
    QTest::keyClicks(search, QStringLiteral("wifi"));
    EXPECT_EQ(content().query(), QStringLiteral("wifi"));
    QTest::keyClick(search, Qt::Key_Escape);
    EXPECT_EQ(search->text(), QString());
    EXPECT_EQ(content().query(), QString());

    // Every menu and menu item has an access letter.
    for (QAction *entry : window.menuBar()->actions()) {
        QMenu *menu = entry->menu();
        ASSERT_TRUE(menu);
        SCOPED_TRACE(menu->title().toStdString());
        EXPECT_TRUE(menu->title().contains(QLatin1Char('&')));
        for (QAction *action : menu->actions()) {
            if (!action->isSeparator()) {
                EXPECT_TRUE(action->text().contains(QLatin1Char('&'))) << action->text().toStdString();
            }
        }
    }
}

TEST_F(MainWindowTest, ANarrowWindowCutsNothingOffInTheOutputColumn)
{
    type("link.url", QStringLiteral("menu.example"));
    auto *scroll = child<QScrollArea>(editor(), QStringLiteral("codeEditor.outputScroll"));
    struct Row {
        const char *name;
        int width;
        bool stacked;
    };
    const Row rows[] = {{"wide", 1400, false}, {"half a laptop screen", 800, true}, {"narrowest allowed", 0, true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        window.resize(std::max(row.width, window.minimumSizeHint().width()), 600);
        // Stacking changes the column's minimum, and the scroll area follows
        // over a few rounds of layout.
        EXPECT_TRUE(waitFor([&] { return scroll->widget()->width() <= scroll->viewport()->width(); }));
        EXPECT_LE(window.width(), std::max(row.width, window.minimumSizeHint().width()));
        EXPECT_EQ(editor().exportBar()->stacksActions(), row.stacked);
        QWidget *content = scroll->widget();
        for (const char *name : {"exportButton", "copyButton", "sizePicker"}) {
            SCOPED_TRACE(name);
            auto *control = child<QWidget>(*editor().exportBar(), name);
            const QRect shown(control->mapTo(content, QPoint(0, 0)), control->size());
            EXPECT_LE(shown.right(), scroll->viewport()->width()) << "cut off at the right";
        }
        EXPECT_LE(editor().preview()->mapTo(content, QPoint(editor().preview()->width(), 0)).x(),
                  scroll->viewport()->width());
    }
    EXPECT_LE(window.minimumSizeHint().width(), 800) << "half of a 1600-px screen, 800x600 screens";
}

TEST_F(MainWindowTest, TheWindowIsRememberedAndAlwaysFitsItsScreen)
{
    const QRect available = window.screen()->availableGeometry();
    const auto fits = [&](const MainWindow &shown) {
        return shown.width() <= available.width() && shown.height() <= available.height()
               && shown.width() >= shown.minimumSizeHint().width();
    };
    // The first size is the default only where the screen has room for it.
    EXPECT_TRUE(fits(window)) << window.width() << "x" << window.height();
    EXPECT_EQ(window.size(), MainWindow::defaultSize.boundedTo(window.size()));

    auto *splitter = child<QSplitter>(content(), "contentView.splitter");
    struct Row {
        const char *name;
        QSize size;     // as the window closed
        QSize expected; // as it opens again; empty: fitted to the screen
    };
    const int width = std::min(available.width(), 1000);
    const Row rows[] = {
        {"a size that fits comes back", QSize(width, 480), QSize(width, 480)},
        {"remembered on a larger screen", available.size() + QSize(400, 300), QSize()},
    };
    // The narrowest sidebar: the default is wider on every screen.
    const int sidebarWidth = sidebar().minimumWidth();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        window.resize(row.size);
        splitter->setSizes({sidebarWidth, row.size.width() - sidebarWidth});
        QApplication::processEvents();
        ASSERT_EQ(sidebar().width(), sidebarWidth);
        window.saveWindowState();

        MainWindow again(&store, &styleStore, &bus, nullptr);
        again.restoreWindowState();
        again.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
        if (row.expected.isEmpty())
            EXPECT_TRUE(fits(again)) << again.width() << "x" << again.height();
        else
            EXPECT_EQ(again.size(), row.expected);
        EXPECT_EQ(again.content()->sidebar()->width(), sidebarWidth);
    }
}

TEST_F(MainWindowTest, EveryPickerShowsItsLongestEntryWhole)
{
    chooseKind(PayloadKind::wifi);
    QApplication::processEvents();
    auto *form = child<QWidget>(editor(), "codeEditor.form");
    auto *output = child<QWidget>(editor(), "codeEditor.output");
    const auto expectWhole = [&] {
        int checked = 0;
        for (QWidget *column : {form, output}) {
            for (QComboBox *picker : column->findChildren<QComboBox *>()) {
                if (!picker->isVisible())
                    continue;
                SCOPED_TRACE(picker->objectName().toStdString());
                // A picker as wide as its longest entry, in the same style and font.
                QComboBox whole;
                whole.setFont(picker->font());
                whole.setSizeAdjustPolicy(QComboBox::AdjustToContents);
                for (int i = 0; i < picker->count(); ++i)
                    whole.addItem(picker->itemIcon(i), picker->itemText(i));
                EXPECT_GE(picker->width(), whole.sizeHint().width());
                ++checked;
            }
        }
        return checked;
    };
    EXPECT_GE(expectWhole(), 7) << "kind, security, modules, corners, correction, size, unit";

    // Printed sizes bring the resolution picker, and the sizes change.
    auto *unit = child<QComboBox>(*output, "unitPicker");
    unit->setCurrentIndex(unit->findText(QStringLiteral("mm")));
    emit unit->activated(unit->currentIndex());
    QApplication::processEvents();
    EXPECT_GE(expectWhole(), 8) << "and the resolution";
}

TEST_F(MainWindowTest, ContentFormIsOnlyAsTallAsTheShownKind)
{
    // The link's wrapped "Encodes as" hint must not give its form the height
    // of the longest form (the contact's), leaving empty space under it.
    type("link.url", QStringLiteral("menu.example/today"));
    QWidget *pages = child<QWidget>(editor(), QStringLiteral("contentPages"));
    QTRY_VERIFY(pages->height() > 0);
    const int linkHeight = pages->height();
    chooseKind(PayloadKind::contact);
    QTRY_VERIFY(pages->height() != linkHeight);
    EXPECT_LT(linkHeight * 2, pages->height());
}

TEST_F(MainWindowTest, TabFollowsTheReadingOrder)
{
    type("link.url", QStringLiteral("menu.example"));
    // From the top of the sidebar down, then the form column, its save bar
    // and the output column; then round again.
    // clang-format off
    const QStringList expected = {
        "sidebar.search", "sidebar.list", "nameField", "kindPicker", "link.url",
        "stylePresetButton", "moduleShapePicker", "eyeShapePicker", "foregroundField",
        "gradientToggle", "transparentToggle", "backgroundField", "addLogoButton",
        "correctionPicker", "quietZoneStepper", "actionBar.save", "format.png", "sizePicker",
        "unitPicker", "exportButton", "copyButton", "shareButton", "encoded.copy", "encoded.text",
        "sidebar.new", "sidebar.search",
    };
    // clang-format on
    child<QWidget>(sidebar(), "sidebar.new")->setFocus(Qt::TabFocusReason);
    QStringList reached;
    for (int i = 0; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
    }
    EXPECT_EQ(reached, expected);
}

TEST_F(MainWindowTest, TabReachesEachKindsFieldsRightAfterItsType)
{
    // Forms are built on first use; whatever the order they are built in,
    // Tab goes from Type through the shown form to the style, and Shift+Tab
    // comes back the same way.
    struct Case {
        PayloadKind kind;
        QStringList fields;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {PayloadKind::location, {"location.latitude", "location.longitude", "location.label"}},
        {PayloadKind::text, {"text.body"}},
        {PayloadKind::wifi, {"wifi.ssid", "wifi.security", "wifi.password", "wifi.isHidden"}},
        {PayloadKind::link, {"link.url"}},
        {PayloadKind::contact, {"contact.firstName", "contact.lastName", "contact.organization",
                                "contact.jobTitle", "contact.phone", "contact.email",
                                "contact.website", "contact.address", "contact.note"}},
        {PayloadKind::email, {"email.address", "email.subject", "email.body"}},
        {PayloadKind::sms, {"sms.number", "sms.message"}},
        {PayloadKind::phone, {"phone.number"}},
    };
    // clang-format on
    auto *kindPicker = child<QComboBox>(editor(), QStringLiteral("kindPicker"));
    for (const Case &each : cases) {
        chooseKind(each.kind);
        const QStringList expected = QStringList(each.fields) << QStringLiteral("stylePresetButton");
        kindPicker->setFocus(Qt::TabFocusReason);
        QStringList forward;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            forward << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
        }
        EXPECT_EQ(forward, expected) << storedValue(each.kind).toStdString();
        QStringList backward;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            backward << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
        }
        QStringList reversed = QStringList{QStringLiteral("kindPicker")} + each.fields;
        std::reverse(reversed.begin(), reversed.end());
        EXPECT_EQ(backward, reversed) << storedValue(each.kind).toStdString();
    }
}

TEST_F(MainWindowTest, ControlsAreNamedByWhatTheyAreAndReadInTheirUnits)
{
    type("link.url", QStringLiteral("menu.example"));
    const auto accessible = [this](const QString &name) {
        QWidget *widget = child<QWidget>(window, name);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
        EXPECT_NE(iface, nullptr) << name.toStdString();
        return iface;
    };
    const auto nameOf = [&](const char *objectName) {
        return accessible(QString::fromLatin1(objectName))->text(QAccessible::Name);
    };
    const auto valueOf = [&](const char *objectName) {
        return accessible(QString::fromLatin1(objectName))->text(QAccessible::Value);
    };

    // Every control the keyboard reaches has a name.
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(&window) || !(widget->focusPolicy() & Qt::TabFocus) || qobject_cast<QScrollBar *>(widget)
            || qobject_cast<QAbstractSpinBox *>(widget->parentWidget()))
            continue;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(iface, nullptr);
        EXPECT_FALSE(iface->text(QAccessible::Name).trimmed().isEmpty()) << widget->objectName().toStdString();
    }

    // Pickers by their label, with the entry as their value.
    EXPECT_EQ(nameOf("sizePicker"), QStringLiteral("Size"));
    EXPECT_EQ(valueOf("sizePicker"), child<QComboBox>(window, QStringLiteral("sizePicker"))->currentText());
    EXPECT_EQ(nameOf("unitPicker"), QStringLiteral("Unit"));
    EXPECT_EQ(nameOf("kindPicker"), QStringLiteral("Type"));
    EXPECT_EQ(valueOf("kindPicker"), QStringLiteral("Link"));
    EXPECT_EQ(nameOf("stylePresetButton"), QStringLiteral("Style"));
    EXPECT_EQ(valueOf("stylePresetButton"), QStringLiteral("Custom"));
    EXPECT_EQ(nameOf("encoded.text"), QStringLiteral("Encoded text"));
    EXPECT_EQ(nameOf("sidebar.list"), QStringLiteral("Saved codes"));
    EXPECT_NE(nameOf("copyButton"), nameOf("encoded.copy"));

    // The formats are one radio group.
    QAccessibleInterface *png = accessible(QStringLiteral("format.png"));
    EXPECT_EQ(png->role(), QAccessible::RadioButton);
    EXPECT_TRUE(png->state().checked);
    EXPECT_FALSE(accessible(QStringLiteral("format.svg"))->state().checked);

    // Sliders read in degrees and per cent, not in steps.
    auto *angle = child<QSlider>(window, QStringLiteral("angleSlider"));
    angle->setValue(600);
    QAccessibleValueInterface *angleValue = accessible(QStringLiteral("angleSlider"))->valueInterface();
    ASSERT_NE(angleValue, nullptr);
    EXPECT_DOUBLE_EQ(angleValue->currentValue().toDouble(), 60);
    EXPECT_DOUBLE_EQ(angleValue->maximumValue().toDouble(), 360);
    EXPECT_EQ(valueOf("angleSlider"), QStringLiteral("60°"));
    auto *logoSize = child<QSlider>(window, QStringLiteral("logoSizeSlider"));
    logoSize->setValue(logoSize->maximum());
    EXPECT_DOUBLE_EQ(accessible(QStringLiteral("logoSizeSlider"))->valueInterface()->currentValue().toDouble(), 34);
    EXPECT_EQ(valueOf("logoSizeSlider"), QStringLiteral("34%"));

    // A colour field's tooltip and description follow a pick in its picker.
    auto *foreground = child<QAbstractButton>(window, QStringLiteral("foregroundField"));
    foreground->click();
    QWidget *picker = foreground->findChild<QWidget *>(QStringLiteral("colorPicker"));
    ASSERT_NE(picker, nullptr);
    child<QAbstractButton>(*picker, QStringLiteral("colorPicker.swatch.EF4444"))->click();
    EXPECT_EQ(foreground->toolTip(), QStringLiteral("#EF4444"));
    EXPECT_EQ(accessible(QStringLiteral("foregroundField"))->text(QAccessible::Description), QStringLiteral("#EF4444"));
    EXPECT_EQ(valueOf("foregroundField"), QStringLiteral("#EF4444"));
    // Its square and bars are sliders with values.
    for (const char *area : {"colorPicker.square", "colorPicker.hue"}) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(child<QWidget>(*picker, QString::fromLatin1(area)));
        EXPECT_EQ(iface->role(), QAccessible::Slider) << area;
        ASSERT_NE(iface->valueInterface(), nullptr) << area;
        EXPECT_FALSE(iface->text(QAccessible::Value).isEmpty()) << area;
    }
    EXPECT_DOUBLE_EQ(QAccessible::queryAccessibleInterface(child<QWidget>(*picker, QStringLiteral("colorPicker.hue")))
                         ->valueInterface()
                         ->currentValue()
                         .toDouble(),
                     0);
    picker->close();
}

TEST_F(MainWindowTest, TheRowMenuOpensFromTheKeyboardAndOffersEveryAction)
{
    type("link.url", QStringLiteral("menu.example"));
    ASSERT_TRUE(content().save());
    content().newCode();
    auto *search = child<QLineEdit>(sidebar(), QStringLiteral("sidebar.search"));
    auto *list = child<QListView>(sidebar(), QStringLiteral("sidebar.list"));
    search->setFocus();
    QTest::keyClick(search, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(sidebar().selection(), content().draft().id);

    for (const auto &[key, modifiers] : {std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)},
                                         std::pair{Qt::Key_Menu, Qt::KeyboardModifiers(Qt::NoModifier)}}) {
        QTest::keyClick(list, key, modifiers);
        QMenu *menu = nullptr;
        ASSERT_TRUE(waitFor([&] {
            menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            return menu != nullptr;
        }));
        QStringList names;
        for (QAction *action : menu->actions())
            if (!action->isSeparator())
                names << action->objectName();
        EXPECT_EQ(names, (QStringList{"sidebar.rename", "sidebar.duplicate", "sidebar.export", "sidebar.copy",
                                      "sidebar.delete"}));
        menu->close();
    }
}

TEST_F(MainWindowTest, TheUndoNoticeIsAnAlertThatSaysWhatWasDeleted)
{
    type("link.url", QStringLiteral("menu.example"));
    ASSERT_TRUE(content().save());
    content().deleteCode(content().draft().id);
    QAccessibleInterface *notice = QAccessible::queryAccessibleInterface(content().undoNotice());
    EXPECT_EQ(notice->role(), QAccessible::AlertMessage);
    EXPECT_EQ(notice->text(QAccessible::Name), content().undoNotice()->text());
    EXPECT_TRUE(notice->text(QAccessible::Name).contains(QStringLiteral("menu.example")));
}

TEST_F(MainWindowTest, ALongTextTitlesTheWindowWithOneShortLine)
{
    chooseKind(PayloadKind::text);
    auto *body = child<QPlainTextEdit>(editor(), QStringLiteral("text.body"));
    body->setPlainText(QStringLiteral("one  long line ") + QString(4200, QLatin1Char('x')));
    EXPECT_LE(window.windowTitle().size(), 80);
    EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("one long line x")));
    EXPECT_TRUE(window.windowTitle().endsWith(QStringLiteral("…")));
}
