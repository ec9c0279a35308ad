/*
 * Reads a logo file the user chose and turns any failure into a localised sentence, and runs that
 * read on a detached thread so the UI thread never waits. readLogoFile reads the file under the
 * size limit, looks at the cancel flag, then asks logoRefusal whether the bytes are a logo within
 * the limits. LogoFileReader shares one Run with each worker thread. The worker calls the read
 * function, then posts its result to the UI thread only if the Run still names the reader. deliver
 * passes on only the result of the current Run.
 */
#include "render/LogoImport.h"

#include "base/RegularFile.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMetaObject>

#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

namespace velmora {
namespace {

// This file's messages, in the "LogoImport" translation context.
struct LogoImportText {
    Q_DECLARE_TR_FUNCTIONS(LogoImport)
};

QString refusalText(const LogoRefusal &refusal)
{
    // The notAnImage case breaks out of the switch, so it gets the general sentence below.
    switch (refusal.reason) {
    case LogoRefusal::Reason::notAnImage:
        break;
    case LogoRefusal::Reason::tooManyPixels:
        return LogoImportText::tr("That image is %1 pixels, more than the %2 megapixels a logo may have. "
                                  "Choose a smaller image.")
            .arg(pixelSizeText(refusal.size))
            .arg(maxLogoMegapixels());
    case LogoRefusal::Reason::tooMuchMemory:
        return LogoImportText::tr("Reading that image (a progressive JPEG of %1 pixels) would take more than %2 MB "
                                  "of memory. Choose a smaller image.")
            .arg(pixelSizeText(refusal.size))
            .arg(maxLogoDecoderBytes / (1024 * 1024));
    case LogoRefusal::Reason::tooManyScans:
        return LogoImportText::tr("Reading that image (a progressive JPEG of %1 pixels in %2 scans) would take too "
                                  "long. Choose a smaller image.")
            .arg(pixelSizeText(refusal.size), QLocale().toString(refusal.scans));
    }
    return LogoImportText::tr("That file isn't an image Velmora can read.");
}

} // namespace

QString pixelSizeText(QSize size)
{
    const QLocale locale;
    return QCoreApplication::translate("LogoImport", "%1 × %2")
        .arg(locale.toString(size.width()), locale.toString(size.height()));
}

int maxLogoMegapixels()
{
    // Rounded to the nearest whole megapixel: 8192 × 8192 = 67,108,864 pixels gives 67.
    return int(std::lround(double(maxLogoImagePixels) / 1e6));
}

LogoImport readLogoFile(const QString &path, const std::atomic_bool *cancel)
{
    RegularFileRead read = readRegularFile(path, maxLogoFileBytes, cancel);
    if (!read.bytes) {
        switch (read.failure) {
        case RegularFileFailure::system:
            return {std::nullopt, QString::fromLocal8Bit(std::strerror(read.systemError)), false};
        case RegularFileFailure::notRegularFile:
            return {std::nullopt, LogoImportText::tr("That isn't a file Velmora can read as an image: it is a folder, "
                                                     "a pipe or a device."),
                    false};
        case RegularFileFailure::tooLarge:
            return {std::nullopt, LogoImportText::tr("That image is larger than 20 MB. Choose a smaller file."), false};
        case RegularFileFailure::outOfMemory:
            return {std::nullopt, LogoImportText::tr("There is not enough memory to read that file."), false};
        case RegularFileFailure::cancelled:
            return {std::nullopt, {}, true};
        }
    }
    // The file may be read whole before the flag is seen, so it is checked again here, ahead of
    // the decoding that logoRefusal does.
    if (cancel && cancel->load())
        return {std::nullopt, {}, true};
    if (const std::optional<LogoRefusal> refusal = logoRefusal(*read.bytes))
        return {std::nullopt, refusalText(*refusal), false};
    return {std::move(read.bytes), {}, false};
}

// One read in flight: what the worker shares with the reader that started
// it. Dropping the read clears `reader` under the mutex, so a worker that
// finishes later reports to nobody.
struct LogoFileReader::Run {
    // Set by cancel and read by the worker's read function, so it is atomic rather than guarded by
    // the mutex.
    std::atomic_bool cancelled = false;
    std::mutex mutex;
    LogoFileReader *reader = nullptr;
};

LogoFileReader::LogoFileReader(QObject *parent)
    : QObject(parent)
    , m_read(readLogoFile)
{
}

LogoFileReader::~LogoFileReader()
{
    cancel();
}

void LogoFileReader::setReadFunction(ReadFunction read)
{
    m_read = std::move(read);
}

void LogoFileReader::start(const QString &path)
{
    cancel();
    // Each start gets a fresh Run, so a result still queued from an earlier Run fails the
    // comparison in deliver.
    auto run = std::make_shared<Run>();
    run->reader = this;
    m_current = run;
    // A thread of its own rather than a pool's: a pool is waited for when
    // the application ends, and a read stuck in the kernel would hold up
    // quitting. Detached, it ends with the process at the latest.
    std::thread([run, path, read = m_read] {
        const LogoImport result = read(path, &run->cancelled);
        // The lock is held while the result is posted, so cancel cannot clear `reader` between the
        // check and the post.
        const std::lock_guard lock(run->mutex);
        if (LogoFileReader *reader = run->reader)
            QMetaObject::invokeMethod(
                reader, [reader, run, result] { reader->deliver(run, result); }, Qt::QueuedConnection);
    }).detach();
}

void LogoFileReader::cancel()
{
    if (!m_current)
        return;
    // The flag is raised before the lock is taken, so the read can stop at its next check without
    // waiting for the mutex.
    m_current->cancelled = true;
    {
        const std::lock_guard lock(m_current->mutex);
        m_current->reader = nullptr;
    }
    m_current.reset();
}

void LogoFileReader::deliver(const std::shared_ptr<Run> &run, const LogoImport &result)
{
    // A result may have been posted just before its Run was dropped, or a newer read may have
    // started since; either way it does not match m_current and is ignored.
    if (run != m_current)
        return;
    m_current.reset();
    emit finished(result);
}

} // namespace velmora
