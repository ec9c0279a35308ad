// The library sidebar with 1,000 saved codes: how long until the list is
// populated and painted, and how long each frame of scrolling takes (scroll a
// page, let one event-loop turn render waiting thumbnails, repaint).
//
// Two libraries: the nine samples added again and again (nine distinct
// thumbnails), and the same codes each given its own foreground colour, so
// every row scrolled into view needs a thumbnail of its own.
//
// Each benchmark reports the median and the slowest of its measurements in
// milliseconds as counters; the targets are a populated sidebar within
// 200 ms and no scrolling frame over 50 ms.

#include "BenchFixtures.h"

#include "app/LibrarySidebar.h"
#include "widgets/ThumbnailCache.h"
#include "library/CodeStore.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace velmora;

constexpr int libraryCodes = 1000;

// A library of libraryCodes codes in a folder that lives as long as the program.
struct Library {
    QTemporaryDir dir;
    std::unique_ptr<CodeStore> store;

    explicit Library(bool distinct)
    {
        const QString folder = dir.filePath(QStringLiteral("Codes"));
        QDir().mkpath(folder);
        store = std::make_unique<CodeStore>(folder);
        while (store->codes().size() < libraryCodes)
            store->addSamples();
        while (store->codes().size() > libraryCodes)
            store->deleteCode(store->codes().last().id);
        if (!distinct)
            return;
        const QList<SavedCode> codes = store->codes();
        for (qsizetype i = 0; i < codes.size(); ++i) {
            SavedCode code = codes.at(i);
            code.style.foreground.red = double(i % 250) / 1000.0;
            code.style.foreground.green = double(i / 250) / 100.0;
            store->save(code);
        }
    }
};

Library &library(bool distinct)
{
    static std::map<bool, std::unique_ptr<Library>> libraries;
    std::unique_ptr<Library> &entry = libraries[distinct];
    if (!entry)
        entry = std::make_unique<Library>(distinct);
    return *entry;
}

double milliseconds(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// CPU time of this thread: on a busy machine the wall clock also counts the
// time other processes held the core.
double threadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void reportSpread(benchmark::State &state, const char *prefix, std::vector<double> samples)
{
    if (samples.empty())
        return;
    std::sort(samples.begin(), samples.end());
    state.counters[std::string(prefix) + "median_ms"] = samples[samples.size() / 2];
    state.counters[std::string(prefix) + "max_ms"] = samples.back();
}

QListView *listOf(LibrarySidebar &sidebar)
{
    return sidebar.findChild<QListView *>(QStringLiteral("sidebar.list"));
}

// Waits until the rows on screen have their thumbnails.
void settleThumbnails(LibrarySidebar &sidebar)
{
    while (sidebar.thumbnails()->pendingCount() > 0)
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// A new sidebar over the library: model filled from the store, widgets laid
// out and the first frame painted (thumbnails still placeholders).
void BM_SidebarPopulate(benchmark::State &state)
{
    CodeStore &store = *library(state.range(0) != 0).store;
    std::vector<double> populate;
    std::vector<double> populateCpu;
    std::vector<double> thumbnails;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const double cpuStart = threadCpuMilliseconds();
        LibrarySidebar sidebar(&store);
        sidebar.resize(260, 720);
        sidebar.show();
        benchmark::DoNotOptimize(sidebar.grab());
        const double painted = milliseconds(clock);
        state.SetIterationTime(painted / 1000.0);
        populate.push_back(painted);
        populateCpu.push_back(threadCpuMilliseconds() - cpuStart);

        // Not part of the target: until the first screen of thumbnails is in.
        clock.restart();
        settleThumbnails(sidebar);
        thumbnails.push_back(milliseconds(clock));
    }
    reportSpread(state, "", populate);
    reportSpread(state, "cpu_", populateCpu);
    std::sort(thumbnails.begin(), thumbnails.end());
    state.counters["first_screen_thumbnails_ms"] = thumbnails[thumbnails.size() / 2];
}
BENCHMARK(BM_SidebarPopulate)
    ->ArgName("distinct")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One frame per iteration: scroll down a page (back to the top at the end),
// one turn of the event loop, repaint.
void BM_SidebarScrollFrame(benchmark::State &state)
{
    CodeStore &store = *library(state.range(0) != 0).store;
    LibrarySidebar sidebar(&store);
    sidebar.resize(260, 720);
    sidebar.show();
    QListView *list = listOf(sidebar);
    sidebar.grab();
    settleThumbnails(sidebar);
    QScrollBar *bar = list->verticalScrollBar();

    std::vector<double> frames;
    std::vector<double> framesCpu;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const double cpuStart = threadCpuMilliseconds();
        bar->setValue(bar->value() >= bar->maximum() ? 0 : bar->value() + bar->pageStep());
        QCoreApplication::processEvents();
        list->viewport()->repaint();
        const double frame = milliseconds(clock);
        state.SetIterationTime(frame / 1000.0);
        frames.push_back(frame);
        framesCpu.push_back(threadCpuMilliseconds() - cpuStart);
    }
    reportSpread(state, "", frames);
    reportSpread(state, "cpu_", framesCpu);
    state.counters["pages"] = double(bar->maximum()) / bar->pageStep();
}
BENCHMARK(BM_SidebarScrollFrame)
    ->ArgName("distinct")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return velmora::bench::runBenchmarks<QApplication>(argc, argv);
}
