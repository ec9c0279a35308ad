/*
 * Classifies characters as blanks, line breaks or white space, and uses those classes to trim text
 * at both ends and to split it into lines. One trimming template serves both classes. The QString
 * overloads wrap the view overloads and hand back the input string itself when nothing was cut.
 */
#include "content/TextClasses.h"

#include <QChar>

namespace velmora {

bool isBlank(char32_t scalar)
{
    // Tab is a control character rather than a space separator, so it is added by hand.
    return scalar == U'\t' || QChar::category(scalar) == QChar::Separator_Space;
}

bool isLineBreak(char32_t scalar)
{
    // The range 0x0A to 0x0D covers line feed, vertical tab, form feed and carriage return.
    return (scalar >= 0x0A && scalar <= 0x0D) || scalar == 0x85 || scalar == 0x2028
           || scalar == 0x2029;
}

bool isWhiteSpace(char32_t scalar)
{
    return isBlank(scalar) || isLineBreak(scalar);
}

namespace {

template <typename Predicate>
QStringView trimmed(QStringView text, Predicate inClass)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Both loops stop at begin == end, so text made only of class members gives an empty view.
    while (begin < end && inClass(text.at(begin).unicode()))
        ++begin;
    while (end > begin && inClass(text.at(end - 1).unicode()))
        --end;
    return text.sliced(begin, end - begin);
}

/// Shares the original's storage when nothing was trimmed.
QString asString(const QString &original, QStringView trimmedView)
{
    // Trimming only removes characters, so equal sizes mean nothing was cut.
    return trimmedView.size() == original.size() ? original : trimmedView.toString();
}

} // namespace

QStringView trimmedBlanks(QStringView text)
{
    return trimmed(text, isBlank);
}

QStringView trimmedWhiteSpace(QStringView text)
{
    return trimmed(text, isWhiteSpace);
}

QString trimmedBlanks(const QString &text)
{
    return asString(text, trimmedBlanks(QStringView(text)));
}

QString trimmedWhiteSpace(const QString &text)
{
    return asString(text, trimmedWhiteSpace(QStringView(text)));
}

QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        if (!isLineBreak(unit))
            continue;
        lines.append(text.mid(start, i - start));
        // A CR directly followed by an LF is one break, and skipping the LF avoids an empty line
        // between them; "a\r\nb" gives "a", "b", while "a\n\rb" gives "a", "", "b".
        if (unit == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // The rest after the last break is always added, so "a\n" gives "a" and "", and the empty text
    // gives one empty line.
    lines.append(text.mid(start));
    return lines;
}

} // namespace velmora
