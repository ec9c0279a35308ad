#include "cli/CliInput.h"

#include "content/PayloadFields.h"
#include "content/PayloadJson.h"
#include "content/PayloadKind.h"
#include "library/ItemFiles.h"
#include "library/SavedCode.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

// This file's messages, in the "VelmoraCli" translation context.
struct CliText {
    Q_DECLARE_TR_FUNCTIONS(VelmoraCli)
};

QString kindList()
{
    QStringList names;
    for (PayloadKind kind : allPayloadKinds)
        names << storedValue(kind);
    return names.join(QStringLiteral(", "));
}

std::optional<CliInput> failWith(CliFailure *failure, CliExit exit, const QString &message)
{
    if (failure)
        *failure = {exit, message};
    return std::nullopt;
}

} // namespace

namespace {

/// Everything `fd` gives until its end, read in chunks up to one byte past
/// the limit: a stream may never end and must not fill memory.
std::optional<QByteArray> readBounded(int fd, QString *why)
{
    try {
        QByteArray bytes;
        constexpr qsizetype chunk = 64 * 1024;
        for (;;) {
            const qsizetype used = bytes.size();
            bytes.resize(used + chunk);
            const ssize_t got = ::read(fd, bytes.data() + used, size_t(chunk));
            if (got < 0) {
                bytes.resize(used);
                if (errno == EINTR)
                    continue;
                *why = QString::fromLocal8Bit(std::strerror(errno));
                return std::nullopt;
            }
            bytes.resize(used + got);
            if (bytes.size() > maxCliInputBytes) {
                *why = CliText::tr("is larger than %1 MiB").arg(maxCliInputBytes / (1024 * 1024));
                return std::nullopt;
            }
            if (got == 0)
                return bytes;
        }
    } catch (const std::bad_alloc &) {
        *why = CliText::tr("there is not enough memory to read it");
        return std::nullopt;
    }
}

} // namespace

std::optional<QByteArray> readCliSource(const QString &path, QString *why)
{
    if (path == QLatin1String("-"))
        return readBounded(STDIN_FILENO, why);
    const QString deviceReason = CliText::tr("is a device, not a file; to read standard input, give -");
    const QByteArray native = QFile::encodeName(path);
    struct stat info;
    if (::stat(native.constData(), &info) != 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return std::nullopt;
    }
    if (S_ISDIR(info.st_mode)) {
        *why = CliText::tr("is a folder, not a file");
        return std::nullopt;
    }
    // A file by the app's own rule for record files, bounded before reading.
    if (S_ISREG(info.st_mode))
        return readRecordFile(path, why, maxCliInputBytes);
    if (S_ISBLK(info.st_mode)) {
        *why = deviceReason;
        return std::nullopt;
    }
    // A pipe (/dev/stdin, <(...)) is read as it comes, up to the same limit;
    // opening a named pipe waits for its writer, as reading one does.
    const int wait = S_ISFIFO(info.st_mode) ? 0 : O_NONBLOCK;
    int fd = -1;
    do
        fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | wait);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return std::nullopt;
    }
    std::optional<QByteArray> bytes;
    // A terminal ends when the user says so; other devices (/dev/zero,
    // /dev/urandom) never end or hold no code.
    if (::fstat(fd, &info) != 0)
        *why = QString::fromLocal8Bit(std::strerror(errno));
    else if (S_ISDIR(info.st_mode))
        *why = CliText::tr("is a folder, not a file");
    else if (S_ISBLK(info.st_mode) || (S_ISCHR(info.st_mode) && !::isatty(fd)))
        *why = deviceReason;
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0)
        bytes = readBounded(fd, why);
    else
        *why = QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    return bytes;
}

QStringList cliFieldNames(PayloadKind kind)
{
    return payloadFieldNames(kind);
}

std::optional<QRPayload> payloadFromFields(const QString &kindName, const QStringList &fields,
                                           QString *whyNot)
{
    auto fail = [whyNot](const QString &why) -> std::optional<QRPayload> {
        if (whyNot)
            *whyNot = why;
        return std::nullopt;
    };
    const auto kind = fromStoredValue<PayloadKind>(kindName);
    if (!kind)
        return fail(CliText::tr("--kind \"%1\" is not a known kind (%2)").arg(kindName, kindList()));

    QRPayload payload;
    payload.kind = *kind;
    for (const QString &field : fields) {
        const qsizetype equals = field.indexOf(u'=');
        if (equals < 0)
            return fail(CliText::tr("--field takes NAME=VALUE, not \"%1\"").arg(field));
        const QString name = field.left(equals);
        const QString value = field.mid(equals + 1);
        switch (setPayloadField(payload, name, value)) {
        case FieldAssignment::set: break;
        case FieldAssignment::unknownField:
            return fail(CliText::tr("\"%1\" is not a field of kind \"%2\" (%3)")
                            .arg(name, kindName, cliFieldNames(*kind).join(QStringLiteral(", "))));
        case FieldAssignment::badValue:
            return fail(CliText::tr("--field %1 takes %2, not \"%3\"")
                            .arg(name, acceptedFieldValues(*kind, name), value));
        }
    }
    return payload;
}

std::optional<CliInput> decodeCliInput(const QByteArray &bytes, const QString &sourceName,
                                       CliFailure *failure)
{
    auto invalid = [&](const QString &why) {
        return failWith(failure, CliExit::badInput, sourceName + QStringLiteral(": ") + why);
    };

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return invalid(CliText::tr("not valid JSON: %1 at byte %2")
                           .arg(parseError.errorString())
                           .arg(parseError.offset));
    if (!document.isObject())
        return invalid(CliText::tr("holds no JSON object"));

    CliInput input;
    input.document = document.object();
    input.sourceName = sourceName;
    QString why;
    if (input.document.contains(QStringLiteral("payload"))) {
        // A saved code: the whole record has to be valid, as the app would
        // read it, not just the payload.
        const auto code = SavedCode::fromJson(input.document, &why);
        if (!code)
            return invalid(why);
        input.payload = code->payload;
        input.style = code->style;
        return input;
    }
    if (!input.document.contains(QStringLiteral("kind")))
        return invalid(CliText::tr("is neither a saved code nor a payload: it has no \"payload\" or \"kind\""));
    const auto payload = payloadFromJson(input.document, &why);
    if (!payload)
        return invalid(why);
    input.payload = *payload;
    return input;
}

std::optional<CliInput> readCliInput(const CliInputSpec &spec, CliFailure *failure)
{
    if (!spec.kind.isEmpty()) {
        QString why;
        const auto payload = payloadFromFields(spec.kind, spec.fields, &why);
        if (!payload)
            return failWith(failure, CliExit::badUsage, why);
        CliInput input;
        input.payload = *payload;
        input.sourceName = QStringLiteral("--kind ") + spec.kind;
        return input;
    }

    const QString sourceName =
        spec.path == QLatin1String("-") ? CliText::tr("standard input") : spec.path;
    QString why;
    const auto bytes = readCliSource(spec.path, &why);
    if (!bytes)
        return failWith(failure, CliExit::badInput, sourceName + QStringLiteral(": ") + why);
    return decodeCliInput(*bytes, sourceName, failure);
}

} // namespace velmora
