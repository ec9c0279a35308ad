#pragma once

// A logo's image file bytes as a style holds them. Read from a record, they
// stay in the Base64 text the record carries until something asks for the
// bytes, so a library of thousands of codes loads without decoding a single
// logo; the first drawing decodes it once for every copy of the style.
//
// It reads like std::optional<QByteArray>: empty means "no logo", and an
// empty byte array is still a logo. Copies share the text and the decoded
// bytes; any thread may read them, as with other values.

#include <QByteArray>

#include <cstddef>
#include <memory>
#include <optional>

namespace velmora {

class LogoBytes {
public:
    /// No logo.
    LogoBytes() = default;
    LogoBytes(std::nullopt_t) {}
    /// A logo of these image file bytes.
    LogoBytes(QByteArray bytes);
    /// A logo of these bytes, or no logo.
    LogoBytes(std::optional<QByteArray> bytes);

    /// The logo whose bytes `base64` encodes, decoded when first asked for;
    /// nothing when strict Base64 decoding refuses the text (a character
    /// outside the alphabet, padding out of place, a stray line break).
    static std::optional<LogoBytes> fromBase64(QByteArray base64);

    bool has_value() const { return bool(m_shared); }
    explicit operator bool() const { return has_value(); }

    /// The bytes; the logo must be present.
    const QByteArray &operator*() const;
    const QByteArray *operator->() const { return &**this; }
    /// The bytes for changing them in place, apart from every copy; a
    /// missing logo becomes an empty one first.
    QByteArray &operator*();
    QByteArray *operator->() { return &**this; }

    QByteArray value_or(const QByteArray &fallback) const;
    void reset() { m_shared.reset(); }

    /// The Base64 text of the bytes, as a record stores it: the text read,
    /// when there was one, without decoding it.
    QByteArray toBase64() const;

    friend bool operator==(const LogoBytes &a, const LogoBytes &b);
    // Spelled out so that std::optional's own comparison templates, which
    // take an empty optional as unequal to anything, never step in.
    friend bool operator==(const LogoBytes &a, const std::optional<QByteArray> &b)
    {
        return a == LogoBytes(b);
    }
    friend bool operator==(const LogoBytes &a, const QByteArray &b) { return a == LogoBytes(b); }

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared; ///< null: no logo
};

/// Hash of the bytes, consistent with ==.
std::size_t qHash(const LogoBytes &logo, std::size_t seed = 0) noexcept;

} // namespace velmora
