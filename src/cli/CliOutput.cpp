#include "cli/CliOutput.h"

#include <QCoreApplication>

#include <cerrno>
#include <fcntl.h>
#include <cstring>
#include <unistd.h>

namespace velmora {

namespace {

/// Writes every byte to `fd`, retrying after interruptions and short writes;
/// 0 on success, else the errno of the failed write.
int writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        size -= written;
    }
    return 0;
}

} // namespace

std::optional<CliFailure> writeStandardOutput(const QByteArray &bytes)
{
    if (const int error = writeAll(STDOUT_FILENO, bytes.constData(), bytes.size()))
        return CliFailure{CliExit::cannotWrite,
                          QCoreApplication::translate("VelmoraCli",
                                                      "could not write to standard output: %1")
                              .arg(QString::fromLocal8Bit(std::strerror(error)))};
    return std::nullopt;
}

void printMessage(const QString &message)
{
    // A message quotes file names and values as given, which may hold line
    // breaks; it still has to stay on one line for scripts that read it.
    QString oneLine = message;
    for (QChar &c : oneLine)
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    const QByteArray line = QByteArrayLiteral("velmora-cli: ") + oneLine.toUtf8() + '\n';
    // Nothing sensible is left to do when standard error itself fails.
    (void)writeAll(STDERR_FILENO, line.constData(), line.size());
}

void silenceLibraryNotes()
{
    // Notes that image plugins print through Qt (libpng on a broken logo,
    // which is simply left out) would mix with the one-line messages.
    // Critical and fatal reports still reach standard error, and so does
    // anything written to it directly: crash and sanitizer reports.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
        if (type == QtCriticalMsg || type == QtFatalMsg) {
            const QByteArray line = qFormatLogMessage(type, context, message).toLocal8Bit() + '\n';
            (void)writeAll(STDERR_FILENO, line.constData(), line.size());
        }
    });
}

} // namespace velmora

namespace velmora {

bool messagesGoToTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

void showProgress(const QString &line)
{
    // Carriage return and "erase to end of line" keep one line updating in place.
    const QByteArray text = line.isEmpty() ? QByteArrayLiteral("\n")
                                           : "\r" + line.toUtf8() + "\x1b[K";
    (void)writeAll(STDERR_FILENO, text.constData(), text.size());
}

} // namespace velmora
