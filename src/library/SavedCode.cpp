#include "library/SavedCode.h"

#include "content/PayloadEncoding.h"
#include "content/PayloadJson.h"
#include "library/RecordFormat.h"
#include "render/StyleJson.h"

#include <QCoreApplication>
#include <QHashFunctions>


namespace velmora {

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
    // Checked on the record itself: the JSON layer must never see a NaN it
    // could silently turn into null.
    if (const auto bad = nonFiniteStyleMember(style)) {
        if (whyNot)
            *whyNot = QCoreApplication::translate("RecordFormat", "\"%1\" is not a finite number").arg(*bad);
        return std::nullopt;
    }
    const QString created = isoInstantText(createdAt);
    const QString updated = isoInstantText(updatedAt);
    if (created.isEmpty() || updated.isEmpty()) {
        if (whyNot)
            *whyNot = QCoreApplication::translate("RecordFormat", "the record's dates cannot be written");
        return std::nullopt;
    }
    QJsonObject json;
    json.insert(QStringLiteral("createdAt"), created);
    json.insert(QStringLiteral("id"), uuidText(id));
    json.insert(QStringLiteral("name"), name);
    json.insert(QStringLiteral("payload"), payloadToJson(payload));
    json.insert(QStringLiteral("style"), styleToJson(style));
    json.insert(QStringLiteral("updatedAt"), updated);
    return json;
}

std::optional<SavedCode> SavedCode::fromJson(const QJsonValue &json, QString *whyNot)
{
    if (!json.isObject()) {
        if (whyNot)
            *whyNot = QCoreApplication::translate("RecordFormat", "a saved code is not a JSON object");
        return std::nullopt;
    }
    const QJsonObject object = json.toObject();
    const auto createdAt = instantMember(object, QStringLiteral("createdAt"), whyNot);
    if (!createdAt)
        return std::nullopt;
    const auto id = uuidMember(object, QStringLiteral("id"), whyNot);
    if (!id)
        return std::nullopt;
    const auto name = stringMember(object, QStringLiteral("name"), whyNot);
    if (!name)
        return std::nullopt;
    const auto payloadJson = objectMember(object, QStringLiteral("payload"), whyNot);
    if (!payloadJson)
        return std::nullopt;
    auto payload = payloadFromJson(*payloadJson, whyNot);
    if (!payload)
        return std::nullopt;
    const auto styleJson = objectMember(object, QStringLiteral("style"), whyNot);
    if (!styleJson)
        return std::nullopt;
    auto style = styleFromJson(*styleJson, whyNot);
    if (!style)
        return std::nullopt;
    const auto updatedAt = instantMember(object, QStringLiteral("updatedAt"), whyNot);
    if (!updatedAt)
        return std::nullopt;
    return SavedCode(*id, *name, std::move(*payload), std::move(*style), *createdAt, *updatedAt);
}

std::size_t qHash(const SavedCode &code, std::size_t seed) noexcept
{
    return qHashMulti(seed, code.id, code.name, code.payload, code.style, code.createdAt, code.updatedAt);
}

} // namespace velmora
