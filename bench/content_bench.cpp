// encodedText for a typical payload of each kind; the editor recomputes it on
// every keystroke, so each should stay well under 2 microseconds.

#include "content/PayloadEncoding.h"
#include "content/PayloadKind.h"

#include <benchmark/benchmark.h>

using namespace velmora;

namespace {

// Fills the fields of every kind and then sets only kind, so one builder serves each benchmark.
// The values include spaces around them, separators such as ';', ',' and ':', line breaks, '&' and
// a non-ASCII 'é', so each kind's encoding does more than plain copying.
QRPayload typicalPayload(PayloadKind kind)
{
    QRPayload p;
    p.kind = kind;
    p.link.url = QStringLiteral("  example.com/menu/today  ");
    p.text.body = QStringLiteral("Meet at the north entrance at 7pm.\nBring the tickets.");
    p.wifi = {QStringLiteral("Cafe;Bar Guest"), QStringLiteral("correct horse: battery"),
              WiFiFields::Security::wpa, true};
    p.contact = {QStringLiteral("Ann"), QStringLiteral("Lee"),
                 QStringLiteral("Acme, Inc."), QStringLiteral("Director"),
                 QStringLiteral("+1 555 0100"), QStringLiteral("ann@acme.test"),
                 QStringLiteral("acme.test"), QStringLiteral("1 Main St; Springfield"),
                 QStringLiteral("Met at the fair\nCall after 5")};
    p.email = {QStringLiteral("hello@acme.test"), QStringLiteral("Order #42 & more"),
               QStringLiteral("Hi there,\nplease send the invoice. Thanks!")};
    p.sms = {QStringLiteral("+1 555 0100"), QStringLiteral("Running 10 minutes late")};
    p.phone = {QStringLiteral(" +44 20 7946 0958 ")};
    p.location = {QStringLiteral("38.8977"), QStringLiteral("-77.0365"),
                  QStringLiteral("Café & Studio")};
    return p;
}

void BM_encodedText(benchmark::State &state)
{
    // range(0) indexes allPayloadKinds, and the DenseRange below covers 0 to its size minus 1, so
    // each kind runs once.
    const auto kind = allPayloadKinds[static_cast<std::size_t>(state.range(0))];
    const QRPayload payload = typicalPayload(kind);
    // The kind's stored value becomes the row label, so the report names each kind instead of
    // showing a bare index.
    state.SetLabel(storedValue(kind).toStdString());
    for (auto _ : state)
        benchmark::DoNotOptimize(encodedText(payload));
}

} // namespace

BENCHMARK(BM_encodedText)->DenseRange(0, static_cast<int>(allPayloadKinds.size()) - 1);

BENCHMARK_MAIN();
