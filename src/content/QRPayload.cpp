/*
 * Hashes a payload from its kind, then folds in each field that payloadFields lists, whether or
 * not that field belongs to the active kind.
 */
#include "content/QRPayload.h"

#include "content/PayloadFields.h"

#include <QHashFunctions>

namespace velmora {

std::size_t qHash(const QRPayload &p, std::size_t seed) noexcept
{
    seed = qHashMulti(seed, static_cast<int>(p.kind));
    for (const PayloadField &field : payloadFields())
        seed = std::visit(
            [seed](const auto &value) {
                // Enum fields such as the Wi-Fi security are hashed as their int value.
                if constexpr (std::is_enum_v<std::decay_t<decltype(value)>>)
                    return qHashMulti(seed, static_cast<int>(value));
                else
                    return qHashMulti(seed, value);
            },
            payloadFieldValue(p, field));
    return seed;
}

} // namespace velmora
