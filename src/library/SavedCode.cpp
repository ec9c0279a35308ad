/*
 * Implements the saved-code record: construction, a display name that falls back to the payload's
 * summary, JSON conversion and hashing. The id, name, style and instants are converted with the
 * helpers shared with saved styles, recordBasicsToJson and recordBasicsFromJson. The payload is
 * added under the "payload" member.
 */
#include "library/SavedCode.h"

#include "content/PayloadEncoding.h"
#include "content/PayloadSummary.h"
#include "content/PayloadJson.h"
#include "library/RecordFormat.h"

#include <QCoreApplication>
#include <QHashFunctions>

namespace velmora {

// The clock is read twice, so updatedAt may fall a moment after createdAt.
SavedCode::SavedCode()
    : id(QUuid::createUuid())
    , createdAt(QDateTime::currentDateTimeUtc())
    , updatedAt(QDateTime::currentDateTimeUtc())
{
}

SavedCode::SavedCode(QUuid id, QString name, QRPayload payload, QRStyle style, QDateTime createdAt,
                     QDateTime updatedAt)
    : id(id)
    , name(std::move(name))
    , payload(std::move(payload))
    , style(std::move(style))
    , createdAt(std::move(createdAt))
    , updatedAt(std::move(updatedAt))
{
}

QString SavedCode::effectiveName() const
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? summary(payload) : trimmed;
}

std::optional<QJsonObject> SavedCode::toJson(QString *whyNot) const
{
    // The payload is added only when the basic members could be written, so a failure from the
    // basics passes through unchanged.
    auto json = recordBasicsToJson({id, name, style, createdAt, updatedAt}, whyNot);
    if (json)
        json->insert(QStringLiteral("payload"), payloadToJson(payload));
    return json;
}

std::optional<SavedCode> SavedCode::fromJson(const QJsonValue &json, QString *whyNot)
{
    QJsonObject object;
    // The object the basics were read from comes back through &object, so the payload can be taken
    // from that same object. The label names the record in error messages.
    auto basics = recordBasicsFromJson(json, QT_TRANSLATE_NOOP("RecordFormat", "a saved code"), &object, whyNot);
    if (!basics)
        return std::nullopt;
    const auto payloadJson = objectMember(object, QStringLiteral("payload"), whyNot);
    if (!payloadJson)
        return std::nullopt;
    // Any failure on the way returns nullopt with whyNot as the failing helper left it.
    auto payload = payloadFromJson(*payloadJson, whyNot);
    if (!payload)
        return std::nullopt;
    return SavedCode(basics->id, std::move(basics->name), std::move(*payload),
                     std::move(basics->style), basics->createdAt, basics->updatedAt);
}

std::size_t qHash(const SavedCode &code, std::size_t seed) noexcept
{
    // Hashes the same six fields that the defaulted operator== compares.
    return qHashMulti(seed, code.id, code.name, code.payload, code.style, code.createdAt, code.updatedAt);
}

} // namespace velmora
