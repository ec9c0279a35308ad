#pragma once

#include <QString>

namespace velmora {

/// A file of a record folder that could not be read or decoded, and why.
struct UnreadableFile {
    QString path;
    QString reason; ///< one short phrase, e.g. "is larger than 32 MiB"
    bool operator==(const UnreadableFile &) const = default;
};

} // namespace velmora
