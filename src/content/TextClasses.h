#pragma once

// The two character classes that payload trimming works with, and the line
// breaks that split a text into lines. Every member of these classes lies in
// the Basic Multilingual Plane outside the surrogate range, so checking UTF-16
// code units one by one classifies whole scalars correctly.

#include <QString>
#include <QStringList>

namespace velmora {

/// Space separators (general category Zs) and the tab U+0009.
bool isBlank(char32_t scalar);

/// Line-break characters: U+000A to U+000D, U+0085, U+2028 and U+2029.
bool isLineBreak(char32_t scalar);

/// Blanks plus the line-break characters.
bool isWhiteSpace(char32_t scalar);

/// `text` without blanks at either end; inner characters untouched.
QString trimmedBlanks(const QString &text);
/// The same as a view into `text`, which must outlive it.
QStringView trimmedBlanks(QStringView text);

/// `text` without white space at either end; inner characters untouched.
QString trimmedWhiteSpace(const QString &text);
/// The same as a view into `text`, which must outlive it.
QStringView trimmedWhiteSpace(QStringView text);

/// The lines of `text`, split at every line-break character, a carriage return
/// followed by a line feed counting as one break. Empty lines are kept; the
/// empty text gives one empty line.
QStringList splitLines(const QString &text);

} // namespace velmora
