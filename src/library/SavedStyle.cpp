#include "library/SavedStyle.h"

#include "library/RecordFormat.h"
#include "render/StyleJson.h"

#include <QCoreApplication>
#include <QHashFunctions>

namespace velmora {

SavedStyle::SavedStyle()
    : id(QUuid::createUuid())
    , createdAt(QDateTime::currentDateTimeUtc())
    , updatedAt(QDateTime::currentDateTimeUtc())
{
}

SavedStyle::SavedStyle(QUuid id, QString name, QRStyle style, QDateTime createdAt, QDateTime updatedAt)
    : id(id)
    , name(std::move(name))
    , style(std::move(style))
    , createdAt(std::move(createdAt))
    , updatedAt(std::move(updatedAt))
{
}

QString SavedStyle::effectiveName() const
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QCoreApplication::translate("SavedStyle", "Untitled style") : trimmed;
}

std::optional<QJsonObject> SavedStyle::toJson(QString *whyNot) const
{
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
    json.insert(QStringLiteral("style"), styleToJson(style));
    json.insert(QStringLiteral("updatedAt"), updated);
    return json;
}

std::optional<SavedStyle> SavedStyle::fromJson(const QJsonValue &json, QString *whyNot)
{
    if (!json.isObject()) {
        if (whyNot)
            *whyNot = QCoreApplication::translate("RecordFormat", "a saved style is not a JSON object");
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
    const auto styleJson = objectMember(object, QStringLiteral("style"), whyNot);
    if (!styleJson)
        return std::nullopt;
    auto style = styleFromJson(*styleJson, whyNot);
    if (!style)
        return std::nullopt;
    const auto updatedAt = instantMember(object, QStringLiteral("updatedAt"), whyNot);
    if (!updatedAt)
        return std::nullopt;
    return SavedStyle(*id, *name, std::move(*style), *createdAt, *updatedAt);
}

std::size_t qHash(const SavedStyle &style, std::size_t seed) noexcept
{
    return qHashMulti(seed, style.id, style.name, style.style, style.createdAt, style.updatedAt);
}

} // namespace velmora
