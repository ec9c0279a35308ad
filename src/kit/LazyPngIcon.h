#pragma once

#include <QIcon>

namespace velmora {

/// An icon of the PNG at `path`, decoded only when a pixmap of it is first
/// asked for, by Qt's built-in PNG reader. The app's 256-px icon is set
/// at start but drawn by few desktops: Wayland's take the icon from the
/// menu entry, and decoding it up front cost a twentieth of the start-up.
QIcon lazyPngIcon(const QString &path);

} // namespace velmora
