/*
 * Implements the saved style preset, which consists only of the shared record basics: id, name,
 * style and the two instants. toJson and fromJson pass straight to recordBasicsToJson and
 * recordBasicsFromJson. effectiveName falls back to a translated placeholder, and qHash covers the
 * five fields that operator== compares.
 */
#include "library/SavedStyle.h"

#include "library/RecordFormat.h"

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
    // The placeholder is translated in the "SavedStyle" context each time it is asked for.
    return trimmed.isEmpty() ? QCoreApplication::translate("SavedStyle", "Untitled style") : trimmed;
}

std::optional<QJsonObject> SavedStyle::toJson(QString *whyNot) const
{
    return recordBasicsToJson({id, name, style, createdAt, updatedAt}, whyNot);
}

std::optional<SavedStyle> SavedStyle::fromJson(const QJsonValue &json, QString *whyNot)
{
    // nullptr is passed because no member beyond the basics is read, so the parsed object is not
    // needed.
    auto basics = recordBasicsFromJson(json, QT_TRANSLATE_NOOP("RecordFormat", "a saved style"), nullptr, whyNot);
    if (!basics)
        return std::nullopt;
    return SavedStyle(basics->id, std::move(basics->name), std::move(basics->style),
                      basics->createdAt, basics->updatedAt);
}

std::size_t qHash(const SavedStyle &style, std::size_t seed) noexcept
{
    // Hashes the same five fields that the defaulted operator== compares.
    return qHashMulti(seed, style.id, style.name, style.style, style.createdAt, style.updatedAt);
}

} // namespace velmora
