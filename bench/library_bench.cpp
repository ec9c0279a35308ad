// Library speed: loading folders of code files against the floor of reading
// the same bytes undecoded, the sidebar search over a large library, and one
// save with and without fsync.

#include "library/SampleLibrary.h"
#include "library/CodeStore.h"
#include "library/ItemFiles.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

using namespace velmora;

/// A folder of `count` code files, the samples over and over with fresh ids
/// (one in nine carries the sample logo). Built once per size.
const QString &libraryFolder(int count)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> folders;
    auto &folder = folders[count];
    if (!folder) {
        folder = std::make_unique<QTemporaryDir>();
        const QList<SavedCode> samples = makeSamples(QDateTime::currentDateTimeUtc());
        for (int i = 0; i < count; ++i) {
            SavedCode code = samples.at(i % samples.size());
            code.id = QUuid::createUuid();
            code.name += QStringLiteral(" %1").arg(i);
            code.updatedAt = code.updatedAt.addSecs(-i);
            writeItem(code, folder->path(), Durability::unsynced);
        }
    }
    static QString path;
    path = folder->path();
    return path;
}

void BM_LoadItems(benchmark::State &state)
{
    const QString folder = libraryFolder(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(loadItems<SavedCode>(folder));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadItems)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The floor: the same listing and reads, no decoding.
void BM_ReadBytesOnly(benchmark::State &state)
{
    const QString folder = libraryFolder(int(state.range(0)));
    for (auto _ : state) {
        qsizetype total = 0;
        forEachItemFile(folder, SavedCode::fileExtension,
                        [&](const QString &, const QByteArray &bytes) { total += bytes.size(); });
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadBytesOnly)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_FilteredShortQuery(benchmark::State &state)
{
    CodeStore store(libraryFolder(10000));
    store.filtered(QStringLiteral("st")); // the sidebar has searched before
    for (auto _ : state)
        benchmark::DoNotOptimize(store.filtered(QStringLiteral("st")));
}
BENCHMARK(BM_FilteredShortQuery)->Unit(benchmark::kMillisecond);

// The first search after the library was loaded builds every search text.
void BM_FilteredFirstSearch(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<CodeStore>(libraryFolder(10000));
        state.ResumeTiming();
        benchmark::DoNotOptimize(store->filtered(QStringLiteral("st")));
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FilteredFirstSearch)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SaveOne(benchmark::State &state)
{
    QTemporaryDir folder;
    const SavedCode code = makeSamples(QDateTime::currentDateTimeUtc()).at(3);
    const auto durability = state.range(0) ? Durability::synced : Durability::unsynced;
    for (auto _ : state)
        benchmark::DoNotOptimize(writeItem(code, folder.path(), durability));
}
BENCHMARK(BM_SaveOne)->ArgName("fsync")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
