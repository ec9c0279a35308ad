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
    out.append(QByteArray(2 * level, ' '));
}

void appendString(QByteArray &out, const QString &text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out.append('"');
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '/': out.append("\\/"); break;
        case '\b': out.append("\\b"); break;
        case '\f': out.append("\\f"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out.append("\\u00");
                out.append(hex[(c >> 4) & 0xF]);
                out.append(hex[c & 0xF]);
            } else {
                out.append(c); // UTF-8 bytes of everything else go out as they are
            }
        }
    }
    out.append('"');
}

struct Writer {
    QByteArray out;
    QString failure;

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
        if (cbor.isInteger()) {
            out.append(QByteArray::number(cbor.toInteger()));
            return true;
        }
        const QByteArray text = jsonNumberText(v.toDouble());
        if (text.isEmpty()) {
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
        out.append("[\n");
        for (qsizetype i = 0; i < items.size(); ++i) {
            appendIndent(out, level + 1);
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
        keys.reserve(size_t(members.size()));
        for (auto it = members.begin(); it != members.end(); ++it)
            keys.push_back(it.key());
        std::sort(keys.begin(), keys.end());

        out.append("{\n");
        for (size_t i = 0; i < keys.size(); ++i) {
            appendIndent(out, level + 1);
            appendString(out, keys[i]);
            out.append(" : ");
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
    const auto format = (magnitude >= 1e-6 && magnitude < 1e21) ? std::chars_format::fixed
                                                                 : std::chars_format::scientific;
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format);
    return QByteArray(buffer, int(result.ptr - buffer));
}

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
