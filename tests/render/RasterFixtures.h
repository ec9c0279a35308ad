#pragma once

// Small inputs shared by the raster, PDF, export and scan tests.

#include "style/QRStyle.h"
#include "symbol/MatrixGenerator.h"
#include "symbol/QRMatrix.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <cstddef>
#include <optional>

namespace velmora::test {

/// Every module dark: whatever point of the symbol a test probes is painted,
/// except the eye holes.
inline QRMatrix allDarkMatrix(int size = 21)
{
    return QRMatrix{size, std::vector<bool>(static_cast<std::size_t>(size) * size, true)};
}

/// A real version-1 symbol (21 x 21).
inline QRMatrix smallSymbol()
{
    return *generateMatrix(QStringLiteral("Velmora"), Correction::medium);
}

/// PNG bytes of a logo `width` x `height` whose top half is `top` and bottom
/// half `bottom`, so tests can tell whether it lands upright.
inline QByteArray twoToneLogo(int width, int height, QColor top = Qt::red, QColor bottom = Qt::blue)
{
    QImage image(width, height, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width, height / 2, top);
    painter.fillRect(0, height / 2, width, height - height / 2, bottom);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

/// Colour of one pixel, unpremultiplied.
inline QRgb pixelAt(const QImage &image, double x, double y)
{
    return image.pixel(static_cast<int>(x), static_cast<int>(y));
}

/// What an external tool printed, or nothing when it is missing, fails to
/// start, times out or exits with a non-zero status (the reason in `whyNot`).
inline std::optional<QByteArray> runTool(const QString &program, const QStringList &arguments,
                                         QString *whyNot = nullptr, int timeoutMs = 60000)
{
    if (QStandardPaths::findExecutable(program).isEmpty()) {
        if (whyNot)
            *whyNot = program + QStringLiteral(" is not installed");
        return std::nullopt;
    }
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        if (whyNot)
            *whyNot = program + QStringLiteral(" failed: ")
                      + QString::fromLocal8Bit(process.readAllStandardError());
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

} // namespace velmora::test
