#pragma once

// Runs velmora-cli as a separate process and collects what it printed.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace velmora::test {

struct CliRun {
    int exitCode = -1; ///< -1 when the process did not start or crashed
    QByteArray out;
    QByteArray err;
};

/// Runs the CLI with `arguments`, `input` on its standard input, and its
/// standard output sent to `stdoutFile` when one is named.
inline CliRun runCli(const QStringList &arguments, const QByteArray &input = {},
                     const QString &stdoutFile = {})
{
    QProcess process;
    if (!stdoutFile.isEmpty())
        process.setStandardOutputFile(stdoutFile);
    process.start(QStringLiteral(VELMORA_CLI_PATH), arguments);
    if (!process.waitForStarted())
        return {};
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    CliRun run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

} // namespace velmora::test
