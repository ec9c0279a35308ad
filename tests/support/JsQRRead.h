#pragma once

// jsQR, the reader behind most web scanners, run by node from the copy that
// ./dev installs into the build folder: many images read in one process.

#include <QByteArray>
#include <QImage>
#include <QList>

#include <optional>
#include <vector>

namespace velmora::test {

/// True when node and the project-local jsQR are both there.
bool haveJsQR();

/// What jsQR reads from each image, laid on white first, in order: the
/// payload bytes, or nothing where it finds no code. Every entry is nothing
/// when jsQR cannot run (see haveJsQR).
std::vector<std::optional<QByteArray>> decodeWithJsQR(const QList<QImage> &images);

} // namespace velmora::test
