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
#include "render/LogoImport.h"
#include "widgets/StyleEditor.h"
#include "support/ChildWidget.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QtEndian>

#include <gtest/gtest.h>

#include <zlib.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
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

/// A valid PNG of `extra` bytes more than its pixels need, carried in a
/// private chunk that readers skip: a large file that is quick to decode.
QByteArray paddedPng(qint64 extra)
{
    QImage logo(8, 8, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(extra), chunk.data());
    QByteArray body = QByteArrayLiteral("vlMr") + QByteArray(qsizetype(extra), '\0');
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))),
                          crc.data());
    return png.insert(png.size() - 12, chunk + body + crc); // before the end chunk
}

/// A colour JPEG whose frame is 8000 x 6000 (a 48-megapixel photo): a small
/// image's header patched, the rest of the frame filled by the decoder.
QByteArray photoOf48Megapixels()
{
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(QColor(30, 140, 60));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "JPEG");
    const qsizetype frame = jpeg.indexOf("\xff\xc0");
    qToBigEndian<quint16>(6000, jpeg.data() + frame + 5);
    qToBigEndian<quint16>(8000, jpeg.data() + frame + 7);
    return jpeg;
}

QByteArray logoFixture(const char *name)
{
    return test::readBytes(QStringLiteral(VELMORA_FIXTURES_DIR "/logos/") + QLatin1String(name));
}

TEST_F(DesktopFilesTest, ImagesAreHeldToTheLogoLimitsWhicheverWayTheyArrive)
{
    // A 28 MiB PNG once became the logo when dropped or handed over (the
    // picker stopped at 20 MB): its record came to 37 MiB, more than any
    // reader takes, and the code was gone after a restart.
    struct Row {
        const char *name;
        QByteArray bytes;
        const char *alert;  ///< said on open and drop
        const char *picker; ///< said by Add Image…
    };
    const Row rows[] = {
        {"big.png", paddedPng(28 * 1024 * 1024),
         "“big.png” could not be opened: the image is larger than 20 MB, the most a logo may have.",
         "That image is larger than 20 MB. Choose a smaller file."},
        {"bomb.jpg", logoFixture("progressive-30000-grey.jpg"),
         "“bomb.jpg” could not be opened: the image is 30,000 × 30,000 pixels, more than the 67 "
         "megapixels a logo may have.",
         "That image is 30,000 × 30,000 pixels, more than the 67 megapixels a logo may have. Choose a "
         "smaller image."},
    };
    const SavedCode kept = linkCode(QStringLiteral("Kept"), QStringLiteral("https://velmora.example/kept"));
    window.content()->openCode(kept);
    ASSERT_TRUE(window.content()->save());
    const SavedCode before = draft();
    auto *editor = window.findChild<StyleEditor *>();
    ASSERT_TRUE(editor);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = write(QString::fromLatin1(row.name), row.bytes);
        alerts.clear();
        files.open({path});
        files.drop({path});
        EXPECT_EQ(alerts, QStringList(2, QString::fromUtf8(row.alert)));
        editor->importLogo(path);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isImportingLogo(); }));
        EXPECT_EQ(editor->logoImportError(), QString::fromUtf8(row.picker));
        EXPECT_EQ(draft(), before) << "nothing changed";
    }

    // A 48-megapixel photo is taken as the logo, as the picker takes it.
    alerts.clear();
    const QByteArray photo = photoOf48Megapixels();
    files.open({write(QStringLiteral("photo.jpg"), photo)});
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'\n').toStdString();
    EXPECT_EQ(draft().style.logoData, photo);
    ASSERT_TRUE(window.content()->save());

    // After a restart every saved code is there.
    const CodeStore restarted(codesDir.path());
    EXPECT_EQ(restarted.codes().size(), store.codes().size());
    EXPECT_TRUE(restarted.unreadableFiles().isEmpty());
}

TEST_F(DesktopFilesTest, ACodeWhoseLogoIsOverTheLimitsOpensWithoutItAndSaysWhy)
{
    const QString path = dir.filePath(QStringLiteral("sent.velmoracode"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELMORA_FIXTURES_DIR "/logos/code-with-progressive-30000-logo.velmoracode"),
                            path));
    files.open({path});
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'\n').toStdString();
    EXPECT_EQ(draft().name, QStringLiteral("jpgbomb"));
    EXPECT_EQ(draft().style.logoData, logoFixture("progressive-30000-grey.jpg")) << "kept as it came";
    auto *reason = window.findChild<QLabel *>(QStringLiteral("logoUnreadableWarning.text"));
    ASSERT_TRUE(reason);
    EXPECT_EQ(reason->text(), QStringLiteral("The logo is 30,000 × 30,000 pixels, more than the 67 megapixels "
                                             "a logo may have, so the code is drawn without it."));
}

TEST_F(DesktopFilesTest, ALogoBeingReadNeverLandsOnAnotherCode)
{
    // The read of the first code's logo stalls (a slow mount) until the
    // second code is open; then it ends, and goes nowhere.
    const QString path = write(QStringLiteral("logo.png"), paddedPng(16));
    std::promise<void> release, done;
    std::shared_future<void> released = release.get_future().share();
    std::future<void> finished = done.get_future();
    auto *editor = window.findChild<StyleEditor *>();
    ASSERT_TRUE(editor);
    editor->logoReader()->setReadFunction([&, released](const QString &file, const std::atomic_bool *cancel) {
        released.wait();
        LogoImport read = readLogoFile(file, cancel);
        done.set_value();
        return read;
    });
    const SavedCode first = linkCode(QStringLiteral("First"), QStringLiteral("https://velmora.example/1"));
    const SavedCode second = linkCode(QStringLiteral("Second"), QStringLiteral("https://velmora.example/2"));
    window.content()->openCode(first);
    editor->importLogo(path);
    EXPECT_TRUE(editor->isImportingLogo());
    window.content()->openCode(second);
    EXPECT_FALSE(editor->isImportingLogo());
    release.set_value();
    finished.wait();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(draft(), second);
    EXPECT_FALSE(draft().style.hasLogo());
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

    // Paths past the request's size are not sent, only counted.
    second = std::thread([&] {
        accepted = SingleInstance::handOver(socket, {QStringLiteral("/tmp/small"), QString(1100 * 1024, u'x'), QString(8, u'y')});
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == 2; }, 5000));
    second.join();
    EXPECT_TRUE(accepted);
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received[1][0].toStringList(), QStringList{QStringLiteral("/tmp/small")});
    EXPECT_EQ(received[1][1].toInt(), 2);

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

/// A raw connection to `socket` that waits at most 10 s for an answer; -1
/// when it cannot be made.
int connectTo(const QString &socket)
{
    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socket);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const timeval wait{10, 0};
    if (client >= 0 && ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait)) == 0
        && ::connect(client, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0)
        return client;
    if (client >= 0)
        ::close(client);
    return -1;
}

/// What the instance says before it closes `client`: empty when it closes
/// it without a word.
QByteArray answerOf(int client)
{
    QByteArray answer;
    char buffer[16];
    ssize_t got;
    while ((got = ::recv(client, buffer, sizeof(buffer), 0)) > 0)
        answer.append(buffer, got);
    // Closed with the request unread, the connection is reset: closed all the same.
    if (got < 0 && errno != ECONNRESET)
        answer = "(no answer, still open)";
    ::close(client);
    return answer;
}

/// Runs `work` on a thread of its own while this thread's event loop (the
/// instance's) runs, until it ends.
void runBeside(const std::function<void()> &work)
{
    std::atomic_bool done{false};
    std::thread worker([&] {
        work();
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 20000));
    worker.join();
}

TEST(SingleInstance, OneOfTwoStartsAtOnceBecomesTheInstance)
{
    // Both find no instance; the lock decides, at once and for the
    // instance's life.
    QTemporaryDir runtime;
    const QString socket = runtime.filePath(QStringLiteral("velmora.socket"));
    auto first = std::make_unique<SingleInstance>(socket);
    SingleInstance second(socket);
    EXPECT_TRUE(first->claim());
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(first->claim()) << "still held";
    EXPECT_FALSE(second.claim());
    first.reset();
    EXPECT_TRUE(second.claim()) << "free once the instance ends";
    EXPECT_FALSE(SingleInstance(QString()).claim()) << "no runtime folder: nobody is the instance";

    // A start that arrives before the instance listens waits for it.
    bool accepted = false;
    std::thread late([&] { accepted = SingleInstance::handOver(socket, {QStringLiteral("/tmp/late.png")}, 5000); });
    QTest::qWait(200);
    ASSERT_TRUE(second.listen());
    QSignalSpy received(&second, &SingleInstance::filesReceived);
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == 1; }, 5000));
    late.join();
    EXPECT_TRUE(accepted);
}

TEST(SingleInstance, AHandOverIsBoundedInPathsBytesTimeAndConnections)
{
    QTemporaryDir runtime;
    const QString socket = runtime.filePath(QStringLiteral("velmora.socket"));
    HandOverLimits limits;
    limits.maxFiles = 3;
    limits.maxRequestBytes = 4096;
    limits.requestTime = std::chrono::milliseconds(300);
    limits.maxConnections = 2;
    SingleInstance instance(socket, nullptr, limits);
    ASSERT_TRUE(instance.listen());
    QSignalSpy received(&instance, &SingleInstance::filesReceived);

    // A start with more paths than one request takes sends the first ones
    // and the count of the rest.
    QStringList many;
    for (int i = 0; i < 10; ++i)
        many << QStringLiteral("/tmp/file %1.txt").arg(i);
    bool accepted = false;
    std::thread start([&] { accepted = SingleInstance::handOver(socket, many, 5000, limits); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == 1; }, 5000));
    start.join();
    EXPECT_TRUE(accepted);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0][0].toStringList(), many.first(3));
    EXPECT_EQ(received[0][1].toInt(), 7);

    // Requests past the limits are dropped unanswered: too many paths, too
    // many bytes, or too slow (half a request, then silence). Past two
    // connections at once the others are closed at once.
    const int tooMany = connectTo(socket);
    ASSERT_GE(tooMany, 0);
    ASSERT_EQ(::send(tooMany, "%2Fa\n%2Fb\n%2Fc\n%2Fd\n\n", 21, MSG_NOSIGNAL), 21);
    runBeside([&] { EXPECT_EQ(answerOf(tooMany), QByteArray()); });
    const int tooLarge = connectTo(socket);
    ASSERT_GE(tooLarge, 0);
    const QByteArray flood(5000, 'x');
    ASSERT_EQ(::send(tooLarge, flood.constData(), size_t(flood.size()), MSG_NOSIGNAL), flood.size());
    runBeside([&] { EXPECT_EQ(answerOf(tooLarge), QByteArray()); });
    const int held[] = {connectTo(socket), connectTo(socket), connectTo(socket)};
    for (const int each : held) {
        ASSERT_GE(each, 0);
        ASSERT_EQ(::send(each, "%2Fhalf", 7, MSG_NOSIGNAL), 7);
    }
    runBeside([&] {
        for (const int each : held)
            EXPECT_EQ(answerOf(each), QByteArray());
    });

    // Then the instance answers again, and nothing of the dropped requests
    // came through.
    runBeside([&] { accepted = SingleInstance::handOver(socket, {}, 5000, limits); });
    EXPECT_TRUE(accepted);
    EXPECT_EQ(received.size(), 2);
}

TEST(SingleInstance, TheSocketLivesOnlyInAPrivateFolderOfTheUser)
{
    QTemporaryDir home;
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    const QString cache = home.filePath(QStringLiteral("cache"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    const auto modeOf = [](const QString &path) {
        struct stat info {};
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
    };

    // A private runtime folder is used as it is.
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    EXPECT_EQ(SingleInstance::runtimeFolder(), runtime.path());
    EXPECT_TRUE(SingleInstance::defaultSocketPath().startsWith(runtime.path() + u'/'));

    // One others may enter (or none at all) gives way to a folder of our
    // own in the user's cache folder, made private; never the shared
    // temporary folder.
    ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0755), 0);
    const auto fallback = SingleInstance::runtimeFolder();
    ASSERT_TRUE(fallback);
    EXPECT_TRUE(fallback->startsWith(cache + u'/')) << fallback->toStdString();
    EXPECT_EQ(modeOf(*fallback), 0700u);
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(SingleInstance::runtimeFolder(), fallback);
    EXPECT_TRUE(SingleInstance::defaultSocketPath().startsWith(*fallback + u'/'));

    // That folder opened to others' writes (something may be planted in
    // it) is not used at all.
    ASSERT_EQ(::chmod(QFile::encodeName(*fallback).constData(), 0777), 0);
    EXPECT_FALSE(SingleInstance::runtimeFolder());
    EXPECT_TRUE(SingleInstance::defaultSocketPath().isEmpty());

    savedRuntime.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", savedRuntime);
    savedCache.isNull() ? qunsetenv("XDG_CACHE_HOME") : qputenv("XDG_CACHE_HOME", savedCache);
}

TEST_F(DesktopFilesTest, ManyUnusableFilesGiveOneAlertThatNamesThemAll)
{
    // `velmora ~/Downloads/*`: 300 files it cannot use, and more handed
    // over than a start may send.
    QStringList notes;
    for (int i = 0; i < 300; ++i)
        notes << write(QStringLiteral("note%1.txt").arg(i), "note");
    const SavedCode sent = linkCode(QStringLiteral("Menu"), QStringLiteral("https://menu.example"));
    notes.insert(150, writeRecord(QStringLiteral("menu.velmoracode"), sent));

    QSignalSpy done(&files, &DesktopFiles::batchesDone);
    files.openInBatches(notes, 12);
    EXPECT_TRUE(files.isOpeningInBatches());
    EXPECT_TRUE(alerts.isEmpty()) << "the window answers while the files are read";
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.size() == 1; }, 20000));
    EXPECT_EQ(draft(), sent) << "the usable file among them opened";
    ASSERT_EQ(alerts.size(), 1);
    const QStringList lines = alerts[0].split(u'\n');
    EXPECT_EQ(lines.size(), 1 + 300 + 1);
    EXPECT_TRUE(lines.first().contains(QStringLiteral("300 files"))) << lines.first().toStdString();
    for (int i = 0; i < 300; ++i)
        EXPECT_TRUE(alerts[0].contains(QStringLiteral("“note%1.txt”").arg(i)));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("12 more files"))) << lines[1].toStdString();

    // The same from the command line of the first start, synchronously.
    alerts.clear();
    files.open(notes.first(40));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].count(u'\n'), 40);

    // Past the bound of one run, the rest are counted, not read.
    alerts.clear();
    QStringList tooMany;
    for (int i = 0; i < DesktopFiles::maxFilesAtOnce + 500; ++i)
        tooMany << dir.filePath(QStringLiteral("missing%1.txt").arg(i));
    files.openInBatches(tooMany);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.size() == 2; }, 20000));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].split(u'\n').at(1).contains(QStringLiteral("500 more files"))) << alerts[0].toStdString();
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
