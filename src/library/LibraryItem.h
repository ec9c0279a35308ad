#pragma once

// What the folder operations need from a record type: an identity, its file
// extension and folder name, and a JSON form both ways. SavedCode and
// SavedStyle are the two library items.

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <concepts>
#include <optional>

namespace velmora {

// clang-format off
template <typename Item>
concept LibraryItem = requires(const Item &item, const QJsonValue &json, QString *whyNot) {
    { Item::fileExtension } -> std::convertible_to<const char *>; // without the dot
    { Item::folderName } -> std::convertible_to<const char *>;
    { item.id } -> std::convertible_to<QUuid>;
    { item.updatedAt } -> std::convertible_to<QDateTime>;
    { item.toJson(whyNot) } -> std::same_as<std::optional<QJsonObject>>;
    { Item::fromJson(json, whyNot) } -> std::same_as<std::optional<Item>>;
    { item == item } -> std::convertible_to<bool>;
};
// clang-format on

} // namespace velmora
