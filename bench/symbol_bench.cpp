// generateMatrix against the bare libqrencode call it wraps, on the same
// bytes: the wrapper's own work (UTF-8 conversion, copying the modules into
// a QRMatrix) should stay within a fifth of the encoding time.

#include "symbol/MatrixGenerator.h"

#include <benchmark/benchmark.h>
#include <qrencode.h>

#include <QByteArray>
#include <QString>

namespace {

using velmora::Correction;

QString url40()
{
    // left(40) trims the literal to exactly 40 characters, so the short case has a fixed length.
    return QStringLiteral("https://velmora.example/menu/table-12?q=1").left(40);
}

QString text2000()
{
    const QString sentence = QStringLiteral("Scan me at the front desk, room 42, before 9:30. ");
    // Whole sentences are appended until the text reaches at least 2000 characters, then cut to
    // exactly 2000.
    QString text;
    while (text.size() < 2000)
        text += sentence;
    return text.left(2000);
}

QRecLevel rawLevel(Correction correction)
{
    // Any correction other than low maps to level M; only low and medium are benchmarked.
    return correction == Correction::low ? QR_ECLEVEL_L : QR_ECLEVEL_M;
}

void generate(benchmark::State &state, const QString &text, Correction correction)
{
    for (auto _ : state) {
        auto matrix = velmora::generateMatrix(text, correction);
        benchmark::DoNotOptimize(matrix);
        if (!matrix)
            state.SkipWithError("no matrix");
    }
}

void rawEncode(benchmark::State &state, const QString &text, Correction correction)
{
    // The UTF-8 conversion happens once, outside the timed loop, so the gap between the paired
    // runs includes the conversion generateMatrix pays on each call.
    const QByteArray bytes = text.toUtf8();
    for (auto _ : state) {
        // Version 0 lets libqrencode choose the smallest version that fits, with the bytes encoded
        // in 8-bit mode.
        QRcode *code = QRcode_encodeString(bytes.constData(), 0, rawLevel(correction), QR_MODE_8, 1);
        benchmark::DoNotOptimize(code);
        if (!code)
            state.SkipWithError("no symbol");
        QRcode_free(code);
    }
}

} // namespace

// Each pair shares text and level, so comparing their times isolates the wrapper's overhead.
BENCHMARK_CAPTURE(generate, url40_M, url40(), Correction::medium)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(rawEncode, url40_M, url40(), Correction::medium)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(generate, text2000_L, text2000(), Correction::low)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(rawEncode, text2000_L, text2000(), Correction::low)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
