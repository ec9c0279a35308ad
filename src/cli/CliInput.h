#pragma once

// The INPUT that encode, matrix and later commands share: a saved-code file,
// a bare payload JSON object, standard input ("-"), or a payload assembled
// from --kind KIND and repeatable --field NAME=VALUE options.

#include "cli/CliFailure.h"
#include "content/QRPayload.h"
#include "library/ItemFiles.h"
#include "style/QRStyle.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

/// Where the payload comes from, as given on the command line. Exactly one of
/// `path` and `kind` is non-empty.
struct CliInputSpec {
    /// A file path, or "-" for standard input.
    QString path;
    /// The stored value of a payload kind, e.g. "wifi".
    QString kind;
    /// "NAME=VALUE" texts naming fields of `kind`'s record; a later one wins.
    QStringList fields;
    bool operator==(const CliInputSpec &) const = default;
};

/// A decoded INPUT.
struct CliInput {
    QRPayload payload;
    /// The saved code's style when the input is a saved code; nothing for a
    /// bare payload or --kind input (callers then use the default style).
    std::optional<QRStyle> style;
    /// The top-level JSON object as read: the whole saved-code record or the
    /// bare payload object; empty for --kind input.
    QJsonObject document;
    /// How messages name the input: the path as given, "standard input", or
    /// "--kind KIND".
    QString sourceName;
    bool operator==(const CliInput &) const = default;
};

/// The most bytes velmora-cli reads from one file or standard input: the
/// app's own limit for a record file.
inline constexpr qsizetype maxCliInputBytes = maxRecordFileBytes;

/// The whole of the file at `path`, or of standard input for "-"; nothing
/// with `why` set to the reason (the system's, or that it is a folder, a
/// device other than a terminal, or larger than maxCliInputBytes) when it
/// cannot be read. A regular file follows the rule of readRecordFile; a pipe
/// (/dev/stdin, <(...)), a terminal or standard input is read as it comes up
/// to the same limit.
std::optional<QByteArray> readCliSource(const QString &path, QString *why);

/// The decoded input, or nothing with `failure` set: a bad --kind or --field
/// is bad usage; an unreadable file, invalid JSON or an invalid saved code or
/// payload is bad input, its message naming the source and the problem.
std::optional<CliInput> readCliInput(const CliInputSpec &spec, CliFailure *failure);

/// Decodes the bytes of a saved code or bare payload read from `sourceName`.
/// A top-level object with a "payload" member is a saved code and must be a
/// valid saved-code record; one without is read as a bare payload.
std::optional<CliInput> decodeCliInput(const QByteArray &bytes, const QString &sourceName,
                                       CliFailure *failure);

/// The payload for --kind and --field: the fields not named keep the values
/// of a new blank payload. "isHidden" takes true or false, "security" WPA,
/// WEP or nopass. Nothing, with `whyNot` set, for an unknown kind or field
/// name, a text without "=", or a value outside those lists.
std::optional<QRPayload> payloadFromFields(const QString &kind, const QStringList &fields,
                                           QString *whyNot);

/// The field names --field accepts for a kind, in record order.
QStringList cliFieldNames(PayloadKind kind);

} // namespace velmora
