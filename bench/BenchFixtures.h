#pragma once

// What several benchmarks share: the version-10 symbol, the logo and styles
// they draw, and the main() of benchmarks that need a Qt application.

#include "style/QRStyle.h"
#include "symbol/QRMatrix.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

namespace velmora::bench {

/// 200 bytes at level M: a version-10 symbol, 57 x 57 modules.
const QRMatrix &version10Symbol();

/// A 256 x 256 PNG of an orange disc on transparency.
const QByteArray &discLogoPng();

/// Rounded eyes and a gradient over modules of `shape`, with the disc logo
/// when asked.
QRStyle gradientStyle(ModuleShape shape, bool withLogo);

/// Runs the registered benchmarks inside an `Application` (QGuiApplication
/// or QApplication) on the offscreen platform unless another is chosen.
template <typename Application>
int runBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace velmora::bench
