#include "style/LogoBytes.h"

#include <QHashFunctions>

#include <array>
#include <mutex>
#include <utility>

namespace velmora {

struct LogoBytes::Shared {
    /// True when the logo came from Base64 text in its canonical form; the
    /// bytes are then decoded from it once, on first use.
    bool hasText = false;
    QByteArray base64;
    mutable std::once_flag decodeOnce;
    mutable QByteArray bytes;
};

namespace {

constexpr std::array<signed char, 256> base64Digits = [] {
    std::array<signed char, 256> digits{};
    digits.fill(-1);
    for (int i = 0; i < 26; ++i) {
        digits['A' + i] = static_cast<signed char>(i);
        digits['a' + i] = static_cast<signed char>(26 + i);
    }
    for (int i = 0; i < 10; ++i)
        digits['0' + i] = static_cast<signed char>(52 + i);
    digits['+'] = 62;
    digits['/'] = 63;
    return digits;
}();

int base64Digit(char c)
{
    return base64Digits[static_cast<unsigned char>(c)];
}

/// True when `text` is exactly what QByteArray::toBase64 makes of the bytes
/// it stands for: whole groups of four, '=' only as the padding of the last
/// one, and zero in the bits past the last byte. Such text decodes without
/// error, and two of them are equal exactly when their bytes are.
bool isCanonicalBase64(const QByteArray &text)
{
    const qsizetype size = text.size();
    if (size % 4 != 0)
        return false;
    qsizetype padding = 0;
    if (size > 0 && text.at(size - 1) == '=')
        padding = text.at(size - 2) == '=' ? 2 : 1;
    const qsizetype digits = size - padding;
    for (qsizetype i = 0; i < digits; ++i)
        if (base64Digit(text.at(i)) < 0)
            return false;
    if (padding == 0)
        return true;
    const int last = base64Digit(text.at(digits - 1));
    return last >= 0 && (last & (padding == 2 ? 0x0F : 0x03)) == 0;
}

} // namespace

LogoBytes::LogoBytes(QByteArray bytes)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->bytes = std::move(bytes);
}

LogoBytes::LogoBytes(std::optional<QByteArray> bytes)
{
    if (bytes)
        *this = LogoBytes(std::move(*bytes));
}

std::optional<LogoBytes> LogoBytes::fromBase64(QByteArray base64)
{
    if (isCanonicalBase64(base64)) {
        LogoBytes logo;
        logo.m_shared = std::make_shared<Shared>();
        logo.m_shared->hasText = true;
        logo.m_shared->base64 = std::move(base64);
        return logo;
    }
    // Text another writer laid out differently: Qt's strict decoding decides,
    // and the bytes are kept decoded.
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return LogoBytes(decoded.decoded);
}

const QByteArray &LogoBytes::operator*() const
{
    static const QByteArray none;
    if (!m_shared)
        return none;
    const Shared &shared = *m_shared;
    if (shared.hasText)
        std::call_once(shared.decodeOnce, [&shared] { shared.bytes = QByteArray::fromBase64(shared.base64); });
    return shared.bytes;
}

QByteArray &LogoBytes::operator*()
{
    if (!m_shared || m_shared->hasText || m_shared.use_count() > 1)
        *this = LogoBytes(QByteArray(std::as_const(*this).operator*()));
    return m_shared->bytes;
}

QByteArray LogoBytes::value_or(const QByteArray &fallback) const
{
    return m_shared ? **this : fallback;
}

QByteArray LogoBytes::toBase64() const
{
    if (!m_shared)
        return {};
    return m_shared->hasText ? m_shared->base64 : m_shared->bytes.toBase64();
}

bool operator==(const LogoBytes &a, const LogoBytes &b)
{
    if (!a.m_shared || !b.m_shared)
        return !a.m_shared && !b.m_shared;
    if (a.m_shared == b.m_shared)
        return true;
    if (a.m_shared->hasText && b.m_shared->hasText)
        return a.m_shared->base64 == b.m_shared->base64;
    return *a == *b;
}

std::size_t qHash(const LogoBytes &logo, std::size_t seed) noexcept
{
    return logo ? qHash(*logo, seed) : seed;
}

} // namespace velmora
