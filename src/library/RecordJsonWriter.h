#pragma once

// The exact bytes of a record file. Qt's own JSON writer neither sorts keys
// the way record files need nor escapes slashes, so record files are written
// here: pretty-printed with two spaces per level, " : " between key and value,
// keys in ascending UTF-16 code-unit order at every level, "/" escaped as
// "\/", and numbers in their shortest round-trip form.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace velmora {

/// UTF-8 JSON text of `object` in the record-file layout, without a trailing
/// line break. Nothing when a number in it is not finite (infinity or NaN);
/// `whyNot`, when given, then names the offending key.
std::optional<QByteArray> recordJsonBytes(const QJsonObject &object, QString *whyNot = nullptr);

/// Shortest text that reads back as exactly `value`: whole numbers without a
/// fraction ("45"), plain decimals between 1e-6 and 1e21, exponent form
/// outside. Empty for infinity and NaN.
QByteArray jsonNumberText(double value);

} // namespace velmora
