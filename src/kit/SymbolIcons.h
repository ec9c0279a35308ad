#pragma once

// Icons for the symbol names the model carries ("qrcode", "wifi", ...). The
// desktop's icon theme is asked first; where it has no match, our own line
// drawing stands in, painted in the palette's text colour at whatever size is
// asked, so every icon shows on a bare desktop too.

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace velmora {

/// Every symbol name the application shows, e.g. "link", "doc.on.doc".
QStringList knownSymbolNames();

/// The freedesktop icon-theme name standing for `symbolName`, e.g.
/// "network-wireless" for "wifi"; empty for an unknown name.
QString themeIconName(const QString &symbolName);

/// The theme's icon for `symbolName`, else our own drawing of it tinted with
/// the application palette's text colour (disabled text colour in the
/// disabled mode). A null icon for an unknown name.
QIcon symbolIcon(const QString &symbolName);

/// Whether the desktop's icon theme gives the symbols, as image files: the
/// window's first frame then reads some.
bool symbolsComeFromIconTheme();

/// Our own drawing of `symbolName`, never the theme's, in one colour: an icon
/// that always renders the same shape whatever the desktop. Null for an
/// unknown name.
QIcon drawnSymbolIcon(const QString &symbolName);

/// Paints our drawing of `symbolName` in `color`, fitted into the square
/// centred in `rect` (device-independent pixels). Returns false and paints
/// nothing for an unknown name.
bool paintIcon(QPainter &painter, const QRectF &rect, const QString &symbolName,
               const QColor &color);

} // namespace velmora
