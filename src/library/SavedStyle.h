#pragma once

// A saved style preset: a named style, one file per preset.

#include "style/QRStyle.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <cstddef>
#include <optional>

namespace velmora {

struct SavedStyle {
    static constexpr const char *fileExtension = "velmorastyle";
    static constexpr const char *folderName = "Styles";

    QUuid id;     ///< identity and file stem; never changes after creation
    QString name; ///< as typed: may be empty or carry spaces
    QRStyle style;
    QDateTime createdAt; ///< UTC
    QDateTime updatedAt; ///< UTC; moved by every save and rename

    /// A new preset: fresh random id, empty name, default style, createdAt
    /// then updatedAt read from the clock.
    SavedStyle();
    SavedStyle(QUuid id, QString name, QRStyle style, QDateTime createdAt, QDateTime updatedAt);

    /// The name without surrounding white space and line breaks; the localised
    /// "Untitled style" when that is empty. Never empty.
    QString effectiveName() const;

    /// The file's JSON object. Nothing when the record cannot be written: an
    /// invalid instant or a style number that is not finite (`whyNot` says which).
    std::optional<QJsonObject> toJson(QString *whyNot = nullptr) const;

    /// Strict reading, as for saved codes.
    static std::optional<SavedStyle> fromJson(const QJsonValue &json, QString *whyNot = nullptr);

    bool operator==(const SavedStyle &) const = default;
};

/// Hash over every field, consistent with ==.
std::size_t qHash(const SavedStyle &style, std::size_t seed = 0) noexcept;

} // namespace velmora
