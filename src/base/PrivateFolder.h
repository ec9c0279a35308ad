#pragma once

// Folders only this user may enter: the share folder and the writers' lock
// folder live in one, so nobody else can read, plant or swap what is in them.

#include <QString>

#include <optional>

namespace velmora {

/// `name` inside `base`, created with mode 0700 when missing. It is used only
/// when it is a real directory (not a symbolic link) owned by the effective
/// user. One that others may read or enter but not write is closed to them
/// (mode 0700); one that others may write is refused, since something may
/// already have been planted in it. `base` itself must exist.
std::optional<QString> privateFolder(const QString &base, const QString &name);

} // namespace velmora
