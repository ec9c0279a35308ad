// Start-up to the first window with a library of 10,000 codes, against a bare
// Qt window of the same size in the same run.
//
// BM_ProcessStartup runs whole processes, as a user starts them: the bare
// window (this program again, with --bare-window: a QApplication shows one
// empty window and quits once its first frame is on screen), the same from
// bare_qt_window, which links QtWidgets alone where this program maps every
// library of Velmora's, and velmora --quit-when-started over the library (its
// own data, settings and runtime folders, offscreen). Each writes "first
// frame" when its first frame is on screen. Timed: start to exit, and start
// to first frame; the target is velmora at most 2x the bare window.
// ratio_to_minimal_qt is the stricter figure: what Velmora's own libraries
// cost is on velmora's side.
//
// BM_FirstWindow stays in one process and times the part that depends on the
// library. One iteration builds what the application builds before its window shows
// (the code store, the style store, the command bus, the main window), shows
// the window and paints it once. loading:0 reads the library before the
// window is made; loading:1 reads it on a worker thread while the window
// shows, which is what the application does. The library is then let finish
// loading, untimed, so that no iteration pays for the one before.
//
// Counters: the median in milliseconds and, for the window, its ratio to the
// bare window's median (target: at most 2 with loading:1).

#include "BenchFixtures.h"
#include "FirstFrameWindow.h"

#include "app/CommandBus.h"
#include "app/MainWindow.h"
#include "library/SampleLibrary.h"
#include "library/CodeStore.h"
#include "library/ItemFiles.h"
#include "library/StyleStore.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QProcess>
#include <QTimer>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace velmora;

constexpr int libraryCodes = 10000;

/// <data home>/Velmora/Codes holds the library; settings and the runtime
/// folder sit beside it, so the benchmark touches nothing of the user's.
QTemporaryDir &home()
{
    static QTemporaryDir root;
    return root;
}

/// The nine samples (links, contacts, Wi-Fi, one with a logo ...) over and
/// over, each with an id and a name of its own, written once per run.
const QString &libraryFolder()
{
    static const QString folder = [] {
        const QString codes = home().filePath(QStringLiteral("data/Velmora/Codes"));
        QDir().mkpath(codes);
        const QList<SavedCode> samples = makeSamples(QDateTime::currentDateTimeUtc());
        for (int i = 0; i < libraryCodes; ++i) {
            SavedCode code = samples.at(i % samples.size());
            code.id = QUuid::createUuid();
            code.name = code.effectiveName() + QStringLiteral(" %1").arg(i);
            writeItem(code, codes, Durability::unsynced);
        }
        return codes;
    }();
    return folder;
}

double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0 : samples[samples.size() / 2];
}

double bareWindowMedian = 0;

void BM_BareWindow(benchmark::State &state)
{
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QWidget window;
        window.resize(MainWindow::defaultSize);
        window.show();
        benchmark::DoNotOptimize(window.grab());
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000.0);
        times.push_back(ms);
    }
    bareWindowMedian = median(times);
    state.counters["median_ms"] = bareWindowMedian;
}
BENCHMARK(BM_BareWindow)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FirstWindow(benchmark::State &state)
{
    const Loading loading = state.range(0) ? Loading::inBackground : Loading::now;
    const QString &folder = libraryFolder();
    QTemporaryDir styles;
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto store = std::make_unique<CodeStore>(folder, nullptr, loading);
        auto styleStore = std::make_unique<StyleStore>(styles.path());
        auto commands = std::make_unique<CommandBus>();
        auto window = std::make_unique<MainWindow>(store.get(), styleStore.get(), commands.get(), nullptr);
        window->show();
        benchmark::DoNotOptimize(window->grab());
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000.0);
        times.push_back(ms);

        // Untimed: the library fills in, as it would after the window showed.
        while (!store->isLoaded())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (store->codes().size() != libraryCodes)
            state.SkipWithError("the library did not load whole");
        QCoreApplication::processEvents();
        window.reset();
    }
    state.counters["median_ms"] = median(times);
    if (bareWindowMedian > 0)
        state.counters["ratio_to_bare_window"] = median(times) / bareWindowMedian;
}
BENCHMARK(BM_FirstWindow)
    ->ArgName("loading")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// Milliseconds from a process's start to its first frame ("first frame" on
/// its standard output) and to its exit; nothing when it failed.
struct ProcessTimes {
    double firstFrame = 0;
    double exit = 0;
};

std::optional<ProcessTimes> processTimes(const QString &program, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home().filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home().filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home().filePath(QStringLiteral("runtime")));
    environment.remove(QStringLiteral("VELMORA_SYNC_DIR"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    ProcessTimes times;
    while (times.firstFrame == 0) {
        if (!process.canReadLine() && !process.waitForReadyRead(60000))
            return std::nullopt;
        while (process.canReadLine() && times.firstFrame == 0)
            if (process.readLine() == "first frame\n")
                times.firstFrame = double(clock.nsecsElapsed()) / 1e6;
    }
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return std::nullopt;
    times.exit = double(clock.nsecsElapsed()) / 1e6;
    return times;
}

struct Medians {
    std::vector<double> firstFrame;
    std::vector<double> exit;
    void add(const ProcessTimes &times)
    {
        firstFrame.push_back(times.firstFrame);
        exit.push_back(times.exit);
    }
};

// Interleaved, so all see the same machine: bare window, minimal Qt, velmora,
// then minimal Qt, velmora, bare window, and so on: each round starts with
// the next program, so that none always runs right after the same other one.
// Both the whole process (start to exit) and its first frame.
void BM_ProcessStartup(benchmark::State &state)
{
    libraryFolder();
    QDir(home().path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(home().filePath(QStringLiteral("runtime")), QFileDevice::Permissions(0x7700));
    const QStringList windowSize{QString::number(MainWindow::defaultSize.width()),
                                 QString::number(MainWindow::defaultSize.height())};
    struct Program {
        QString path;
        QStringList arguments;
        Medians times;
    };
    std::array<Program, 3> programs{{
        {QCoreApplication::applicationFilePath(), {QStringLiteral("--bare-window")}, {}},
        {QStringLiteral(BARE_QT_WINDOW_PATH), windowSize, {}},
        {QStringLiteral(VELMORA_APP_PATH), {QStringLiteral("--quit-when-started")}, {}},
    }};
    Program &bare = programs[0];
    Program &minimal = programs[1];
    Program &velmora = programs[2];
    std::size_t round = 0;
    for (auto _ : state) {
        for (std::size_t k = 0; k < programs.size(); ++k) {
            Program &program = programs[(round + k) % programs.size()];
            const auto times = processTimes(program.path, program.arguments);
            if (!times) {
                state.SkipWithError("a process failed");
                return;
            }
            program.times.add(*times);
        }
        ++round;
        state.SetIterationTime(velmora.times.exit.back() / 1000.0);
    }
    state.counters["bare_window_median_ms"] = median(bare.times.exit);
    state.counters["minimal_qt_median_ms"] = median(minimal.times.exit);
    state.counters["velmora_median_ms"] = median(velmora.times.exit);
    state.counters["ratio"] = median(velmora.times.exit) / median(bare.times.exit);
    state.counters["ratio_to_minimal_qt"] = median(velmora.times.exit) / median(minimal.times.exit);
    state.counters["first_frame_ms"] = median(velmora.times.firstFrame);
    state.counters["first_frame_ratio"] = median(velmora.times.firstFrame) / median(bare.times.firstFrame);
    state.counters["first_frame_ratio_to_minimal_qt"] =
        median(velmora.times.firstFrame) / median(minimal.times.firstFrame);
}
BENCHMARK(BM_ProcessStartup)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

/// The baseline process: one empty window of the main window's size, shown
/// and painted.
int bareWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    FirstFrameWindow window;
    window.resize(MainWindow::defaultSize);
    window.show();
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--bare-window")
        return bareWindow(argc, argv);
    return velmora::bench::runBenchmarks<QApplication>(argc, argv);
}
