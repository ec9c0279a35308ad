/*
 * Maps a fixed set of symbol names to freedesktop theme icon names, and to vector drawings on a
 * 24-unit grid for when the theme lacks the icon. symbolIcon() looks the name up in symbolTable,
 * asks the theme, and falls back to a SymbolIconEngine. That engine finds the drawing by name each
 * time it paints and scales it into the target rectangle. Names outside the table give a null
 * icon. Each drawing keeps strokes and fills apart, so it can mix outlined and solid shapes.
 */
#include "kit/SymbolIcons.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPalette>
#include <QPixmap>
#include <QTransform>

#include <array>
#include <optional>
#include <vector>

namespace velmora {
namespace {

// The drawings live on a 24-unit square, the grid icon themes design on.
constexpr double grid = 24.0;
// Pen width in grid units; the painter scales it with the drawing, so it is 1.8 px on a 24 px icon
// and 3.6 px on a 48 px one.
constexpr double lineWidth = 1.8;

// One drawing: outlines stroked with the line pen, then areas filled solid.
struct Drawing {
    // Open and closed outlines merged into one path, drawn once with the round-capped line pen.
    QPainterPath strokes;
    // Each is drawn with no pen, so shapes already turned into stroke-shaped areas by
    // strokeOutline keep their exact width.
    std::vector<QPainterPath> fills;
};

QPainterPath line(QPointF from, QPointF to)
{
    QPainterPath path(from);
    path.lineTo(to);
    return path;
}

// The first point starts the path and each later point adds a segment; an empty list gives an
// empty path.
QPainterPath polyline(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF &point : points) {
        if (first)
            path.moveTo(point);
        else
            path.lineTo(point);
        first = false;
    }
    return path;
}

// A full circle, drawn as a ring when added to strokes and as a solid disc when added to fills.
QPainterPath dot(QPointF centre, double radius)
{
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

// Closing the subpath joins the last point back to the first, so the stroke meets itself with a
// round join rather than two caps.
QPainterPath polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path = polyline(points);
    path.closeSubpath();
    return path;
}

QPainterPath roundedRect(const QRectF &rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// An arc of the circle around `centre`, `span` degrees starting at `start`
// (0 = three o'clock, counter-clockwise as seen on screen).
QPainterPath arc(QPointF centre, double radius, double start, double span)
{
    // arcMoveTo places the current point at the arc's start first; without it, arcTo would draw a
    // line from the path's origin to the arc.
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath path;
    path.arcMoveTo(box, start);
    path.arcTo(box, start, span);
    return path;
}

// A four-pointed star, as in a sparkle.
QPainterPath star(QPointF c, double radius, double waist)
{
    // The points alternate between a tip at radius and an inner corner at waist on each diagonal;
    // with radius 7 and waist 1.8 around (10,13), the tips reach (10,6), (17,13), (10,20) and
    // (3,13).
    return polygon({{c.x(), c.y() - radius},
                    {c.x() + waist, c.y() - waist},
                    {c.x() + radius, c.y()},
                    {c.x() + waist, c.y() + waist},
                    {c.x(), c.y() + radius},
                    {c.x() - waist, c.y() + waist},
                    {c.x() - radius, c.y()},
                    {c.x() - waist, c.y() - waist}});
}

// Turns a path into the area its line-pen stroke would cover, with the same width, caps and joins.
// Parts of a stroke can then be cut away with subtracted() and the rest filled.
QPainterPath strokeOutline(const QPainterPath &path)
{
    QPainterPathStroker stroker;
    stroker.setWidth(lineWidth);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path);
}

// An open box with an arrow through its mouth, pointing down into it or up out of it.
Drawing boxWithArrow(bool down)
{
    Drawing d;
    // The open top leaves a gap from x 8 to 16 for the arrow, which runs from 3 down to 15 into
    // the box, or from 15 up to 2.5 out of it.
    d.strokes.addPath(polyline({{8, 9}, {5, 9}, {5, 21}, {19, 21}, {19, 9}, {16, 9}}));
    if (down) {
        d.strokes.addPath(line({12, 3}, {12, 15}));
        d.strokes.addPath(polyline({{8.5, 11.5}, {12, 15}, {15.5, 11.5}}));
    } else {
        d.strokes.addPath(line({12, 15}, {12, 2.5}));
        d.strokes.addPath(polyline({{8.5, 6}, {12, 2.5}, {15.5, 6}}));
    }
    return d;
}

std::optional<Drawing> drawing(const QString &name)
{
    Drawing d;
    // Two overlapping rounded links side by side, turned 45 degrees counter-clockwise on screen
    // about the grid centre (12,12), so the chain rises to the right.
    if (name == QLatin1String("link")) {
        QPainterPath chain;
        chain.addRoundedRect(QRectF(2, 9, 11, 6), 3, 3);
        chain.addRoundedRect(QRectF(11, 9, 11, 6), 3, 3);
        QTransform turn;
        turn.translate(12, 12);
        turn.rotate(-45);
        turn.translate(-12, -12);
        d.strokes = turn.map(chain);
    } else if (name == QLatin1String("text.alignleft")) {
        d.strokes.addPath(line({4, 6}, {20, 6}));
        d.strokes.addPath(line({4, 10}, {14, 10}));
        d.strokes.addPath(line({4, 14}, {20, 14}));
        d.strokes.addPath(line({4, 18}, {12, 18}));
    } else if (name == QLatin1String("wifi")) {
        // Three arcs around (12,20), each from 45 to 135 degrees, open upward, with the dot just
        // above their common centre.
        for (double radius : {4.5, 9.0, 13.5})
            d.strokes.addPath(arc({12, 20}, radius, 45, 90));
        d.fills.push_back(dot({12, 19.2}, 1.5));
    } else if (name == QLatin1String("person.crop.square")) {
        d.strokes.addPath(roundedRect(QRectF(3, 3, 18, 18), 4));
        d.strokes.addPath(dot({12, 10}, 3.2));
        QPainterPath shoulders({7, 19.5});
        shoulders.cubicTo({7.8, 15.3}, {16.2, 15.3}, {17, 19.5});
        d.strokes.addPath(shoulders);
    } else if (name == QLatin1String("envelope")) {
        d.strokes.addPath(roundedRect(QRectF(3, 6, 18, 12), 2));
        d.strokes.addPath(polyline({{3.8, 7}, {12, 13.5}, {20.2, 7}}));
    } else if (name == QLatin1String("message")) {
        QPainterPath bubble;
        bubble.addEllipse(QRectF(3, 4, 18, 14));
        // The tail is united with the ellipse rather than added to it, so the outline has no line
        // across the part where they overlap.
        d.strokes = bubble.united(polygon({{7, 15.5}, {5, 21}, {11.5, 17.2}}));
    } else if (name == QLatin1String("phone")) {
        d.strokes.addPath(roundedRect(QRectF(7, 2.5, 10, 19), 2.5));
        d.strokes.addPath(line({10.5, 18.3}, {13.5, 18.3}));
    } else if (name == QLatin1String("mappin.and.ellipse")) {
        const QPainterPath pin =
            dot({12, 9}, 5.5).united(polygon({{7.3, 11.8}, {12, 18.5}, {16.7, 11.8}}));
        d.strokes = pin;
        // The ground ellipse passes behind the pin's tip.
        QPainterPath ground;
        ground.addEllipse(QRectF(3.5, 16, 17, 6));
        // The ellipse's stroke is made into an area and cut by the pin, the pin's stroke and a
        // disc at the tip, leaving a gap around the pin. It goes into fills because it is already
        // stroke-shaped.
        d.fills.push_back(strokeOutline(ground).subtracted(
            pin.united(strokeOutline(pin)).united(dot({12, 17.5}, 2.2))));
        d.fills.push_back(dot({12, 9}, 1.8));
    } else if (name == QLatin1String("qrcode")) {
        // Three finder patterns (ring and centre, drawn even-odd) and a few modules.
        QPainterPath code;
        code.setFillRule(Qt::OddEvenFill);
        for (QPointF corner : {QPointF(3, 3), QPointF(14, 3), QPointF(3, 14)}) {
            // Under even-odd filling the nested squares alternate: the 7-unit square is filled,
            // the 3.8-unit square is cut out of it, and the 1.8-unit centre is filled again.
            code.addRect(QRectF(corner, QSizeF(7, 7)));
            code.addRect(QRectF(corner + QPointF(1.6, 1.6), QSizeF(3.8, 3.8)));
            code.addRect(QRectF(corner + QPointF(2.6, 2.6), QSizeF(1.8, 1.8)));
        }
        for (QPointF module : {QPointF(14, 14), QPointF(16.4, 16.4), QPointF(18.8, 14),
                               QPointF(14, 18.8), QPointF(18.8, 18.8)})
            code.addRect(QRectF(module, QSizeF(2.2, 2.2)));
        d.fills.push_back(code);
    } else if (name == QLatin1String("plus")) {
        d.strokes.addPath(line({12, 5}, {12, 19}));
        d.strokes.addPath(line({5, 12}, {19, 12}));
    } else if (name == QLatin1String("tray.and.arrow.down")) {
        d.strokes.addPath(polyline({{3, 13}, {3, 19.5}, {21, 19.5}, {21, 13}}));
        d.strokes.addPath(
            polyline({{3, 13}, {8, 13}, {9.5, 15.5}, {14.5, 15.5}, {16, 13}, {21, 13}}));
        d.strokes.addPath(line({12, 3}, {12, 11}));
        d.strokes.addPath(polyline({{8.5, 7.5}, {12, 11}, {15.5, 7.5}}));
    } else if (name == QLatin1String("square.and.arrow.down")) {
        d = boxWithArrow(true);
    } else if (name == QLatin1String("square.and.arrow.up")) {
        d = boxWithArrow(false);
    } else if (name == QLatin1String("doc.on.doc")) {
        const QPainterPath front = roundedRect(QRectF(4, 7, 12, 14), 2);
        d.strokes.addPath(front);
        // The sheet behind shows only where the front one does not cover it.
        QPainterPath cover;
        // The cover is the front sheet grown by lineWidth on each side. That is twice the 0.9
        // units its stroke reaches outside the sheet, so a 0.9-unit gap separates the back sheet's
        // outline from the front's.
        cover.addRect(QRectF(4 - lineWidth, 7 - lineWidth, 12 + 2 * lineWidth, 14 + 2 * lineWidth));
        d.fills.push_back(
            strokeOutline(roundedRect(QRectF(8, 3, 12, 14), 2)).subtracted(cover));
    } else if (name == QLatin1String("checkmark")) {
        d.strokes.addPath(polyline({{5, 12.5}, {10, 17.5}, {19, 6.5}}));
    } else if (name == QLatin1String("sparkles")) {
        // Only fills: the stars are solid, so strokes stays empty and paintIcon draws no outline.
        d.fills.push_back(star({10, 13}, 7, 1.8));
        d.fills.push_back(star({18.5, 5.5}, 3.5, 0.9));
    } else if (name == QLatin1String("exclamationmark.triangle")) {
        d.strokes.addPath(polygon({{12, 3.5}, {21.5, 20}, {2.5, 20}}));
        d.strokes.addPath(line({12, 9.5}, {12, 13.8}));
        d.fills.push_back(dot({12, 16.8}, 1.1));
    } else if (name == QLatin1String("info.circle")) {
        d.strokes.addPath(dot({12, 12}, 9));
        d.strokes.addPath(line({12, 11}, {12, 16.5}));
        d.fills.push_back(dot({12, 7.8}, 1.1));
    } else if (name == QLatin1String("trash")) {
        d.strokes.addPath(line({4, 6.5}, {20, 6.5}));
        d.strokes.addPath(polyline({{9, 6.5}, {9.5, 4}, {14.5, 4}, {15, 6.5}}));
        d.strokes.addPath(polyline({{6, 6.5}, {7, 20}, {17, 20}, {18, 6.5}}));
        d.strokes.addPath(line({10, 10}, {10, 16.5}));
        d.strokes.addPath(line({14, 10}, {14, 16.5}));
    } else if (name == QLatin1String("paintpalette")) {
        // A painter's palette: a rounded board with a thumb hole and three dabs.
        QPainterPath board;
        board.moveTo(12, 3);
        board.cubicTo(17.5, 3, 21, 6.8, 21, 11.2);
        board.cubicTo(21, 14.5, 18.2, 15.2, 16.2, 14.8);
        board.cubicTo(14.4, 14.5, 13.2, 15.8, 14, 17.6);
        board.cubicTo(14.9, 19.6, 13.6, 21, 11.6, 21);
        board.cubicTo(6.6, 21, 3, 16.9, 3, 12);
        board.cubicTo(3, 7, 7, 3, 12, 3);
        d.strokes.addPath(board);
        d.fills.push_back(dot({8, 11}, 1.4));
        d.fills.push_back(dot({10.5, 7.2}, 1.4));
        d.fills.push_back(dot({15, 7.8}, 1.4));
    } else if (name == QLatin1String("magnifyingglass")) {
        d.strokes.addPath(dot({10.5, 10.5}, 6));
        d.strokes.addPath(line({15, 15}, {20.5, 20.5}));
    } else {
        // An unknown name gives no drawing, which paintIcon reports by returning false.
        return std::nullopt;
    }
    return d;
}

// Both members point to string literals, which last for the whole program, so the table can be
// constexpr.
struct SymbolEntry {
    const char *symbol;
    const char *themeName;
};

// Closest freedesktop icon-naming names; the drawing covers the rest.
constexpr std::array<SymbolEntry, 21> symbolTable{{
    {"link", "insert-link"},
    {"text.alignleft", "format-justify-left"},
    {"wifi", "network-wireless"},
    {"person.crop.square", "contact-new"},
    {"envelope", "mail-unread"},
    {"message", "mail-message-new"},
    {"phone", "call-start"},
    {"mappin.and.ellipse", "mark-location"},
    {"qrcode", "view-barcode-qr"},
    {"plus", "list-add"},
    {"tray.and.arrow.down", "document-import"},
    {"square.and.arrow.down", "document-save"},
    {"square.and.arrow.up", "document-send"},
    {"doc.on.doc", "edit-copy"},
    {"checkmark", "object-select"},
    {"sparkles", "starred"},
    {"exclamationmark.triangle", "dialog-warning"},
    {"info.circle", "dialog-information"},
    {"trash", "edit-delete"},
    {"magnifyingglass", "edit-find"},
    {"paintpalette", "applications-graphics"},
}};

// Paints the drawing in the palette's text colour of the icon's mode, so the
// fallback follows light and dark themes and greys out when disabled.
class SymbolIconEngine : public QIconEngine {
public:
    explicit SymbolIconEngine(QString symbol)
        : m_symbol(std::move(symbol))
    {
    }

    // The colour is read from the application palette at paint time rather than stored, so a theme
    // change shows on the next paint. The Normal and Active modes both use the active window text;
    // the icon's state is ignored.
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        const QPalette palette = QGuiApplication::palette();
        QColor color = palette.color(QPalette::Active, QPalette::WindowText);
        if (mode == QIcon::Disabled)
            color = palette.color(QPalette::Disabled, QPalette::WindowText);
        else if (mode == QIcon::Selected)
            color = palette.color(QPalette::Active, QPalette::HighlightedText);
        // An unknown symbol makes paintIcon return false and draw nothing, leaving the area
        // untouched.
        paintIcon(*painter, rect, m_symbol, color);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // A transparent pixmap of the requested size, so only the drawing's lines and fills are
        // opaque.
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QIconEngine *clone() const override { return new SymbolIconEngine(m_symbol); }
    QString key() const override { return QStringLiteral("velmora.symbol"); }
    QString iconName() override { return m_symbol; }

private:
    QString m_symbol;
};

} // namespace

// The names in table order, each converted from its Latin-1 literal.
QStringList knownSymbolNames()
{
    QStringList names;
    for (const SymbolEntry &entry : symbolTable)
        names << QString::fromLatin1(entry.symbol);
    return names;
}

// A linear search over the table's 21 entries; an unknown name gives an empty string, which the
// functions below take to mean unknown.
QString themeIconName(const QString &symbolName)
{
    for (const SymbolEntry &entry : symbolTable) {
        if (symbolName == QLatin1String(entry.symbol))
            return QString::fromLatin1(entry.themeName);
    }
    return {};
}

QIcon drawnSymbolIcon(const QString &symbolName)
{
    // The table decides which names are valid, so an unknown name gives a null icon rather than an
    // engine that would paint nothing.
    if (themeIconName(symbolName).isEmpty())
        return {};
    return QIcon(new SymbolIconEngine(symbolName));
}

QIcon symbolIcon(const QString &symbolName)
{
    const QString themeName = themeIconName(symbolName);
    if (themeName.isEmpty())
        return {};
    // fromTheme returns the fallback when the current theme has no icon of that name, so the drawn
    // symbol takes its place.
    return QIcon::fromTheme(themeName, drawnSymbolIcon(symbolName));
}

bool symbolsComeFromIconTheme()
{
    // The new-code button's symbol stands for the rest: a theme has all the
    // common actions or none.
    return QIcon::hasThemeIcon(themeIconName(QStringLiteral("plus")));
}

bool paintIcon(QPainter &painter, const QRectF &rect, const QString &symbolName,
               const QColor &color)
{
    const std::optional<Drawing> d = drawing(symbolName);
    if (!d)
        return false;
    // The drawing stays square: it uses the shorter side and is centred, so a 48x24 rect gets a
    // 24-unit square from x 12 to 36.
    const double side = std::min(rect.width(), rect.height());
    // An empty rect draws nothing but still counts as a known symbol.
    if (side <= 0)
        return true;

    // save() and restore() return the caller's transform, pen, brush and render hints unchanged
    // after drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    // After scaling, one grid unit is side/24 pixels, so every coordinate and the pen width follow
    // the icon size.
    painter.scale(side / grid, side / grid);
    if (!d->strokes.isEmpty()) {
        QPen pen(color, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(d->strokes);
    }
    // Fills come after strokes, so dots and solid shapes sit on top; NoPen keeps them at their
    // exact outlines.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (const QPainterPath &fill : d->fills)
        painter.drawPath(fill);
    painter.restore();
    return true;
}

} // namespace velmora
