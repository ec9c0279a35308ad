#include "render/LogoImport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

namespace velmora {
namespace {

// The check decodes a small version only: it proves the bytes are an image
// without spending the memory of a poster-sized one.
constexpr int checkSide = 256;

QString tooBig()
{
    return QCoreApplication::translate("LogoImport",
                                       "That image is larger than 20 MB. Choose a smaller file.");
}

bool decodes(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > checkSide || size.height() > checkSide))
        reader.setScaledSize(size.scaled(checkSide, checkSide, Qt::KeepAspectRatio));
    return !reader.read().isNull();
}

} // namespace

LogoImport readLogoFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, file.errorString()};
    if (file.size() > maxLogoFileBytes)
        return {std::nullopt, tooBig()};
    // Reads one byte past the limit, for files whose size is not known ahead.
    QByteArray bytes = file.read(maxLogoFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, file.errorString()};
    if (bytes.size() > maxLogoFileBytes)
        return {std::nullopt, tooBig()};
    if (!decodes(bytes))
        return {std::nullopt, QCoreApplication::translate(
                                  "LogoImport", "That file isn't an image Velmora can read.")};
    return {std::move(bytes), {}};
}

} // namespace velmora
