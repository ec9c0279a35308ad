// The scan sweep: every shape pair, solid and gradient, at the sizes people
// export, with payloads of versions 3, 7 and 12 at levels M and H, read by
// zxing-cpp, ZBar and jsQR (the reader behind most web scanners, run by node
// beside the drawing, one process per batch of images). Every case at 4 or
// more pixels per module must read in all three.
//
// A representative subset always runs (each shape pair once, fill and level
// alternating, at 256 and 1024 pixels, versions 3 and 12). The whole cross
// product runs when VELMORA_SWEEP is set, as CI does.

#include "render/RasterRenderer.h"
#include "scan/ScanCheck.h"
#include "symbol/MatrixGenerator.h"
#include "symbol/MatrixReadBack.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {
namespace {

// The shortest link of the form https://vm.example/xxx... that needs
// exactly `version` at `level`.
QString payloadOfVersion(int version, Correction level)
{
    static std::map<std::pair<int, int>, QString> found;
    const auto key = std::make_pair(version, int(level));
    if (const auto it = found.find(key); it != found.end())
        return it->second;
    for (int length = 19; length < 1000; ++length) {
        const QString text = QStringLiteral("https://vm.example/").leftJustified(length, QLatin1Char('x'));
        const std::optional<QRMatrix> matrix = generateMatrix(text, level);
        if (matrix && matrix->size == 17 + 4 * version)
            return found[key] = text;
    }
    return {};
}

struct SweepCase {
    ModuleShape module;
    EyeShape eye;
    bool gradient;
    int pixels;
    int version;
    Correction level;

    QString name() const
    {
        return QStringLiteral("%1-%2-%3 %4px v%5-%6")
            .arg(storedValue(module), storedValue(eye),
                 gradient ? QStringLiteral("gradient") : QStringLiteral("solid"))
            .arg(pixels)
            .arg(version)
            .arg(storedValue(level));
    }
};

std::vector<SweepCase> sweepCases(bool full)
{
    std::vector<SweepCase> cases;
    int pair = 0;
    for (ModuleShape module : allModuleShapes)
        for (EyeShape eye : allEyeShapes) {
            if (full) {
                for (bool gradient : {false, true})
                    for (int pixels : {256, 512, 1024, 1500})
                        for (int version : {3, 7, 12})
                            for (Correction level : {Correction::medium, Correction::high})
                                cases.push_back({module, eye, gradient, pixels, version, level});
            } else {
                const bool gradient = (pair & 1) != 0;
                const Correction level = (pair & 2) != 0 ? Correction::high : Correction::medium;
                for (int pixels : {256, 1024})
                    for (int version : {3, 12})
                        cases.push_back({module, eye, gradient, pixels, version, level});
            }
            ++pair;
        }
    return cases;
}

QString jsqrModule()
{
    return QStringLiteral(VELMORA_JSQR_MODULE);
}

// jsQR reads the images in batches, each by a node process of its own that
// starts as soon as its batch is drawn: node reads one batch while the next
// is drawn and read by the linked readers, and only two batches of raw
// images are ever on disk or in memory.
class JsQRReader {
public:
    static constexpr std::size_t batchSize = 24;

    explicit JsQRReader(std::map<QString, int> *misses)
        : m_misses(misses)
    {
    }
    ~JsQRReader() { finish(); }

    void add(const QImage &image, const QByteArray &expected, const QString &name)
    {
        const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
        const QString path = m_folder.filePath(QStringLiteral("%1.rgba").arg(m_written++));
        QFile raw(path);
        ASSERT_TRUE(raw.open(QIODevice::WriteOnly)) << path.toStdString();
        for (int y = 0; y < rgba.height(); ++y)
            raw.write(reinterpret_cast<const char *>(rgba.constScanLine(y)), rgba.width() * 4);
        m_filling.manifest += QStringLiteral("%1 %2 %3\n").arg(rgba.width()).arg(rgba.height()).arg(path).toUtf8();
        m_filling.files << path;
        m_filling.expected.push_back(expected);
        m_filling.names << name;
        if (m_filling.files.size() == batchSize)
            startBatch();
    }

    void finish()
    {
        if (!m_filling.files.isEmpty())
            startBatch();
        collect();
    }

private:
    struct Batch {
        QByteArray manifest;
        QStringList files;
        std::vector<QByteArray> expected;
        QStringList names;
        std::unique_ptr<QProcess> node;
    };

    void startBatch()
    {
        collect(); // at most one batch in node at a time
        Batch batch = std::move(m_filling);
        m_filling = Batch{};
        const QString manifest = m_folder.filePath(QStringLiteral("manifest-%1.txt").arg(m_written));
        QFile file(manifest);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(batch.manifest);
        file.close();
        batch.files << manifest;
        batch.node = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VELMORA_JSQR_MODULE"), jsqrModule());
        batch.node->setProcessEnvironment(environment);
        batch.node->start(QStringLiteral("node"), {QStringLiteral(VELMORA_JSQR_SCRIPT), manifest});
        m_running = std::move(batch);
    }

    void collect()
    {
        if (!m_running)
            return;
        Batch batch = std::move(*m_running);
        m_running.reset();
        // No deadline of our own: ctest's timeout ends a stuck run.
        const bool done = batch.node->waitForFinished(-1) && batch.node->exitCode() == 0;
        EXPECT_TRUE(done) << "node failed: " << batch.node->readAllStandardError().toStdString();
        const QList<QByteArray> lines = batch.node->readAllStandardOutput().split('\n');
        for (std::size_t i = 0; i < batch.expected.size(); ++i) {
            const bool read = done && qsizetype(i) < lines.size() && lines[i] != "-"
                              && QByteArray::fromHex(lines[i]) == batch.expected[i];
            (*m_misses)[QStringLiteral("jsQR")] += read ? 0 : 1;
            EXPECT_TRUE(read) << "jsQR misses " << batch.names[int(i)].toStdString();
        }
        for (const QString &file : batch.files)
            QFile::remove(file);
    }

    QTemporaryDir m_folder;
    std::map<QString, int> *m_misses;
    int m_written = 0;
    Batch m_filling;
    std::optional<Batch> m_running;
};

void sweep(bool full)
{
    const bool haveJsQR = QFileInfo::exists(jsqrModule()) && !QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty();
    if (!haveJsQR)
        std::cout << "note: jsQR is not installed (./dev build installs it); reading with zxing-cpp and ZBar only\n";
    std::map<QString, int> misses;
    // Misses per shape pair and reader, for the summary.
    std::map<QString, std::map<QString, int>> missesByLook;
    int images = 0;
    {
        std::optional<JsQRReader> jsqr;
        if (haveJsQR)
            jsqr.emplace(&misses);
        for (const SweepCase &c : sweepCases(full)) {
            const QString text = payloadOfVersion(c.version, c.level);
            ASSERT_FALSE(text.isEmpty()) << c.name().toStdString();
            const QRMatrix matrix = *generateMatrix(text, c.level);
            QRStyle style;
            style.moduleShape = c.module;
            style.eyeShape = c.eye;
            style.gradientEnabled = c.gradient;
            style.correction = c.level;
            if (c.pixels < 4 * (matrix.size + 2 * style.quietZone))
                continue; // under 4 pixels per module: no promise
            const std::optional<QImage> rendered = renderImage(matrix, style, c.pixels);
            ASSERT_TRUE(rendered) << c.name().toStdString();
            const QImage image = onWhite(*rendered);
            const QByteArray expected = text.toUtf8();
            ++images;
            const QString look = QStringLiteral("%1/%2").arg(storedValue(c.module), storedValue(c.eye));
            for (ScanReader reader : allScanReaders) {
                const bool read = readQRCode(reader, image) == expected;
                misses[displayName(reader)] += read ? 0 : 1;
                missesByLook[look][displayName(reader)] += read ? 0 : 1;
                EXPECT_TRUE(read) << displayName(reader).toStdString() << " misses " << c.name().toStdString();
            }
            if (jsqr)
                jsqr->add(image, expected, c.name());
        }
    }
    std::cout << images << " images;";
    for (const auto &[reader, count] : misses)
        std::cout << " " << reader.toStdString() << " misses " << count << ";";
    std::cout << "\n";
    for (const auto &[look, byReader] : missesByLook)
        for (const auto &[reader, count] : byReader)
            if (count > 0)
                std::cout << "  " << look.toStdString() << ": " << reader.toStdString() << " misses " << count << "\n";
}

TEST(ScanSweep, RepresentativeCasesReadInAllThreeReaders)
{
    sweep(false);
}

TEST(ScanSweep, EveryCaseReadsInAllThreeReaders)
{
    if (qEnvironmentVariableIsEmpty("VELMORA_SWEEP"))
        GTEST_SKIP() << "the whole sweep runs with VELMORA_SWEEP=1 (CI sets it)";
    sweep(true);
}

} // namespace
} // namespace velmora
