// Reading a logo file: the rule every record follows (a regular file once
// links are resolved, its size checked before reading), the image limits,
// and a reader that nothing ever waits for.

#include "render/LogoImport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>
#include <sys/stat.h>

namespace velmora {
namespace {

QByteArray pngBytes()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return bytes;
}

QString write(const QTemporaryDir &dir, const char *name, const QByteArray &bytes)
{
    const QString path = dir.filePath(QLatin1String(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

const QString notRegular = QStringLiteral(
    "That isn't a file Velmora can read as an image: it is a folder, a pipe or a device.");

TEST(LogoImport, OnlyRegularFilesWithinTheLimitsAreRead)
{
    QTemporaryDir dir;
    const QByteArray png = pngBytes();
    const QString image = write(dir, "logo.png", png);
    const QString pipe = dir.filePath(QStringLiteral("pipe.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(image, dir.filePath(QStringLiteral("link.png"))));
    ASSERT_TRUE(QFile::link(pipe, dir.filePath(QStringLiteral("link-to-pipe.png"))));
    const QString huge = dir.filePath(QStringLiteral("huge.png"));
    {
        QFile file(huge); // sparse: its size says all, nothing is read
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(maxLogoFileBytes + 1));
    }
    QFile bomb(QStringLiteral(VELMORA_FIXTURES_DIR "/logos/progressive-30000-grey.jpg"));
    ASSERT_TRUE(bomb.open(QIODevice::ReadOnly));
    const QString bombPath = write(dir, "bomb.jpg", bomb.readAll());

    struct Row {
        QString path;
        std::optional<QByteArray> bytes;
        QString error;
    };
    const Row rows[] = {
        {image, png, {}},
        {dir.filePath(QStringLiteral("link.png")), png, {}},
        // A named pipe would block the open until someone writes to it.
        {pipe, std::nullopt, notRegular},
        {dir.filePath(QStringLiteral("link-to-pipe.png")), std::nullopt, notRegular},
        {dir.path(), std::nullopt, notRegular},
        {huge, std::nullopt, QStringLiteral("That image is larger than 20 MB. Choose a smaller file.")},
        {write(dir, "words.png", "just some words\n"), std::nullopt,
         QStringLiteral("That file isn't an image Velmora can read.")},
        {bombPath, std::nullopt,
         QStringLiteral("That image is 30,000 × 30,000 pixels, more than the 67 megapixels a logo may "
                        "have. Choose a smaller image.")},
        {dir.filePath(QStringLiteral("missing.png")), std::nullopt, QStringLiteral("No such file or directory")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        const LogoImport read = readLogoFile(row.path);
        EXPECT_EQ(read.bytes, row.bytes);
        EXPECT_EQ(read.error, row.error);
        EXPECT_FALSE(read.cancelled);
    }

    const std::atomic_bool cancelled = true;
    EXPECT_EQ(readLogoFile(image, &cancelled), (LogoImport{std::nullopt, {}, true}));
}

/// A read function standing in for a file on a stalled mount: reading
/// `stalledPath` waits until `release` is set, then reads as usual.
struct StalledFile {
    explicit StalledFile(QString path)
        : stalledPath(std::move(path))
    {
    }

    QString stalledPath;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> done;
    std::future<void> finished = done.get_future();

    LogoFileReader::ReadFunction function()
    {
        return [this](const QString &path, const std::atomic_bool *cancel) {
            if (path != stalledPath)
                return readLogoFile(path, cancel);
            released.wait();
            LogoImport read = readLogoFile(path, cancel);
            done.set_value();
            return read;
        };
    }
};

TEST(LogoFileReader, AStalledReadHoldsUpNothingAndIsNeverReported)
{
    QTemporaryDir dir;
    const QByteArray png = pngBytes();
    const QString stalled = write(dir, "stalled.png", png);
    const QString good = write(dir, "good.png", png + QByteArray());

    StalledFile file{stalled};
    LogoFileReader reader;
    reader.setReadFunction(file.function());
    QSignalSpy finished(&reader, &LogoFileReader::finished);
    reader.start(stalled);
    EXPECT_TRUE(reader.isReading());
    // The next choice starts at once: nothing waits for the stalled read.
    reader.start(good);
    ASSERT_TRUE(finished.wait());
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).value<LogoImport>().bytes, png);
    EXPECT_FALSE(reader.isReading());

    // Once the stalled read ends, its result goes nowhere.
    file.release.set_value();
    file.finished.wait();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(finished.count(), 1);
}

TEST(LogoFileReader, ADroppedReaderDoesNotWaitForItsRead)
{
    QTemporaryDir dir;
    const QString stalled = write(dir, "stalled.png", pngBytes());
    StalledFile file{stalled};
    {
        LogoFileReader reader;
        reader.setReadFunction(file.function());
        reader.start(stalled);
    } // as when the window closes: gone while the read is stuck
    file.release.set_value();
    file.finished.wait();
    QCoreApplication::sendPostedEvents(); // nothing is delivered to the dead reader
}

} // namespace
} // namespace velmora
