// The export bar driven as a user would: enabled state, format and size
// pickers, the Copy confirmation and the Share menu.

#include "support/ChildWidget.h"
#include "app/ExportBar.h"

#include <QAction>
#include <QUrl>
#include <QMimeData>
#include <QGuiApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDBusConnection>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

using test::child;

// Reads every entry of the size picker in order.
QStringList sizeEntries(const ExportBar &bar)
{
    auto *picker = child<QComboBox>(bar, "sizePicker");
    QStringList texts;
    for (int i = 0; i < picker->count(); ++i)
        texts << picker->itemText(i);
    return texts;
}

QStringList actionTexts(const QMenu &menu)
{
    QStringList texts;
    for (const QAction *action : menu.actions())
        texts << action->text();
    return texts;
}

// Restores an environment variable when the test ends.
struct ScopedEnv {
    // Stores the variable's current value before setting the new one, so the destructor can put it
    // back.
    ScopedEnv(const char *name, const QByteArray &value)
        : name(name)
        , old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv() { qputenv(name, old); }
    const char *name;
    QByteArray old;
};

// Answers the freedesktop file manager call and remembers what it was asked to show.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // Every URI asked for, across all calls, in the order received.
    QStringList shown;
public slots:
    // The slot's name and signature are the D-Bus method's, and ExportAllSlots on registration
    // exposes it under the interface named in Q_CLASSINFO.
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        shown << uris;
    }
};

} // namespace

TEST(ExportBarWidget, ActionsNeedAMatrixAndShareNeedsAFile)
{
    ExportBar bar;
    auto *exportButton = child<QPushButton>(bar, "exportButton");
    auto *copyButton = child<QPushButton>(bar, "copyButton");
    auto *shareButton = child<QPushButton>(bar, "shareButton");
    EXPECT_FALSE(exportButton->isEnabled());
    EXPECT_FALSE(copyButton->isEnabled());
    // With no share file the share button is hidden; once a file is set it shows but stays
    // disabled until actions are enabled.
    EXPECT_TRUE(shareButton->isHidden());
    EXPECT_EQ(exportButton->text(), QStringLiteral("Export…"));

    bar.setShareFile(QStringLiteral("/tmp/Code.png"));
    EXPECT_FALSE(shareButton->isHidden());
    EXPECT_FALSE(shareButton->isEnabled());

    bar.setActionsEnabled(true);
    EXPECT_TRUE(exportButton->isEnabled());
    EXPECT_TRUE(copyButton->isEnabled());
    EXPECT_TRUE(shareButton->isEnabled());

    bar.setShareFile(std::nullopt);
    // Clearing the share file hides the button again, even while actions are enabled.
    EXPECT_TRUE(shareButton->isHidden());
    bar.setActionsEnabled(false);
    EXPECT_FALSE(exportButton->isEnabled());

    QSignalSpy copies(&bar, &ExportBar::copyRequested);
    QSignalSpy exports(&bar, &ExportBar::exportRequested);
    // Clicks on disabled buttons deliver nothing, so neither signal fires.
    QTest::mouseClick(copyButton, Qt::LeftButton);
    QTest::mouseClick(exportButton, Qt::LeftButton);
    EXPECT_EQ(copies.count(), 0);
    EXPECT_EQ(exports.count(), 0);
}

TEST(ExportBarWidget, OffersExactlyTheFiveSizesInTheFormatsUnit)
{
    ExportBar bar;
    // Defaults before any choice: PNG at 1024 px, the middle of the five sizes.
    EXPECT_EQ(bar.format(), ExportFormat::png);
    EXPECT_EQ(bar.size(), 1024);
    EXPECT_EQ(sizeEntries(bar),
              (QStringList{"256 px", "512 px", "1024 px", "2048 px", "4096 px"}));
    EXPECT_EQ(child<QComboBox>(bar, "sizePicker")->currentText(), QStringLiteral("1024 px"));
}

TEST(ExportBarWidget, SwitchingFormatRelabelsSizesAndKeepsTheChoice)
{
    ExportBar bar;
    QSignalSpy sizes(&bar, &ExportBar::sizeChosen);
    QSignalSpy formats(&bar, &ExportBar::formatChosen);
    auto *sizePicker = child<QComboBox>(bar, "sizePicker");
    // Down arrow moves from 1024 to the next entry, 2048, and emits sizeChosen once.
    QTest::keyClick(sizePicker, Qt::Key_Down);
    ASSERT_EQ(sizes.count(), 1);
    EXPECT_EQ(sizes.last().at(0).value<ExportSize>().value, 2048);
    EXPECT_EQ(bar.size(), 2048);

    auto *description = child<QLabel>(bar, "formatDescription");
    // The description's height is taken before any switch; every format must keep it, so the
    // layout does not jump as the text changes.
    const int reserved = description->height();
    struct Row {
        const char *segment;
        ExportFormat format;
        const char *unit;
    };
    // Vector formats list sizes in points and PNG in pixels; the number chosen carries over
    // unchanged.
    const Row rows[] = {{"format.pdf", ExportFormat::pdf, "pt"},
                        {"format.svg", ExportFormat::svg, "pt"},
                        {"format.png", ExportFormat::png, "px"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.segment);
        QTest::mouseClick(child<QToolButton>(bar, row.segment), Qt::LeftButton);
        EXPECT_EQ(bar.format(), row.format);
        EXPECT_EQ(formats.last().at(0).value<ExportFormat>(), row.format);
        EXPECT_TRUE(child<QToolButton>(bar, row.segment)->isChecked());
        EXPECT_EQ(sizePicker->currentText(), QStringLiteral("2048 ") + QLatin1String(row.unit));
        EXPECT_TRUE(sizeEntries(bar).first().endsWith(QLatin1String(row.unit)));
        EXPECT_EQ(bar.size(), 2048);
        EXPECT_EQ(description->text(), velmora::description(row.format));
        EXPECT_EQ(description->height(), reserved);
    }
    EXPECT_EQ(sizes.count(), 1) << "a format switch never changes the size";
    EXPECT_EQ(formats.count(), 3);

    // Both values already hold, so neither setter emits.
    bar.setFormat(ExportFormat::png);
    bar.setExportSize({2048});
    EXPECT_EQ(formats.count(), 3) << "equal assignments emit nothing";
    EXPECT_EQ(sizes.count(), 1);
}

TEST(ExportBarWidget, CopiedLastsFromTheLastCopy)
{
    ExportBar bar;
    bar.setActionsEnabled(true);
    QSignalSpy copies(&bar, &ExportBar::copyRequested);
    auto *copyButton = child<QPushButton>(bar, "copyButton");
    auto *reset = child<QTimer>(bar, "copyResetTimer");
    ASSERT_TRUE(reset);
    EXPECT_EQ(copyButton->text(), QStringLiteral("Copy"));
    // The real Copied state lasts 1400 ms.
    EXPECT_EQ(reset->interval(), 1400);
    // The rest runs on a short wait rather than sit out the real one.
    bar.setCopiedDuration(std::chrono::milliseconds(300));

    // A click turns the label to Copied and starts the reset timer with the shortened wait.
    QTest::mouseClick(copyButton, Qt::LeftButton);
    EXPECT_EQ(copyButton->text(), QStringLiteral("Copied"));
    EXPECT_TRUE(reset->isActive());
    EXPECT_EQ(reset->interval(), 300);

    // Part of the wait gone by, a second copy starts it afresh.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reset->remainingTime() < 150; }, 5000));
    const int remainingBefore = reset->remainingTime();
    QTest::mouseClick(copyButton, Qt::LeftButton);
    EXPECT_GT(reset->remainingTime(), remainingBefore);
    EXPECT_TRUE(bar.justCopied());
    EXPECT_EQ(copyButton->text(), QStringLiteral("Copied"));
    EXPECT_EQ(copies.count(), 2);

    // When the timer runs out, the state clears and the label goes back to Copy.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bar.justCopied(); }, 10000));
    EXPECT_EQ(copyButton->text(), QStringLiteral("Copy"));
}

TEST(ExportBarWidget, ShareMenuOffersEmailOnlyWithXdgEmail)
{
    QTemporaryDir tools;
    ASSERT_TRUE(tools.isValid());
    const QString file = tools.filePath(QStringLiteral("My Code.png"));
    ExportBar bar;
    bar.setActionsEnabled(true);
    // Without a share file there is nothing to share, so no menu is made.
    EXPECT_EQ(bar.createShareMenu(), nullptr);
    bar.setShareFile(file);

    {
        // A PATH holding only the empty temporary folder, so neither xdg-email nor any program
        // that opens files can be found.
        ScopedEnv path("PATH", QFile::encodeName(tools.path()));
        std::unique_ptr<QMenu> menu(bar.createShareMenu());
        ASSERT_TRUE(menu);
        EXPECT_EQ(actionTexts(*menu), (QStringList{"Open", "Copy File", "Show in Files"}));

        // Nothing on this PATH opens files: the window is told so.
        QSignalSpy problems(&bar, &ExportBar::shareProblem);
        // Open is the first action; failing to open the file is reported through shareProblem with
        // the file's name.
        menu->actions().at(0)->trigger();
        ASSERT_EQ(problems.count(), 1);
        EXPECT_TRUE(problems.at(0).at(0).toString().startsWith(QStringLiteral("Couldn't open “My Code.png”")));
    }

    // A stand-in mailer that records how it was called.
    const QString record = tools.filePath(QStringLiteral("mailer-args"));
    QFile mailer(tools.filePath(QStringLiteral("xdg-email")));
    ASSERT_TRUE(mailer.open(QIODevice::WriteOnly));
    const QByteArray out = QFile::encodeName(record);
    // The script writes its arguments to a temporary file and then renames it, so the record
    // appears only once complete and the wait below never reads it half written.
    mailer.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + out + ".tmp\"\nmv \"" + out + ".tmp\" \""
                 + out + "\"\n");
    mailer.close();
    // The owner needs execute permission for the script to be found as a program on PATH.
    mailer.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // /usr/bin and /bin are added so that the script's own commands can be found.
    ScopedEnv path("PATH", QFile::encodeName(tools.path()) + ":/usr/bin:/bin");
    std::unique_ptr<QMenu> menu(bar.createShareMenu());
    ASSERT_TRUE(menu);
    // Email is offered, as the last action, only because xdg-email is now on PATH.
    EXPECT_EQ(actionTexts(*menu), (QStringList{"Open", "Copy File", "Show in Files", "Email…"}));
    menu->actions().last()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, 5000));
    QFile args(record);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // The mailer is called with --attach followed by the share file's path, one argument per line.
    EXPECT_EQ(QString::fromUtf8(args.readAll()), QStringLiteral("--attach\n") + file + "\n");
}

TEST(ExportBarWidget, CopyFilePutsTheFileOnTheClipboard)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Menu.png"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(file, "PNG"));
    QFile bytes(file);
    ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
    ExportBar bar;
    bar.setActionsEnabled(true);
    bar.setShareFile(file);
    std::unique_ptr<QMenu> menu(bar.createShareMenu());
    ASSERT_TRUE(menu);
    // Copy File is the second action: it puts the file's URL, its PNG bytes and a file-manager
    // copy format on the clipboard.
    menu->actions().at(1)->trigger();
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(file)});
    EXPECT_EQ(data->data(QStringLiteral("image/png")), bytes.readAll());
    EXPECT_TRUE(data->hasFormat(QStringLiteral("x-special/gnome-copied-files")));
}

TEST(ExportBarWidget, StacksActionsOnRequest)
{
    ExportBar bar;
    bar.setShareFile(QStringLiteral("/tmp/Code.png"));
    bar.resize(400, 300);
    bar.show();
    auto *exportButton = child<QPushButton>(bar, "exportButton");
    auto *copyButton = child<QPushButton>(bar, "copyButton");
    // Lets the layout run before positions are read.
    QApplication::processEvents();
    // By default the buttons sit side by side, Copy to the right of Export.
    EXPECT_EQ(copyButton->y(), exportButton->y());
    EXPECT_GT(copyButton->x(), exportButton->x());

    // Stacked, Copy sits below Export at the same x.
    bar.setStacksActions(true);
    bar.adjustSize();
    QApplication::processEvents();
    EXPECT_GT(copyButton->y(), exportButton->y());
    EXPECT_EQ(copyButton->x(), exportButton->x());
}

TEST(ExportBarWidget, ShowInFilesSelectsTheFileOrOpensItsFolder)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus there is no file manager to ask; the skip message says CTest runs the
    // test again on a private bus.
    if (!bus.isConnected())
        GTEST_SKIP() << "no session bus; CTest runs this once more on a private one";
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Menu.png"));
    ExportBar bar;
    bar.setActionsEnabled(true);
    bar.setShareFile(file);
    QSignalSpy problems(&bar, &ExportBar::shareProblem);
    // No program on this PATH can open the folder, so the fallback fails and the failure is
    // visible.
    ScopedEnv path("PATH", QFile::encodeName(folder.path())); // nothing here opens a folder
    const auto showInFiles = [&] {
        std::unique_ptr<QMenu> menu(bar.createShareMenu());
        ASSERT_TRUE(menu);
        ASSERT_EQ(menu->actions().at(2)->text(), QStringLiteral("Show in Files"));
        menu->actions().at(2)->trigger();
    };

    // No file manager answers on the bus: the folder is opened instead, and
    // here nothing can open it, which the window is told.
    showInFiles();
    // With no FileManager1 service, Show in Files falls back to opening the folder, fails, and
    // reports it once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return problems.count() == 1; }, 10000));
    EXPECT_TRUE(problems.at(0).at(0).toString().startsWith(QStringLiteral("Couldn't show")));

    // A file manager answers: it is asked to select the file.
    FakeFileManager fileManager;
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    const QString object = QStringLiteral("/org/freedesktop/FileManager1");
    // The object is registered before the service name is taken, so any call arriving once the
    // name exists finds an object to answer it.
    ASSERT_TRUE(bus.registerObject(object, &fileManager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(service));
    showInFiles();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fileManager.shown.isEmpty(); }, 10000));
    // The file manager is asked to show exactly the one file, by its file URL.
    EXPECT_EQ(fileManager.shown, QStringList{QUrl::fromLocalFile(file).toString()});
    // The name and object are released so that later tests on this bus find no file manager.
    bus.unregisterService(service);
    bus.unregisterObject(object);
}

#include "ExportBarTest.moc"
