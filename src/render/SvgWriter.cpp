#include "render/SvgWriter.h"

#include "render/GradientFill_p.h"
#include "render/LogoPlate_p.h"
#include "render/ModuleGeometry_p.h"
#include "png/PngData.h"
#include "render/SymbolPainter_p.h"

#include <QImage>
#include <QPainterPath>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <vector>

namespace velmora {

namespace {

const QLatin1String maskId("velmora-logo-mask");
const QLatin1String gradientId("velmora-gradient");

// Path data holds thousands of numbers, so they are formatted from the
// rounded integer of thousandths rather than through printf each time.
void appendNumber(QString &out, double x)
{
    // From 2^53 on every double is a whole number already. Scaling it by 1000
    // and back would overflow to "inf" near the top of the range and lose
    // digits below it, so it is written as it is.
    if (std::abs(x) >= 0x1p53 && std::isfinite(x)) {
        out += QString::number(x, 'f', 0);
        return;
    }
    const double thousandths = x * 1000;
    if (!(std::abs(thousandths) < 9e18)) {
        // Beyond 64-bit integers (or NaN): the slow path gives the same text.
        const double v = std::round(thousandths) / 1000;
        if (v == std::trunc(v))
            out += v == 0 ? QStringLiteral("0") : QString::number(v, 'f', 0);
        else
            out += QString::asprintf("%.3f", v);
        return;
    }
    const long long m = std::llround(thousandths); // halves away from zero
    const bool negative = m < 0;
    unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(m) : static_cast<unsigned long long>(m);
    // Digits are written backwards from the end of the buffer.
    char buffer[32];
    char *end = buffer + sizeof buffer;
    char *p = end;
    const unsigned fraction = static_cast<unsigned>(magnitude % 1000);
    magnitude /= 1000;
    if (fraction != 0) {
        *--p = char('0' + fraction % 10);
        *--p = char('0' + fraction / 10 % 10);
        *--p = char('0' + fraction / 100);
        *--p = '.';
    }
    do {
        *--p = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative)
        *--p = '-';
    out += QLatin1String(p, end - p);
}

void appendAttribute(QString &out, QLatin1String name, const QString &value)
{
    out += QLatin1Char(' ');
    out += name;
    out += QLatin1String("=\"");
    out += value;
    out += QLatin1Char('"');
}

void appendNumberAttribute(QString &out, QLatin1String name, double value)
{
    out += QLatin1Char(' ');
    out += name;
    out += QLatin1String("=\"");
    appendNumber(out, value);
    out += QLatin1Char('"');
}

// fill-opacity only when the colour is not fully opaque.
void appendOpacity(QString &out, double alpha)
{
    if (!(alpha >= 1))
        appendNumberAttribute(out, QLatin1String("fill-opacity"), alpha);
}

void appendPoint(QString &out, double x, double y)
{
    appendNumber(out, x);
    out += QLatin1Char(' ');
    appendNumber(out, y);
}

// Builds the outline as a QPainterPath and notes for each subpath whether
// the geometry drew its last edge back to the start itself (a leaf eye, a
// rounded module with a sharp lower-left corner) or left that edge to the
// close (a square). QPainterPath stores both alike; the text does not.
class OutlineRecorder final : public PathSink {
public:
    explicit OutlineRecorder(QPainterPath &path)
        : m_sink(path)
    {
    }

    void moveTo(double x, double y) override
    {
        m_start = QPointF(x, y);
        m_returned = false;
        m_sink.moveTo(x, y);
    }
    void lineTo(double x, double y) override
    {
        m_returned = QPointF(x, y) == m_start;
        m_sink.lineTo(x, y);
    }
    void arcTo(const QRectF &bounds, double startAngle, double sweepLength) override
    {
        m_returned = false;
        m_sink.arcTo(bounds, startAngle, sweepLength);
    }
    void addCircle(const QRectF &bounds) override
    {
        m_drawnClosingLines.push_back(false);
        m_sink.addCircle(bounds);
    }
    void closeSubpath() override
    {
        m_drawnClosingLines.push_back(m_returned);
        m_sink.closeSubpath();
    }

    /// Per subpath in order: true when its closing line was drawn explicitly.
    const std::vector<bool> &drawnClosingLines() const { return m_drawnClosingLines; }

private:
    PainterPathSink m_sink;
    QPointF m_start;
    bool m_returned = false;
    std::vector<bool> m_drawnClosingLines;
};

// The outline as path data, y flipped to grow downwards within a square of
// side `size`. QPainterPath keeps no close marker: closeSubpath() adds a line
// back to the start instead, so a subpath whose final line returns to its
// start has that line written as Z, unless `drawnClosingLines` says the
// geometry drew that line itself (then it is written, and Z after it); one
// whose final curve ends there gets a Z after it. Every subpath of the module
// outline is closed this way.
QString pathData(const QPainterPath &path, double size, const std::vector<bool> &drawnClosingLines)
{
    QString out;
    out.reserve(path.elementCount() * 16);
    QString start;            // text of the current subpath's first point
    qsizetype lastLine = -1;  // where the last element's "L" begins, if it was a line
    qsizetype lastPoint = -1; // where the last element's end point text begins
    bool open = false;
    std::size_t subpath = 0; // index of the current subpath, counted from 1

    const auto finishSubpath = [&]() {
        if (!open)
            return;
        const QStringView endPoint = QStringView(out).mid(lastPoint);
        if (endPoint == start) {
            const bool drawn =
                subpath <= drawnClosingLines.size() && drawnClosingLines[subpath - 1];
            if (lastLine >= 0 && !drawn)
                out.truncate(lastLine);
            out += QLatin1Char('Z');
        }
        open = false;
    };

    const int count = path.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element &e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement: {
            finishSubpath();
            ++subpath;
            out += QLatin1Char('M');
            const qsizetype at = out.size();
            appendPoint(out, e.x, size - e.y);
            start = out.mid(at);
            lastLine = -1;
            lastPoint = at;
            // A lone move with nothing after it is not a subpath to close.
            open = false;
            break;
        }
        case QPainterPath::LineToElement:
            lastLine = out.size();
            out += QLatin1Char('L');
            lastPoint = out.size();
            appendPoint(out, e.x, size - e.y);
            open = true;
            break;
        case QPainterPath::CurveToElement: {
            if (i + 2 >= count)
                return out; // a truncated curve cannot come from QPainterPath
            const QPainterPath::Element &c2 = path.elementAt(i + 1);
            const QPainterPath::Element &end = path.elementAt(i + 2);
            out += QLatin1Char('C');
            appendPoint(out, e.x, size - e.y);
            out += QLatin1Char(' ');
            appendPoint(out, c2.x, size - c2.y);
            out += QLatin1Char(' ');
            lastPoint = out.size();
            appendPoint(out, end.x, size - end.y);
            lastLine = -1;
            open = true;
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            break; // consumed with its curve
        }
    }
    finishSubpath();
    return out;
}

// The logo re-encoded as PNG, or nothing when it is absent or does not decode.
std::optional<QByteArray> logoPng(const QRStyle &style)
{
    if (!style.hasLogo())
        return std::nullopt;
    const std::optional<QImage> image = decodeLogo(style);
    if (!image)
        return std::nullopt;
    return encodePng(*image);
}

} // namespace

QString svgNumber(double x)
{
    QString out;
    appendNumber(out, x);
    return out;
}

QString svgString(const QRMatrix &matrix, const QRStyle &style, double size,
                  const QString &printedSide)
{
    const double s = size;
    const RenderLayout layout = squareLayout(matrix, style, s);

    QStringList definitions;
    QStringList body;

    const std::optional<QByteArray> png = logoPng(style);
    const bool masked = png && style.transparentBackground;

    if (!style.transparentBackground) {
        QString rect = QStringLiteral("<rect x=\"0\" y=\"0\"");
        appendNumberAttribute(rect, QLatin1String("width"), s);
        appendNumberAttribute(rect, QLatin1String("height"), s);
        appendAttribute(rect, QLatin1String("fill"), hexString(style.background));
        appendOpacity(rect, style.background.alpha);
        rect += QLatin1String("/>");
        body << rect;
    }

    QString fill;
    if (style.gradientEnabled) {
        fill = QStringLiteral("url(#%1)").arg(gradientId);
        // Runs along (cos, sin) with y pointing down, through the centre of the square.
        const double h = s / 2;
        const double theta = gradientRadians(style);
        QString gradient = QStringLiteral("<linearGradient");
        appendAttribute(gradient, QLatin1String("id"), gradientId);
        appendAttribute(gradient, QLatin1String("gradientUnits"), QStringLiteral("userSpaceOnUse"));
        appendNumberAttribute(gradient, QLatin1String("x1"), h - h * std::cos(theta));
        appendNumberAttribute(gradient, QLatin1String("y1"), h - h * std::sin(theta));
        appendNumberAttribute(gradient, QLatin1String("x2"), h + h * std::cos(theta));
        appendNumberAttribute(gradient, QLatin1String("y2"), h + h * std::sin(theta));
        gradient += QLatin1String("><stop offset=\"0\"");
        appendAttribute(gradient, QLatin1String("stop-color"), hexString(style.foreground));
        gradient += QLatin1String("/><stop offset=\"1\"");
        appendAttribute(gradient, QLatin1String("stop-color"), hexString(style.foregroundEnd));
        gradient += QLatin1String("/></linearGradient>");
        definitions << gradient;
    } else {
        fill = hexString(style.foreground);
    }

    // Plate and image are squares centred on the symbol: flipping y to grow
    // downwards leaves their top edge where their left edge is.
    const LogoPlate plate = logoPlate(layout, style);
    QString plateAttributes;
    if (png) {
        appendNumberAttribute(plateAttributes, QLatin1String("x"), plate.plate.x());
        appendNumberAttribute(plateAttributes, QLatin1String("y"), plate.plate.x());
        appendNumberAttribute(plateAttributes, QLatin1String("width"), plate.plate.width());
        appendNumberAttribute(plateAttributes, QLatin1String("height"), plate.plate.width());
        appendNumberAttribute(plateAttributes, QLatin1String("rx"), plate.cornerRadius);
        appendNumberAttribute(plateAttributes, QLatin1String("ry"), plate.cornerRadius);
        if (masked) {
            QString mask = QStringLiteral("<mask");
            appendAttribute(mask, QLatin1String("id"), maskId);
            mask += QLatin1String("><rect x=\"0\" y=\"0\"");
            appendNumberAttribute(mask, QLatin1String("width"), s);
            appendNumberAttribute(mask, QLatin1String("height"), s);
            mask += QLatin1String(" fill=\"white\"/><rect");
            mask += plateAttributes;
            mask += QLatin1String(" fill=\"black\"/></mask>");
            definitions << mask;
        }
    }

    QString modules = QStringLiteral("<path d=\"");
    QPainterPath outline;
    OutlineRecorder recorder(outline);
    modulePath(matrix, style, layout, recorder);
    modules += pathData(outline, s, recorder.drawnClosingLines());
    modules += QLatin1Char('"');
    appendAttribute(modules, QLatin1String("fill"), fill);
    appendAttribute(modules, QLatin1String("fill-rule"), QStringLiteral("evenodd"));
    if (!style.gradientEnabled)
        appendOpacity(modules, style.foreground.alpha);
    if (masked)
        appendAttribute(modules, QLatin1String("mask"), QStringLiteral("url(#%1)").arg(maskId));
    modules += QLatin1String("/>");
    body << modules;

    if (png) {
        if (!style.transparentBackground) {
            QString plate = QStringLiteral("<rect");
            plate += plateAttributes;
            appendAttribute(plate, QLatin1String("fill"), hexString(style.background));
            plate += QLatin1String("/>");
            body << plate;
        }
        QString image = QStringLiteral("<image");
        appendNumberAttribute(image, QLatin1String("x"), plate.imageSquare.x());
        appendNumberAttribute(image, QLatin1String("y"), plate.imageSquare.x());
        appendNumberAttribute(image, QLatin1String("width"), plate.imageSquare.width());
        appendNumberAttribute(image, QLatin1String("height"), plate.imageSquare.width());
        appendAttribute(image, QLatin1String("preserveAspectRatio"), QStringLiteral("xMidYMid meet"));
        appendAttribute(image, QLatin1String("xlink:href"),
                        QLatin1String("data:image/png;base64,") + QString::fromLatin1(png->toBase64()));
        image += QLatin1String("/>");
        body << image;
    }

    QString document = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg");
    appendAttribute(document, QLatin1String("xmlns"), QStringLiteral("http://www.w3.org/2000/svg"));
    appendAttribute(document, QLatin1String("xmlns:xlink"), QStringLiteral("http://www.w3.org/1999/xlink"));
    if (printedSide.isEmpty()) {
        appendNumberAttribute(document, QLatin1String("width"), s);
        appendNumberAttribute(document, QLatin1String("height"), s);
    } else {
        appendAttribute(document, QLatin1String("width"), printedSide);
        appendAttribute(document, QLatin1String("height"), printedSide);
    }
    const QString side = svgNumber(s);
    appendAttribute(document, QLatin1String("viewBox"), QStringLiteral("0 0 %1 %1").arg(side));
    document += QLatin1Char('>');
    if (!definitions.isEmpty()) {
        document += QLatin1String("\n  <defs>\n    ");
        document += definitions.join(QLatin1String("\n    "));
        document += QLatin1String("\n  </defs>");
    }
    document += QLatin1Char('\n');
    document += QLatin1String("  ") + body.join(QLatin1String("\n  "));
    document += QLatin1String("\n</svg>");
    return document;
}

} // namespace velmora
