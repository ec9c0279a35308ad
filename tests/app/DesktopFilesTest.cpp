// Files reaching the window from the desktop: opened from the command line or
// a second start, or dropped. Codes open as the draft (the library's copy when
// it holds the id), styles are offered as presets or applied when dropped,
// images become the logo, and unusable files change nothing. A second start
// hands its files to the first through the local socket.

#include "app/CommandBus.h"
#include "support/FileBytes.h"
#include "app/ContentView.h"
#include "app/DesktopFiles.h"
#include "app/DraftState.h"
#include "app/MainWindow.h"
#include "app/SingleInstance.h"
#include "library/CodeStore.h"
#include "library/ItemFiles.h"
#include "library/StyleStore.h"
#include "support/ChildWidget.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include <thread>

using namespace velmora;

namespace {

const QDateTime stamp = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC);

SavedCode linkCode(const QString &name, const QString &url)
{
    QRPayload payload;
    payload.kind = PayloadKind::link;
    payload.link.url = url;
    return SavedCode(QUuid::createUuid(), name, payload, QRStyle(), stamp, stamp);
}

class DesktopFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        files.setAlertPresenter([this](const QString &message) { alerts << message; });
        files.setAddStyleQuestion([this](const QString &name) {
            asked << name;
            return answer;
        });
    }

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(test::writeBytes(path, bytes));
        return path;
    }
    template <typename Item>
    QString writeRecord(const QString &name, const Item &item)
    {
        return write(name, *encodeItem(item));
    }
    const SavedCode &draft() { return window.content()->draft(); }

    QTemporaryDir dir, codesDir, stylesDir;
    CodeStore store{codesDir.path()};
    StyleStore styleStore{stylesDir.path()};
    CommandBus bus;
    MainWindow window{&store, &styleStore, &bus, nullptr};
    DesktopFiles files{window.content(), &store, &styleStore, &window};
    QStringList alerts, asked;
    bool answer = true;
};

TEST_F(DesktopFilesTest, ACodeFileOpensAsTheDraft)
{
    // Not in the library: a new unsaved code with the file's content, which
    // Save adds.
    const SavedCode sent = linkCode(QStringLiteral("Dinner Menu"), QStringLiteral("https://velmora.example/menu"));
    files.open({writeRecord(QStringLiteral("menu.velmoracode"), sent)});
    EXPECT_EQ(draft(), sent);
    EXPECT_TRUE(hasUnsavedChanges(draft(), storedVersion(store.codes(), sent.id)));
    EXPECT_TRUE(store.codes().isEmpty());
    window.content()->save();
    const std::optional<SavedCode> saved = storedVersion(store.codes(), sent.id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->name, sent.name);
    EXPECT_EQ(saved->payload, sent.payload);

    // In the library: the library's copy, not the older file.
    SavedCode older = sent;
    older.name = QStringLiteral("Old Menu");
    files.open({writeRecord(QStringLiteral("old.velmoracode"), older)});
    EXPECT_EQ(draft(), *saved);
    EXPECT_EQ(window.content()->selection(), sent.id);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'\n').toStdString();
}

TEST_F(DesktopFilesTest, AStyleIsOfferedWhenOpenedAndAppliedWhenDropped)
{
    QRStyle look;
    look.moduleShape = ModuleShape::dot;
    look.correction = Correction::high;
    const SavedStyle style(QUuid::createUuid(), QStringLiteral("Dots"), look, stamp, stamp);
    const QString path = writeRecord(QStringLiteral("dots.velmorastyle"), style);
    const qsizetype presets = styleStore.styles().size();

    answer = false;
    files.open({path});
    EXPECT_EQ(asked, QStringList{QStringLiteral("Dots")});
    EXPECT_EQ(styleStore.styles().size(), presets);

    answer = true;
    files.open({path, path});
    // The second time the file is the preset it made: that preset is shown
    // in the style manager, and nothing is asked or added.
    ASSERT_EQ(styleStore.styles().size(), presets + 1);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Dots"), QStringLiteral("Dots")}));
    auto *sheet = window.findChild<QDialog *>(QStringLiteral("styleManager"));
    ASSERT_TRUE(sheet && sheet->isVisible());
    auto *list = test::child<QListWidget>(*sheet, QStringLiteral("styleManager.list"));
    ASSERT_TRUE(list->currentItem());
    EXPECT_EQ(test::child<QLineEdit>(*list->itemWidget(list->currentItem()), QStringLiteral("styleRow.name"))->text(),
              QStringLiteral("Dots"));
    sheet->reject();

    // Another look under the same name is added beside the first, not over it.
    QRStyle other = look;
    other.moduleShape = ModuleShape::rounded;
    files.open({writeRecord(QStringLiteral("dots2.velmorastyle"),
                            SavedStyle(QUuid::createUuid(), QStringLiteral("Dots"), other, stamp, stamp))});
    ASSERT_EQ(styleStore.styles().size(), presets + 2);
    QStringList names;
    for (const SavedStyle &saved : styleStore.styles())
        names << saved.name;
    EXPECT_TRUE(names.contains(QStringLiteral("Dots")) && names.contains(QStringLiteral("Dots 2")))
        << names.join(u',').toStdString();

    const SavedCode before = draft();
    files.drop({path});
    EXPECT_EQ(draft().style, look);
    EXPECT_EQ(draft().payload, before.payload);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'\n').toStdString();
}

TEST_F(DesktopFilesTest, AnImageDroppedOnTheWindowBecomesTheLogo)
{
    QImage logo(40, 20, QImage::Format_ARGB32);
    logo.fill(Qt::red);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        logo.save(&buffer, "PNG");
    }
    const QString path = write(QStringLiteral("logo.png"), png);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    EXPECT_EQ(draft().style.logoData, png);
}

TEST_F(DesktopFilesTest, UnusableFilesAreNamedAndChangeNothing)
{
    const QString fifo = dir.filePath(QStringLiteral("pipe.velmoracode"));
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString huge = dir.filePath(QStringLiteral("huge.velmoracode"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(DesktopFiles::maxFileBytes + 1));
    }
    const struct {
        QString path;
        const char *says;
    } cases[] = {
        {write(QStringLiteral("broken.velmoracode"), "{\"id\": "), "broken.velmoracode"},
        {write(QStringLiteral("wrong.velmorastyle"), "{\"name\": \"No id\"}"), "not a valid Velmora style"},
        {write(QStringLiteral("notes.txt"), "just text"), "notes.txt"},
        {fifo, "regular file"},
        {huge, "32 MiB"},
        {dir.filePath(QStringLiteral("gone.velmoracode")), "does not exist"},
        {dir.path(), "regular file"},
    };
    const SavedCode before = draft();
    const qsizetype presets = styleStore.styles().size();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        alerts.clear();
        files.open({c.path});
        files.drop({c.path});
        ASSERT_EQ(alerts.size(), 2);
        EXPECT_TRUE(alerts[0].contains(QString::fromUtf8(c.says))) << alerts[0].toStdString();
        EXPECT_EQ(draft(), before);
        EXPECT_EQ(styleStore.styles().size(), presets);
        EXPECT_TRUE(asked.isEmpty());
    }
}

TEST(SingleInstance, ASecondStartHandsItsFilesToTheFirst)
{
    QTemporaryDir runtime;
    const QString socket = runtime.filePath(QStringLiteral("velmora.socket"));
    EXPECT_FALSE(SingleInstance::handOver(socket, {QStringLiteral("/tmp/a.velmoracode")}, 500));

    SingleInstance first(socket);
    ASSERT_TRUE(first.listen());
    QSignalSpy received(&first, &SingleInstance::filesReceived);
    const QStringList handed{QStringLiteral("/tmp/Menu 1.velmoracode"), QStringLiteral("/tmp/odd\nname.png")};
    bool accepted = false;
    // The client blocks while the server answers on this thread's event loop,
    // so it runs on a thread of its own.
    std::thread second([&] { accepted = SingleInstance::handOver(socket, handed); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == 1; }, 5000));
    second.join();
    EXPECT_TRUE(accepted);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0][0].toStringList(), handed);
    // Only the user may connect.
    EXPECT_EQ(QFileInfo(socket).permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());

    // A request past the size limit is dropped, and the next one is heard.
    bool oversizedAccepted = true;
    std::thread flood([&] {
        oversizedAccepted = SingleInstance::handOver(socket, {QString(600 * 1024, u'x'), QString(600 * 1024, u'y')}, 3000);
    });
    QTest::qWait(50);
    second = std::thread([&] { accepted = SingleInstance::handOver(socket, {}); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == 2; }, 5000));
    second.join();
    flood.join();
    EXPECT_FALSE(oversizedAccepted);
    EXPECT_TRUE(accepted);
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received[1][0].toStringList(), QStringList());

    // No socket can have a path this long; neither side pretends.
    const QString tooLong = runtime.filePath(QString(120, u's'));
    EXPECT_FALSE(SingleInstance::handOver(tooLong, {}, 500));
    EXPECT_FALSE(SingleInstance(tooLong).listen());

    // A socket left behind by a crashed instance is taken over.
    SingleInstance crashedLeftover(runtime.filePath(QStringLiteral("stale.socket")));
    {
        QFile stale(runtime.filePath(QStringLiteral("stale.socket")));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(crashedLeftover.listen());
}

TEST(SingleInstance, OutOfDescriptorsItWaitsInsteadOfSpinningThenAnswers)
{
#if defined(__SANITIZE_ADDRESS__) // the sanitizer build
    GTEST_SKIP() << "the sanitizers' own checks need file descriptors, which this test takes away";
#endif
    QTemporaryDir runtime;
    const QString socket = runtime.filePath(QStringLiteral("velmora.socket"));
    SingleInstance first(socket);
    ASSERT_TRUE(first.listen());
    QSignalSpy received(&first, &SingleInstance::filesReceived);

    // A second start's connection, made while descriptors remain.
    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(client, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socket);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));

    // Then none are left: the limit comes down to what is open, and every
    // free number below it is taken.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int next = ::dup(client);
    ASSERT_GE(next, 0);
    rlimit lowered = saved;
    lowered.rlim_cur = rlim_t(next) + 1;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    std::vector<int> fillers{next};
    for (int fd; (fd = ::dup(client)) >= 0;)
        fillers.push_back(fd);

    ASSERT_EQ(::connect(client, reinterpret_cast<const sockaddr *>(&address), sizeof(address)), 0);
    ASSERT_EQ(::send(client, "\n", 1, MSG_NOSIGNAL), 1);
    QTest::qWait(50);
    EXPECT_EQ(received.size(), 0);
    const QList<QSocketNotifier *> notifiers = first.findChildren<QSocketNotifier *>();
    ASSERT_EQ(notifiers.size(), 1);
    EXPECT_FALSE(notifiers.first()->isEnabled()) << "it stopped listening for a moment";

    for (int fd : fillers)
        ::close(fd);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == 1; }, 5000)) << "the waiting start is answered";
    char answer[8] = {};
    EXPECT_EQ(::recv(client, answer, sizeof(answer), 0), 3);
    EXPECT_EQ(QByteArray(answer), QByteArray("ok\n"));
    ::close(client);
}

} // namespace
