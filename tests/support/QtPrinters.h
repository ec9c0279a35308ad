#pragma once

// Readable Qt values in test failure messages: googletest prints a value it
// knows nothing about as raw bytes. Every test program includes this header
// (forced by tests/CMakeLists.txt), so an EXPECT_EQ on these types always
// shows the values.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QDateTime &instant, std::ostream *out)
{
    *out << (instant.isValid() ? instant.toUTC().toString(Qt::ISODateWithMs).toStdString()
                               : std::string("(invalid instant)"));
}

inline void PrintTo(const QUuid &id, std::ostream *out)
{
    *out << id.toString(QUuid::WithoutBraces).toStdString();
}

/// Text as text with C escapes for other bytes; long values are cut in the
/// middle with their size said, so a failing image comparison stays readable.
inline void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    constexpr qsizetype shown = 96;
    const auto put = [out](char c) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            *out << '\\' << c;
        else if (c == '\n')
            *out << "\\n";
        else if (u >= 0x20 && u < 0x7f)
            *out << c;
        else {
            static const char hex[] = "0123456789abcdef";
            *out << "\\x" << hex[u >> 4] << hex[u & 15];
        }
    };
    *out << '"';
    if (bytes.size() <= shown) {
        for (char c : bytes)
            put(c);
    } else {
        for (char c : bytes.first(shown / 2))
            put(c);
        *out << "\"…\"";
        for (char c : bytes.last(shown / 2))
            put(c);
    }
    *out << '"';
    if (bytes.size() > shown)
        *out << " (" << bytes.size() << " bytes)";
}
