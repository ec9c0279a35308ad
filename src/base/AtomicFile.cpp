#include "base/AtomicFile.h"

#include "base/PosixStreams.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

void flushFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd); // makes the rename itself durable; best effort
        ::close(fd);
    }
}

/// UTF-8 bytes of the code point that starts at `i`, and its length in
/// UTF-16 units; a lone surrogate counts as the replacement character.
std::pair<qsizetype, qsizetype> utf8Length(const QString &text, qsizetype i)
{
    const char16_t c = text.at(i).unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return {4, 2};
    return {c < 0x80 ? 1 : c < 0x800 ? 2
                                     : 3,
            1};
}

} // namespace

QString fitToBytes(const QString &name, qsizetype maxBytes)
{
    // The longest prefix of whole code points that fits.
    qsizetype bytes = 0;
    qsizetype end = 0;
    while (end < name.size()) {
        const auto [length, units] = utf8Length(name, end);
        if (bytes + length > maxBytes)
            break;
        bytes += length;
        end += units;
    }
    if (end == name.size())
        return name;
    // Back to the last grapheme boundary, so that no accent loses its letter
    // and no emoji sequence is cut in half, unless the first grapheme alone
    // is too long.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    graphemes.setPosition(int(end));
    if (!graphemes.isAtBoundary()) {
        const qsizetype previous = graphemes.toPreviousBoundary();
        if (previous > 0)
            end = previous;
    }
    return name.left(end);
}

WriteError systemWriteError(int errorNumber)
{
    return WriteError{QString::fromLocal8Bit(std::strerror(errorNumber))};
}

std::optional<WriteError> writeFileAtomically(const QString &path, const QByteArray &bytes,
                                              const AtomicWriteOptions &options)
{
    QFileInfo info(path);
    if (options.links == LinkHandling::writeThrough && info.isSymLink() && info.exists())
        info = QFileInfo(info.canonicalFilePath());
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(info.absolutePath());

    // A hidden name with a further extension, so neither loads nor the
    // folder monitor mistake a half-written file for a record.
    // ".", ".", seven random characters at most and ".tmp" around the name:
    // a long name is cut so the temporary's name stays one the file system
    // takes (its own name was taken when it was made).
    constexpr qsizetype temporaryExtraBytes = 1 + 1 + 7 + 4;
    const QByteArray temporaryStem =
        QFile::encodeName(fitToBytes(info.fileName(), maxFileNameBytes - temporaryExtraBytes));
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = folder + "/." + temporaryStem + '.'
                    + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(options.newFileMode));
        if (fd < 0 && errno != EEXIST)
            return systemWriteError(errno);
    }
    if (fd < 0)
        return systemWriteError(EEXIST);

    // A replaced file keeps the permissions the user gave it as far as
    // keptModeMask allows, but never the set-user-id, set-group-id or sticky
    // bits; a link that is replaced passes nothing on from its target. A new
    // file is made with newFileMode, which the umask may only narrow. Best
    // effort: some synchronised file systems refuse chmod, and the bytes
    // matter more.
    struct stat existing;
    if (::lstat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode))
        ::fchmod(fd, existing.st_mode & 0777 & mode_t(options.keptModeMask));

    int failure = writeAll(fd, bytes);
    if (failure == 0 && options.durability == Durability::synced && ::fsync(fd) != 0)
        failure = errno;
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure == 0 && ::rename(temporary.constData(), target.constData()) != 0)
        failure = errno;
    if (failure != 0) {
        ::unlink(temporary.constData());
        return systemWriteError(failure);
    }
    if (options.durability == Durability::synced)
        flushFolder(folder);
    return std::nullopt;
}

bool isWriterTemporary(const QString &name, const QString &suffix)
{
    if (!name.startsWith(u'.') || !name.endsWith(QLatin1String(".tmp")))
        return false;
    const QString middle = suffix + u'.';
    const qsizetype at = name.lastIndexOf(middle);
    if (at <= 1)
        return false;
    const QStringView random = QStringView(name).mid(at + middle.size()).chopped(4);
    return !random.isEmpty() && random.size() <= 13
           && std::all_of(random.begin(), random.end(),
                          [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z'); });
}

} // namespace velmora
