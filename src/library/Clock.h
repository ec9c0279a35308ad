#pragma once

// Where the stores read the time they stamp on records. The system clock by
// default; tests hand in a clock they set and advance.

#include <QDateTime>

#include <functional>

namespace velmora {

/// The current instant, in UTC.
using Clock = std::function<QDateTime()>;

inline Clock systemClock()
{
    return [] { return QDateTime::currentDateTimeUtc(); };
}

/// The updatedAt of an edit that replaces a record stamped `previous`: the
/// clock's reading, but never earlier than `previous`, so a clock set back
/// (or two saves within its resolution) cannot make an edit look older than
/// what it replaces.
inline QDateTime updateInstant(const QDateTime &now, const QDateTime &previous)
{
    return previous.isValid() && now < previous ? previous : now;
}

} // namespace velmora
