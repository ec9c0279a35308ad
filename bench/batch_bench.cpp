// Batch speed and memory: velmora-cli batch over a table of links against a
// shell-style loop of one velmora-cli export process per row, both as real
// processes, and the batch's peak resident memory at 1,000 and 10,000 rows.
// Counters: per_row_ms (wall time per row) and peak_rss_mb (of the child).

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace {

const char *const cliPath = VELMORA_CLI_PATH;

/// A table of `rows` distinct links, written once per row count.
QString table(QTemporaryDir &dir, int rows)
{
    const QString path = dir.filePath(QStringLiteral("links-%1.csv").arg(rows));
    if (QFile::exists(path))
        return path;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("kind,url\n");
    for (int row = 1; row <= rows; ++row)
        file.write(QStringLiteral("link,https://velmora.example/menu?table=%1\n").arg(row).toUtf8());
    return path;
}

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

struct ChildRun {
    bool ok = false;
    long peakKilobytes = 0;
};

/// Runs the CLI with `arguments`, output discarded, and waits for it.
ChildRun runChild(const QStringList &arguments)
{
    std::vector<QByteArray> owned;
    owned.push_back(QByteArray(cliPath));
    for (const QString &argument : arguments)
        owned.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &argument : owned)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        execv(cliPath, argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return {};
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, usage.ru_maxrss};
}

void BM_BatchProcess(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const QString size = QString::number(state.range(1));
    const QString csv = table(workDir(), rows);
    const QString out = workDir().filePath(QStringLiteral("batch-%1-%2").arg(rows).arg(size));
    long peak = 0;
    double milliseconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(out).removeRecursively();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const ChildRun run = runChild({"batch", csv, "--out", out, "--size", size});
        milliseconds += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!run.ok)
            state.SkipWithError("velmora-cli batch failed");
        peak = std::max(peak, run.peakKilobytes);
    }
    state.counters["per_row_ms"] = milliseconds / (double(state.iterations()) * rows);
    state.counters["peak_rss_mb"] = double(peak) / 1024.0;
}

void BM_ExportProcessLoop(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const QString size = QString::number(state.range(1));
    const QString out = workDir().filePath(QStringLiteral("loop"));
    QDir().mkpath(out);
    double milliseconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int row = 1; row <= rows; ++row) {
            const ChildRun run = runChild({"export", "--kind", "link", "--field",
                                           QStringLiteral("url=https://velmora.example/menu?table=%1").arg(row),
                                           "--format", "png", "--size", size, "--output",
                                           QDir(out).filePath(QStringLiteral("%1.png").arg(row))});
            if (!run.ok)
                state.SkipWithError("velmora-cli export failed");
        }
        milliseconds += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["per_row_ms"] = milliseconds / (double(state.iterations()) * rows);
}

// Per-row time: 1,000 rows of 1024-pixel PNGs in one batch against 100 export
// processes (the loop's per-row cost does not depend on how many rows).
BENCHMARK(BM_BatchProcess)->Args({1000, 1024})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ExportProcessLoop)->Args({100, 1024})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
// Memory against length: small images keep 10,000 rows affordable; what
// would grow with the table is the reading and the bookkeeping, not the image.
BENCHMARK(BM_BatchProcess)->Args({1000, 128})->Args({10000, 128})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
