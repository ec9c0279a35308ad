#include "cli/CliOutput.h"

#include "base/PosixStreams.h"
#include "cli/CliText.h"

#include <QCoreApplication>

#include <cstring>
#include <unistd.h>

namespace velmora {

std::optional<CliFailure> writeStandardOutput(const QByteArray &bytes)
{
    if (const int error = writeAll(STDOUT_FILENO, bytes))
        return CliFailure{CliExit::cannotWrite,
                          CliText::tr("could not write to standard output: %1")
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
    (void)writeAll(STDERR_FILENO, line);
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
            (void)writeAll(STDERR_FILENO, line);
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
    (void)writeAll(STDERR_FILENO, text);
}

} // namespace velmora
