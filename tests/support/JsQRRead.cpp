/*
 * Runs jsQR under node over a list of images and returns one result per image, in input order.
 * decodeWithJsQR cuts the list into batches. For each batch, decodeBatch writes every image as raw
 * RGBA bytes to a temporary folder, writes a manifest line of width, height and path per image,
 * and runs the script once on the manifest. It then reads one output line per image: "-" for no
 * code, hex payload bytes otherwise. A failed write or run leaves the whole batch as nothing.
 */
#include "support/JsQRRead.h"

#include "symbol/MatrixReadBack.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace velmora::test {

bool haveJsQR()
{
    // The script path is not checked here, only the module path and a node executable on the
    // search path.
    return QFileInfo::exists(QStringLiteral(VELMORA_JSQR_MODULE))
           && !QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty();
}

namespace {

// One node process for a batch of images.
std::vector<std::optional<QByteArray>> decodeBatch(const QList<QImage> &images)
{
    std::vector<std::optional<QByteArray>> read(std::size_t(images.size()));
    QTemporaryDir folder;
    QByteArray manifest;
    for (qsizetype i = 0; i < images.size(); ++i) {
        // Converting to RGBA8888 gives 4 bytes per pixel, and writing width * 4 bytes per scan
        // line drops QImage's row padding, so the file holds exactly width * height * 4 bytes.
        const QImage rgba = onWhite(images[i]).convertToFormat(QImage::Format_RGBA8888);
        const QString path = folder.filePath(QStringLiteral("%1.rgba").arg(i));
        QFile raw(path);
        if (!raw.open(QIODevice::WriteOnly))
            return read;
        for (int y = 0; y < rgba.height(); ++y)
            raw.write(reinterpret_cast<const char *>(rgba.constScanLine(y)), rgba.width() * 4);
        manifest += QStringLiteral("%1 %2 %3\n").arg(rgba.width()).arg(rgba.height()).arg(path).toUtf8();
    }
    const QString manifestPath = folder.filePath(QStringLiteral("manifest.txt"));
    QFile file(manifestPath);
    if (!file.open(QIODevice::WriteOnly))
        return read;
    file.write(manifest);
    file.close();
    QProcess node;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The script gets the jsQR module path from this variable, added on top of the inherited
    // environment.
    environment.insert(QStringLiteral("VELMORA_JSQR_MODULE"), QStringLiteral(VELMORA_JSQR_MODULE));
    node.setProcessEnvironment(environment);
    node.start(QStringLiteral("node"), {QStringLiteral(VELMORA_JSQR_SCRIPT), manifestPath});
    // No deadline of our own: ctest's timeout ends a stuck run.
    if (!node.waitForFinished(-1) || node.exitCode() != 0)
        return read;
    const QList<QByteArray> lines = node.readAllStandardOutput().split('\n');
    // Line i answers image i; if the output has fewer lines than images, the rest stay nothing.
    for (qsizetype i = 0; i < images.size() && i < lines.size(); ++i)
        if (lines[i] != "-")
            read[std::size_t(i)] = QByteArray::fromHex(lines[i]);
    return read;
}

} // namespace

std::vector<std::optional<QByteArray>> decodeWithJsQR(const QList<QImage> &images)
{
    std::vector<std::optional<QByteArray>> read;
    if (!haveJsQR())
        return std::vector<std::optional<QByteArray>>(std::size_t(images.size()));
    // In batches, so that the raw images on disk stay a few dozen megabytes.
    constexpr qsizetype batch = 16;
    // For example, 40 images run as batches of 16, 16 and 8; mid clamps the last batch to the
    // images that are left.
    for (qsizetype first = 0; first < images.size(); first += batch) {
        const std::vector<std::optional<QByteArray>> part = decodeBatch(images.mid(first, batch));
        read.insert(read.end(), part.begin(), part.end());
    }
    return read;
}

} // namespace velmora::test
