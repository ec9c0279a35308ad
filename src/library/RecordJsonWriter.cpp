/*
 * Turns a QJsonObject into the exact bytes of a record file. recordJsonBytes starts a Writer on
 * the top object at level 0. Writer::value chooses by each value's type: objects and arrays
 * recurse one indent level deeper, strings go through appendString, which escapes and UTF-8
 * encodes UTF-16 code units by hand, and numbers go through number. The whole recursion appends to
 * the Writer's single out buffer. Its failure text is set only for a number that is not finite;
 * every level then returns false at once and the partial bytes are dropped.
 */
#include "library/RecordJsonWriter.h"

#include <QCoreApplication>
#include <QCborValue>
#include <QJsonArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace velmora {

namespace {

void appendIndent(QByteArray &out, int level)
{
    // Two spaces per level: level 3 gives six spaces.
    out.append(QByteArray(2 * level, ' '));
}

void appendString(QByteArray &out, const QString &text)
{
    static constexpr char hex[] = "0123456789abcdef";
    const auto appendEscape = [&out](char16_t unit) {
        out.append("\\u");
        for (int shift = 12; shift >= 0; shift -= 4)
            out.append(hex[(unit >> shift) & 0xF]);
    };
    out.append('"');
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        // The loop reads UTF-16 code units, so a character beyond U+FFFF arrives as two units and
        // is joined below.
        const char16_t c = text.at(i).unicode();
        switch (c) {
        case u'"': out.append("\\\""); break;
        case u'\\': out.append("\\\\"); break;
        case u'/': out.append("\\/"); break;
        case u'\b': out.append("\\b"); break;
        case u'\f': out.append("\\f"); break;
        case u'\n': out.append("\\n"); break;
        case u'\r': out.append("\\r"); break;
        case u'\t': out.append("\\t"); break;
        default:
            if (c < 0x20) {
                appendEscape(c);
            } else if (c < 0x80) {
                out.append(char(c));
            } else if (c < 0x800) {
                // U+0080 to U+07FF take two bytes: U+00E9 gives 0xC3 0xA9.
                out.append(char(0xC0 | (c >> 6)));
                out.append(char(0x80 | (c & 0x3F)));
            } else if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
                const char32_t code = QChar::surrogateToUcs4(c, text.at(++i).unicode());
                out.append(char(0xF0 | (code >> 18)));
                out.append(char(0x80 | ((code >> 12) & 0x3F)));
                out.append(char(0x80 | ((code >> 6) & 0x3F)));
                out.append(char(0x80 | (code & 0x3F)));
            } else if (QChar::isSurrogate(c)) {
                // A lone surrogate has no UTF-8 form; its escape reads back
                // as exactly this code unit, so a record saved again is unchanged.
                appendEscape(c);
            } else {
                // The remaining units up to U+FFFF take three bytes: U+20AC gives E2 82 AC.
                out.append(char(0xE0 | (c >> 12)));
                out.append(char(0x80 | ((c >> 6) & 0x3F)));
                out.append(char(0x80 | (c & 0x3F)));
            }
        }
    }
    out.append('"');
}

// out gathers the text through the whole recursion. failure holds the translated message for the
// first number that is not finite, and nothing more is appended after it.
struct Writer {
    QByteArray out;
    QString failure;

    // key is the name of the nearest enclosing object member and is passed down only so that a
    // failing number can be named. level is the indent of the line the value starts on, and the
    // value's closing bracket goes at this level.
    bool value(const QJsonValue &v, const QString &key, int level)
    {
        switch (v.type()) {
        case QJsonValue::Null:
        case QJsonValue::Undefined: out.append("null"); return true;
        case QJsonValue::Bool: out.append(v.toBool() ? "true" : "false"); return true;
        case QJsonValue::String: appendString(out, v.toString()); return true;
        case QJsonValue::Double: return number(v, key);
        case QJsonValue::Array: return array(v.toArray(), key, level);
        case QJsonValue::Object: return object(v.toObject(), level);
        }
        return true;
    }

    bool number(const QJsonValue &v, const QString &key)
    {
        // QJsonValue keeps integers (and whole doubles) as 64-bit integers;
        // writing those from the integer keeps digits beyond 2^53 exact.
        const QCborValue cbor = QCborValue::fromJsonValue(v);
        // 45, or 2^60, is written from the integer with every digit exact. 0.5 is not an integer
        // and goes on to jsonNumberText.
        if (cbor.isInteger()) {
            out.append(QByteArray::number(cbor.toInteger()));
            return true;
        }
        const QByteArray text = jsonNumberText(v.toDouble());
        if (text.isEmpty()) {
            // The message names the enclosing member, also when the number sits inside an array.
            failure = QCoreApplication::translate("RecordFormat", "\"%1\" is not a finite number").arg(key);
            return false;
        }
        out.append(text);
        return true;
    }

    bool array(const QJsonArray &items, const QString &key, int level)
    {
        if (items.isEmpty()) {
            out.append("[]");
            return true;
        }
        // Each item goes on its own line one level deeper, with a comma after every item but the
        // last, and the closing bracket comes back at the array's own level.
        out.append("[\n");
        for (qsizetype i = 0; i < items.size(); ++i) {
            appendIndent(out, level + 1);
            // Items inherit the array's key, so a failure inside an array names the member that
            // holds the array.
            if (!value(items.at(i), key, level + 1))
                return false;
            out.append(i + 1 < items.size() ? ",\n" : "\n");
        }
        appendIndent(out, level);
        out.append(']');
        return true;
    }

    bool object(const QJsonObject &members, int level)
    {
        if (members.isEmpty()) {
            out.append("{}");
            return true;
        }
        // QString's operator< compares UTF-16 code units, the order records use.
        std::vector<QString> keys;
        // Keys are collected and sorted here so this comparison alone fixes the output order: "B"
        // (0x42) comes before "a" (0x61).
        keys.reserve(size_t(members.size()));
        for (auto it = members.begin(); it != members.end(); ++it)
            keys.push_back(it.key());
        std::sort(keys.begin(), keys.end());

        out.append("{\n");
        for (size_t i = 0; i < keys.size(); ++i) {
            appendIndent(out, level + 1);
            appendString(out, keys[i]);
            out.append(" : ");
            // Each member is looked up again by its sorted key. Keys in a QJsonObject are unique,
            // so each member is written once.
            if (!value(members.value(keys[i]), keys[i], level + 1))
                return false;
            out.append(i + 1 < keys.size() ? ",\n" : "\n");
        }
        appendIndent(out, level);
        out.append('}');
        return true;
    }
};

} // namespace

QByteArray jsonNumberText(double value)
{
    if (!std::isfinite(value))
        return {};
    if (value == 0)
        return QByteArrayLiteral("0"); // also for -0, which JSON readers turn into 0 anyway
    char buffer[400];
    const double magnitude = std::fabs(value);
    // Fixed notation applies from 1e-6 up to but not including 1e21, so 0.25 gives "0.25". Outside
    // that range scientific is used: 1e21 gives "1e+21" and 1e-7 gives "1e-07".
    const auto format = (magnitude >= 1e-6 && magnitude < 1e21) ? std::chars_format::fixed
                                                                : std::chars_format::scientific;
    // With no precision given, to_chars writes the shortest text that reads back as exactly this
    // double.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format);
    // The length comes from result.ptr, because to_chars writes no terminator.
    return QByteArray(buffer, int(result.ptr - buffer));
}

// Each call uses a fresh Writer. The top object starts at level 0, so the text ends with its
// closing brace and no line break. whyNot is written only on failure, and the partial output is
// discarded.
std::optional<QByteArray> recordJsonBytes(const QJsonObject &object, QString *whyNot)
{
    Writer writer;
    writer.out.reserve(2048);
    if (!writer.object(object, 0)) {
        if (whyNot)
            *whyNot = writer.failure;
        return std::nullopt;
    }
    return writer.out;
}

} // namespace velmora
