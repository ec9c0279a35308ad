/*
 * Turns a command's INPUT into a payload, and sometimes a style. The input comes either from
 * --kind and --field arguments, or from bytes read from a file, a stream or standard input and
 * decoded as a saved code or a bare payload. readCliInput picks the route, readCliSource fetches
 * the bytes under the maxCliInputBytes limit, and decodeCliInput parses them. Each failure carries
 * an exit status and a message that starts with where the input came from.
 */
#include "cli/CliInput.h"

#include "base/PosixStreams.h"
#include "cli/CliText.h"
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

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

// The stored name of every payload kind, comma-joined, for the message about an unknown --kind.
QString kindList()
{
    QStringList names;
    for (PayloadKind kind : allPayloadKinds)
        names << storedValue(kind);
    return names.join(QStringLiteral(", "));
}

// Sets failure only when one is given, and always yields an empty result so callers can return it
// directly.
std::optional<CliInput> failWith(CliFailure *failure, CliExit exit, const QString &message)
{
    if (failure)
        *failure = {exit, message};
    return std::nullopt;
}

} // namespace

namespace {

/// Why INPUT cannot be read, in the words of velmora-cli.
QString streamReason(const StreamFailure &failure)
{
    // Maps each stream fault to a phrase that follows the source name in a message; the final
    // return covers values outside the enum.
    switch (failure.fault) {
    case StreamFault::system: return QString::fromLocal8Bit(std::strerror(failure.systemError));
    case StreamFault::folder: return CliText::tr("is a folder, not a file");
    case StreamFault::device: return CliText::tr("is a device, not a file; to read standard input, give -");
    // The limit is shown in whole MiB, because integer division drops any remainder.
    case StreamFault::tooLarge: return CliText::tr("is larger than %1 MiB").arg(maxCliInputBytes / (1024 * 1024));
    case StreamFault::outOfMemory: return CliText::tr("there is not enough memory to read it");
    }
    return {};
}

} // namespace

std::optional<QByteArray> readCliSource(const QString &path, QString *why)
{
    StreamFailure failure;
    std::optional<QByteArray> bytes;
    // "-" means standard input, read up to the same limit as any other source.
    if (path == QLatin1String("-")) {
        bytes = readStream(STDIN_FILENO, maxCliInputBytes, &failure);
    } else {
        // A file by the app's own rule for record files, bounded before reading.
        struct stat info;
        // Only a regular file goes to readRecordFile, which fills why itself; returning directly
        // skips streamReason.
        if (::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode))
            return readRecordFile(path, why, maxCliInputBytes);
        // A pipe (/dev/stdin, <(...)) or a terminal is read as it comes, up
        // to the same limit.
        if (const std::optional<int> fd = openStreamSource(path, &info, &failure)) {
            // The descriptor is closed after the read whether or not it succeeded.
            bytes = readStream(*fd, maxCliInputBytes, &failure);
            ::close(*fd);
        }
    }
    // bytes stays empty when opening or reading failed, and the failure the stream helpers left
    // becomes the reason.
    if (!bytes)
        *why = streamReason(failure);
    return bytes;
}

// A kind's field names as --field takes them, also listed in the unknown-field message.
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
    // The kind is matched against stored values, the same spelling kindList prints.
    const auto kind = fromStoredValue<PayloadKind>(kindName);
    if (!kind)
        return fail(CliText::tr("--kind \"%1\" is not a known kind (%2)").arg(kindName, kindList()));

    QRPayload payload;
    payload.kind = *kind;
    // Fields are applied in the order given, and the first bad one stops the payload from being
    // built.
    for (const QString &field : fields) {
        // The text is split at the first equals sign, so "NAME=a=b" gives name NAME and value
        // "a=b"; text with no equals sign fails.
        const qsizetype equals = field.indexOf(u'=');
        if (equals < 0)
            return fail(CliText::tr("--field takes NAME=VALUE, not \"%1\"").arg(field));
        const QString name = field.left(equals);
        const QString value = field.mid(equals + 1);
        // An unknown name lists the kind's fields, and a bad value says what that field takes.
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
    // Every decode failure is bad input with the source name in front, e.g. "standard input: holds
    // no JSON object".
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
    // The parsed object is kept whole in the input, next to what is decoded from it.
    input.document = document.object();
    input.sourceName = sourceName;
    QString why;
    // A "payload" member wins over "kind": a saved code yields both payload and style, while a
    // bare payload leaves style empty, so the default style applies when the symbol is drawn.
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
    // An object with neither member fails with its own message rather than the payload parser's
    // reason.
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
    // A non-empty --kind takes precedence over any path, and its errors are bad usage because they
    // concern the arguments, not file contents.
    if (!spec.kind.isEmpty()) {
        QString why;
        const auto payload = payloadFromFields(spec.kind, spec.fields, &why);
        if (!payload)
            return failWith(failure, CliExit::badUsage, why);
        CliInput input;
        input.payload = *payload;
        // Messages name this source as "--kind " followed by the kind exactly as given.
        input.sourceName = QStringLiteral("--kind ") + spec.kind;
        return input;
    }

    // Messages name "-" as "standard input"; any other path appears as given.
    const QString sourceName =
        spec.path == QLatin1String("-") ? CliText::tr("standard input") : spec.path;
    QString why;
    const auto bytes = readCliSource(spec.path, &why);
    // Read failures are bad input whatever their cause, including a missing file or one over the
    // size limit.
    if (!bytes)
        return failWith(failure, CliExit::badInput, sourceName + QStringLiteral(": ") + why);
    return decodeCliInput(*bytes, sourceName, failure);
}

} // namespace velmora
