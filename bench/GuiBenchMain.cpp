// main() for benchmarks that draw: Qt's image code wants a QGuiApplication,
// which runs offscreen so that no display is needed.

#include <benchmark/benchmark.h>

#include <QGuiApplication>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
