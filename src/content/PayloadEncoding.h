#pragma once

// The exact text a scanner reads for a payload and the small escaping helpers
// the encodings share.
// Everything here is total and pure: no I/O, no state, any thread.

#include "content/QRPayload.h"

#include <QString>

namespace velmora {

/// The scanner text for `payload.kind`: a URL, the text body, a "WIFI:"
/// string, a vCard 3.0 (lines joined by U+000A), a "mailto:", "SMSTO:",
/// "tel:" or "geo:" URI. Empty means there is nothing to encode yet.
QString encodedText(const QRPayload &payload);

/// True exactly when encodedText(payload) is non-empty.
bool hasContent(const QRPayload &payload);

/// `text` trimmed of white space, prefixed with "https://" unless it already
/// starts with a scheme ("letter, then letters, digits, + . -, then a colon").
/// Empty when the trimmed text is empty.
QString normalizedLink(const QString &text);

/// `value` with a backslash before each backslash, ";", ",", ":", '"' and the
/// curly double quotes U+201C and U+201D, as the Wi-Fi string needs.
QString escapeWiFiValue(const QString &value);

/// `value` with backslash, ";" and "," escaped by a backslash and each line
/// feed written as backslash + "n"; carriage returns are kept.
QString escapeVCardValue(const QString &value);

/// Which scalars percentEncoded copies as they are.
enum class PercentEncodingSet {
    /// ASCII letters, digits and - . _ ~ ! $ ' ( ) * , ; : @ /
    emailQuery,
    /// Every Unicode letter, mark and digit (categories L, M, N), and - . _ ~
    locationLabel,
};

/// `value` with every scalar outside `allowed` written as its UTF-8 bytes,
/// each as "%" and two upper-case hex digits. An unpaired surrogate is
/// encoded as U+FFFD, the replacement character.
QString percentEncoded(const QString &value, PercentEncodingSet allowed);

/// True when `text` is a decimal number as typed for a coordinate: non-empty,
/// not starting with white space or NUL, and read whole by the C library's
/// decimal conversion in the C locale whatever the process locale (sign,
/// digits, optional point and fraction, optional exponent). The spellings
/// "inf", "nan" and hexadecimal floats are refused. No range check.
bool isValidCoordinate(QStringView text);

} // namespace velmora
