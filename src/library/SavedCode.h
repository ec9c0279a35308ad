#pragma once

// A saved code: a named payload with its style, one file per code.

#include "content/QRPayload.h"
#include "style/QRStyle.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <cstddef>
#include <optional>

namespace velmora {

struct SavedCode {
    static constexpr const char *fileExtension = "velmoracode";
    static constexpr const char *folderName = "Codes";

    QUuid id;     ///< identity and file stem; never changes after creation
    QString name; ///< as typed: may be empty or carry spaces
    QRPayload payload;
    QRStyle style;
    QDateTime createdAt; ///< UTC
    QDateTime updatedAt; ///< UTC; moved by every save

    /// A new blank code: fresh random id, empty name, default payload and
    /// style, createdAt then updatedAt read from the clock.
    SavedCode();
    SavedCode(QUuid id, QString name, QRPayload payload, QRStyle style, QDateTime createdAt,
              QDateTime updatedAt);

    /// The name without surrounding white space and line breaks; the payload's
    /// summary when that is empty. Never empty.
    QString effectiveName() const;

    /// The file's JSON object. Nothing when the record cannot be written: an
    /// invalid instant or a style number that is not finite (`whyNot` says which).
    std::optional<QJsonObject> toJson(QString *whyNot = nullptr) const;

    /// Strict reading: every member required and typed, instants with whole
    /// seconds; unknown members ignored. Nothing otherwise, with a reason.
    static std::optional<SavedCode> fromJson(const QJsonValue &json, QString *whyNot = nullptr);

    bool operator==(const SavedCode &) const = default;
};

/// Hash over every field, consistent with ==.
std::size_t qHash(const SavedCode &code, std::size_t seed = 0) noexcept;

} // namespace velmora
