// main() for benchmarks that draw: Qt's image code wants a QGuiApplication,
// which runs offscreen so that no display is needed.

#include "BenchFixtures.h"

#include <QGuiApplication>

int main(int argc, char **argv)
{
    return velmora::bench::runBenchmarks<QGuiApplication>(argc, argv);
}
