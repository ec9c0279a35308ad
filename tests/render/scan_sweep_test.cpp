// The scan sweep: every shape pair, solid and gradient, at the sizes people
// export, with payloads of versions 3, 7 and 12 at levels M and H, read by
// zxing-cpp, ZBar and jsQR (the reader behind most web scanners, run by node
// in one process for all images). Every case at 4 or more pixels per module
// must read in all three.
//
// A representative subset always runs (each shape pair once, fill and level
// alternating, at 256 and 1024 pixels, versions 3 and 12). The whole cross
// product runs when VELMORA_SWEEP is set, as CI does.

#include "render/RasterRenderer.h"
#include "render/ScanCheck.h"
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
#include <vector>

namespace velmora {
namespace {

const char *moduleName(ModuleShape shape)
{
    static const char *names[] = {"square", "rounded", "dot", "diamond"};
    return names[int(shape)];
}

const char *eyeName(EyeShape shape)
{
    static const char *names[] = {"square", "rounded", "circle", "leaf"};
    return names[int(shape)];
}

// The shortest link of the form https://vm.example/xxx... that needs
// exactly `version` at `level`.
QString payloadOfVersion(int version, Correction level)
{
    static std::map<std::pair<int, int>, QString> found;
    const auto key = std::make_pair(version, int(level));
    if (const auto it = found.find(key); it != found.end())
        return it->second;
    // 19 is the length of the bare prefix, and leftJustified pads with 'x' up to length, so
    // lengths grow one character at a time and the first hit is the shortest text. A symbol is 17
    // + 4 × version modules wide: version 3 is 29, 7 is 45, 12 is 65.
    for (int length = 19; length < 1000; ++length) {
        const QString text = QStringLiteral("https://vm.example/").leftJustified(length, QLatin1Char('x'));
        const std::optional<QRMatrix> matrix = generateMatrix(text, level);
        // A text too long for any version gives no matrix and is passed over like a wrong size.
        if (matrix && matrix->size == 17 + 4 * version)
            return found[key] = text;
    }
    // No length below 1000 matched; the empty text makes sweep's ASSERT_FALSE stop with the case's
    // name.
    return {};
}

// One image to render and read: shapes, fill, output size in pixels, payload version and
// correction level.
struct SweepCase {
    ModuleShape module;
    EyeShape eye;
    bool gradient;
    int pixels;
    int version;
    Correction level;

    // Labels failures as module-eye-fill, pixel size, version and then the level's stored value,
    // as in "dot-leaf-gradient 1024px v12-" followed by that value.
    QString name() const
    {
        return QStringLiteral("%1-%2-%3 %4px v%5-%6")
            .arg(QLatin1String(moduleName(module)), QLatin1String(eyeName(eye)),
                 gradient ? QStringLiteral("gradient") : QStringLiteral("solid"))
            .arg(pixels)
            .arg(version)
            .arg(storedValue(level));
    }
};

// Full mode gives each shape pair 2 fills × 4 sizes × 3 versions × 2 levels = 48 cases; the subset
// gives each pair 2 sizes × 2 versions = 4 cases with one fill and one level.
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
                // Bit 0 of the pair count picks the fill and bit 1 the level, so successive pairs
                // cycle solid/M, gradient/M, solid/H, gradient/H.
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
    // A string macro set by the build; sweep checks that this path exists, and the node script
    // receives it through the environment.
    return QStringLiteral(VELMORA_JSQR_MODULE);
}

// jsQR's reading of each image, in order; empty when node or jsQR is missing.
std::vector<std::optional<QByteArray>> readWithJsQR(const std::vector<QImage> &images, const QString &folder)
{
    // One "width height path" line per image, in image order, which is also the order the results
    // come back in.
    QFile manifest(folder + QStringLiteral("/manifest.txt"));
    if (!manifest.open(QIODevice::WriteOnly))
        return {};
    for (std::size_t i = 0; i < images.size(); ++i) {
        const QImage rgba = images[i].convertToFormat(QImage::Format_RGBA8888);
        const QString path = folder + QStringLiteral("/%1.rgba").arg(i);
        QFile raw(path);
        if (!raw.open(QIODevice::WriteOnly))
            return {};
        // Exactly width × 4 bytes per row, top to bottom, so the file holds only RGBA pixels: 256
        // px gives 1024 bytes a row, 262144 in all.
        for (int y = 0; y < rgba.height(); ++y)
            raw.write(reinterpret_cast<const char *>(rgba.constScanLine(y)), rgba.width() * 4);
        manifest.write(QStringLiteral("%1 %2 %3\n").arg(rgba.width()).arg(rgba.height()).arg(path).toUtf8());
    }
    // Closing flushes the manifest before node opens it.
    manifest.close();

    QProcess node;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELMORA_JSQR_MODULE"), jsqrModule());
    node.setProcessEnvironment(environment);
    node.start(QStringLiteral("node"), {QStringLiteral(VELMORA_JSQR_SCRIPT), manifest.fileName()});
    // Waits up to 600000 ms for the whole batch; a timeout or non-zero exit records a failure and
    // returns an empty list, which then fails sweep's size check.
    if (!node.waitForFinished(600'000) || node.exitCode() != 0) {
        ADD_FAILURE() << "node failed: " << node.readAllStandardError().toStdString();
        return {};
    }
    std::vector<std::optional<QByteArray>> results;
    // Each line is "-" for no read or the hex of the decoded bytes; reading stops at one line per
    // image, so the empty piece after the last newline is dropped.
    for (const QByteArray &line : node.readAllStandardOutput().split('\n')) {
        if (results.size() == images.size())
            break;
        results.push_back(line == "-" ? std::nullopt : std::optional<QByteArray>(QByteArray::fromHex(line)));
    }
    return results;
}

void sweep(bool full)
{
    // jsQR needs both the module file and node on the PATH; without either, the other readers
    // still run.
    const bool haveJsQR = QFileInfo::exists(jsqrModule()) && !QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty();
    if (!haveJsQR)
        std::cout << "note: jsQR is not installed (./dev build installs it); reading with zxing-cpp and ZBar only\n";
    std::vector<SweepCase> cases;
    std::vector<QImage> images;
    std::vector<QByteArray> expected;
    for (const SweepCase &c : sweepCases(full)) {
        const QString text = payloadOfVersion(c.version, c.level);
        ASSERT_FALSE(text.isEmpty()) << c.name().toStdString();
        // payloadOfVersion returns non-empty text only after generateMatrix gave a matrix for it
        // at this level, and the assertion above has ruled out empty text.
        const QRMatrix matrix = *generateMatrix(text, c.level);
        QRStyle style;
        style.moduleShape = c.module;
        style.eyeShape = c.eye;
        style.gradientEnabled = c.gradient;
        style.correction = c.level;
        // The width counts the quiet zone on both sides; with a 4-module zone, version 12 needs 4
        // × (65 + 8) = 292 px, so its 256 px cases drop out, while version 3 needs 148 px and
        // stays.
        if (c.pixels < 4 * (matrix.size + 2 * style.quietZone))
            continue; // under 4 pixels per module: no promise
        const std::optional<QImage> image = renderImage(matrix, style, c.pixels);
        ASSERT_TRUE(image) << c.name().toStdString();
        cases.push_back(c);
        // The three vectors stay index-aligned: a case, its image and its UTF-8 payload share one
        // index.
        images.push_back(onWhite(*image));
        expected.push_back(text.toUtf8());
    }
    std::map<QString, int> misses;
    for (std::size_t i = 0; i < cases.size(); ++i)
        for (ScanReader reader : allScanReaders) {
            const bool read = readQRCode(reader, images[i]) == expected[i];
            // Adding 0 still creates the entry, so each reader shows in the summary even with no
            // misses.
            misses[displayName(reader)] += read ? 0 : 1;
            EXPECT_TRUE(read) << displayName(reader).toStdString() << " misses " << cases[i].name().toStdString();
        }
    if (haveJsQR) {
        // The directory and its raw files are removed when folder leaves scope, after node has
        // finished.
        QTemporaryDir folder;
        const std::vector<std::optional<QByteArray>> jsqr = readWithJsQR(images, folder.path());
        // Stops if node failed or printed fewer lines than images, before jsqr is indexed.
        ASSERT_EQ(jsqr.size(), images.size());
        for (std::size_t i = 0; i < cases.size(); ++i) {
            misses[QStringLiteral("jsQR")] += jsqr[i] == expected[i] ? 0 : 1;
            EXPECT_EQ(jsqr[i], expected[i]) << "jsQR misses " << cases[i].name().toStdString();
        }
    }
    std::cout << cases.size() << " images;";
    for (const auto &[reader, count] : misses)
        std::cout << " " << reader.toStdString() << " misses " << count << ";";
    std::cout << "\n";
}

TEST(ScanSweep, RepresentativeCasesReadInAllThreeReaders)
{
    sweep(false);
}

TEST(ScanSweep, EveryCaseReadsInAllThreeReaders)
{
    // Skipped unless VELMORA_SWEEP holds a non-empty value.
    if (qEnvironmentVariableIsEmpty("VELMORA_SWEEP"))
        GTEST_SKIP() << "the whole sweep runs with VELMORA_SWEEP=1 (CI sets it)";
    sweep(true);
}

} // namespace
} // namespace velmora
