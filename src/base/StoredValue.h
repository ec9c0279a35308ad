#pragma once

// Enumerations kept as text: in record files, on the command line, in encoded
// strings. Beside each such enumeration one table pairs every value with its
// text, in the order pickers offer the values:
//
//     template <> inline constexpr StoredValueTable<Correction, 4> storedValueTable<Correction>{{
//         {Correction::low, "L"}, ...}};
//
// storedValue, fromStoredValue and allValues read that table, so a value, its
// text and the list of values never drift apart.

#include <QLatin1StringView>
#include <QString>
#include <QAnyStringView>

#include <array>
#include <cstddef>
#include <optional>

namespace velmora {

template <typename E>
struct StoredValueEntry {
    E value;
    const char *text; ///< Latin-1
};

template <typename E, std::size_t N>
using StoredValueTable = std::array<StoredValueEntry<E>, N>;

/// Declared for every stored enumeration beside the enumeration itself.
template <typename E>
inline constexpr std::array<StoredValueEntry<E>, 0> storedValueTable{};

template <typename E>
concept StoredEnum = std::is_enum_v<E> && !storedValueTable<E>.empty();

/// The text that stands for `value`; empty only for a value outside the table.
template <StoredEnum E>
QString storedValue(E value)
{
    for (const StoredValueEntry<E> &entry : storedValueTable<E>)
        if (entry.value == value)
            return QLatin1StringView(entry.text);
    return {};
}

/// The value whose text is exactly `text` (case-sensitive); nothing otherwise.
template <StoredEnum E>
std::optional<E> fromStoredValue(QAnyStringView text)
{
    for (const StoredValueEntry<E> &entry : storedValueTable<E>)
        if (QAnyStringView::equal(text, QLatin1StringView(entry.text)))
            return entry.value;
    return std::nullopt;
}

/// Every value of the enumeration, in table order.
template <StoredEnum E>
constexpr auto allValues()
{
    constexpr auto &table = storedValueTable<E>;
    std::array<E, table.size()> values{};
    for (std::size_t i = 0; i < table.size(); ++i)
        values[i] = table[i].value;
    return values;
}

} // namespace velmora
