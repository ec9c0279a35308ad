#include "render/ExportFormat.h"

#include "render/PdfWriter.h"
#include "render/PngData.h"
#include "render/RasterRenderer.h"
#include "render/SvgWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

QString title(ExportFormat format)
{
    return storedValue(format).toUpper();
}

QString contentType(ExportFormat format)
{
    switch (format) {
    case ExportFormat::png: return QStringLiteral("image/png");
    case ExportFormat::svg: return QStringLiteral("image/svg+xml");
    case ExportFormat::pdf: return QStringLiteral("application/pdf");
    }
    return QStringLiteral("image/png");
}

QString unitLabel(ExportFormat format)
{
    if (format == ExportFormat::png)
        return QCoreApplication::translate("ExportFormat", "px");
    return QCoreApplication::translate("ExportFormat", "pt");
}

QString description(ExportFormat format)
{
    switch (format) {
    case ExportFormat::png:
        return QCoreApplication::translate("ExportFormat", "Bitmap. Best for the web, chat and slides.");
    case ExportFormat::svg:
        return QCoreApplication::translate("ExportFormat", "Vector. Scales to any size; edit in a design app.");
    case ExportFormat::pdf:
        return QCoreApplication::translate("ExportFormat", "Vector. Best for print and large-format signage.");
    }
    return {};
}

QString sizeLabel(ExportFormat format, double size)
{
    // Adding 0.0 turns a rounded -0 into 0.
    const QString whole = QString::number(std::round(size) + 0.0, 'f', 0);
    return whole + QLatin1Char(' ') + unitLabel(format);
}

std::optional<QByteArray> exportData(ExportFormat format, const QRMatrix &matrix,
                                     const QRStyle &style, double size)
{
    switch (format) {
    case ExportFormat::png: {
        if (std::isnan(size))
            return std::nullopt;
        // std::round takes halves away from zero; sizes beyond int are clamped
        // and then refused by the renderer (or drawn as 1 pixel when negative).
        const double rounded = std::round(size);
        const int pixels = rounded >= double(INT_MAX) ? INT_MAX
                         : rounded <= double(INT_MIN) ? INT_MIN
                                                      : static_cast<int>(rounded);
        return renderPng(matrix, style, pixels);
    }
    case ExportFormat::svg:
        return svgString(matrix, style, size).toUtf8();
    case ExportFormat::pdf:
        return pdfData(matrix, style, size);
    }
    return std::nullopt;
}

// Written beside the target and renamed over it, so a reader never sees a
// half-written file and a failure leaves the old one whole. Unlike a library
// record, an export is not flushed to the disk before the rename: that cost
// up to a few milliseconds per file, and an export the power cut short can
// simply be made again.
bool ExportDocument::writeToFile(const QString &path, QString *errorMessage) const
{
    const auto fail = [&](int error) {
        if (errorMessage)
            *errorMessage = QString::fromLocal8Bit(std::strerror(error));
        return false;
    };
    // A link stays a link; the file it points to gets the new bytes.
    const QFileInfo info(path);
    const QString target = info.isSymLink() && info.exists() ? info.canonicalFilePath() : path;
    const QByteArray targetName = QFile::encodeName(target);
    const QFileInfo targetInfo(target);
    const QByteArray pattern =
        QFile::encodeName(targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName())
        + ".XXXXXX";

    std::vector<char> temporary(pattern.begin(), pattern.end());
    temporary.push_back('\0');
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(errno);
    // mkostemp makes the file private; give it the mode the old file had, or
    // the one a newly created file gets.
    struct stat old {};
    mode_t mode;
    if (::stat(targetName.constData(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    const auto abandon = [&](int error) {
        ::close(fd);
        ::unlink(temporary.data());
        return fail(error);
    };
    if (::fchmod(fd, mode) != 0)
        return abandon(errno);
    const char *bytes = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, bytes, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return abandon(errno);
        }
        bytes += written;
        left -= written;
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.data());
        return fail(error);
    }
    if (::rename(temporary.data(), targetName.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.data());
        return fail(error);
    }
    return true;
}

std::optional<ExportDocument> ExportDocument::readFromFile(const QString &path, QString *errorMessage)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        if (errorMessage)
            *errorMessage = QCoreApplication::translate("ExportFormat", "“%1” is not a regular file.")
                                .arg(info.fileName());
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (errorMessage)
            *errorMessage = file.errorString();
        return std::nullopt;
    }
    ExportDocument document;
    document.data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (errorMessage)
            *errorMessage = file.errorString();
        return std::nullopt;
    }
    const std::optional<ExportFormat> format = fromStoredValue<ExportFormat>(info.suffix().toLower());
    document.contentType = format ? velmora::contentType(*format) : QStringLiteral("application/octet-stream");
    return document;
}

std::size_t qHash(const ExportDocument &document, std::size_t seed) noexcept
{
    return qHashMulti(seed, document.data, document.contentType);
}

ExportDocument exportDocument(ExportFormat format, const QByteArray &data)
{
    return ExportDocument{data, velmora::contentType(format)};
}

} // namespace velmora
