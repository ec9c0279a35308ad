/*
 * Tests svgString and svgNumber: number formatting, whole documents against fixture files, colour,
 * opacity and gradient attributes, the logo on a plate or through a mask, path syntax, and path
 * geometry compared with modulePath. sampleMatrix gives a 21-module symbol with finders and six
 * extra modules; logoBytes encodes a small red image marked with one blue pixel. element and
 * lineElements pull elements out of the text by plain string search, and parsePathData turns path
 * data back into a QPainterPath with y flipped so it can be compared point by point with the
 * geometry.
 */
#include "render/SvgWriter.h"

#include "render/ModuleGeometry_p.h"
#include "render/GeometryTestMatrix.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <limits>

namespace velmora {
namespace {

using test::finderMatrix;

// Row 0 column 8, two timing-row modules, a horizontal pair and the
// bottom-right corner, besides the finders.
QRMatrix sampleMatrix()
{
    // Pairs are column then row, so {8, 0} is row 0, column 8.
    return finderMatrix(21, {{8, 0}, {10, 6}, {12, 6}, {8, 13}, {9, 13}, {20, 20}});
}

// The single blue pixel marks the stored top-left corner, so a test can tell whether the image was
// turned or mirrored after re-encoding.
QByteArray logoBytes(const char *format, QSize size = {8, 4})
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(200, 30, 40));
    image.setPixelColor(0, 0, QColor(0, 0, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

// The text of the first element of the given name, e.g. "<rect ... />".
QString element(const QString &svg, const QString &name, qsizetype from = 0)
{
    // Looking for "<name " with a trailing space matches the element name exactly; the result runs
    // through the next "/>" and is empty when no such element exists.
    const qsizetype start = svg.indexOf(QLatin1Char('<') + name + QLatin1Char(' '), from);
    if (start < 0)
        return {};
    return svg.mid(start, svg.indexOf(QLatin1String("/>"), start) + 2 - start);
}

// Names of the elements written one per line, definitions first, in order.
QStringList lineElements(const QString &svg)
{
    QStringList names;
    for (const QString &line : svg.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        // Closing tags, the XML declaration, the root element and a bare <defs> are skipped; the
        // name is the text between '<' and the first space, so a line holding nested elements,
        // like a gradient with its stops, counts once under its outer name.
        if (!t.startsWith(QLatin1Char('<')) || t.startsWith(QLatin1String("</"))
            || t.startsWith(QLatin1String("<?")) || t.startsWith(QLatin1String("<svg"))
            || t == QLatin1String("<defs>"))
            continue;
        names << t.mid(1, t.indexOf(QLatin1Char(' ')) - 1);
    }
    return names;
}

// Results are rounded to thousandths. A whole result prints without decimals, any other keeps
// exactly three (12.5 gives "12.500"), and a result that rounds to zero prints "0" without a sign.
// A half is rounded away from zero: -2.0005 gives "-2.001" and 0.0625 gives "0.063".
TEST(SvgWriter, NumbersRoundToThousandths)
{
    struct Row {
        double value;
        const char *text;
    };
    // clang-format off
    const Row rows[] = {
        {512, "512"},        {0, "0"},           {-3, "-3"},
        {300.0004, "300"},   {12.3456, "12.346"}, {12.5, "12.500"},
        {0.25, "0.250"},     {0.0625, "0.063"},   {-0.0625, "-0.063"},
        {-12.5, "-12.500"},  {-0.0004, "0"},      {-0.0, "0"},
        {0.9996, "1"},       {1e15, "1000000000000000"}, {-4.5e16, "-45000000000000000"},
        {-2.0005, "-2.001"}, {7.1, "7.100"},
        // Whole already; scaling by 1000 would lose digits or overflow.
        {1e20, "100000000000000000000"},
        {0x1p1020, "11235582092889474423308157442431404585112356118389416079589380072358292237843810195794279832650471001320007117491962084853674360550901038905802964414967132773610493339054092829768888725077880882465817684505312860552384417646403930092119569408801702322709406917786643639996702871154982269052209770601514008576"},
    };
    // clang-format on
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(svgNumber(row.value), QLatin1String(row.text));
    }
}

TEST(SvgWriter, DefaultStyleMatchesTheGoldenDocument)
{
    // VELMORA_FIXTURES_DIR is pasted in as a string literal, so the path is fixed when the test is
    // compiled.
    QFile golden(QStringLiteral(VELMORA_FIXTURES_DIR "/svg_default_21.svg"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // At 290 px the 21 modules plus a 4-module quiet zone on each side make 29 modules of 10 px
    // each.
    const QString svg = svgString(sampleMatrix(), QRStyle(), 290);
    EXPECT_EQ(svg, QString::fromUtf8(golden.readAll()));
    // The module at column 8, row 0 spans x from (4 + 8)·10 = 120 to 130 and y from 40 to 50.
    EXPECT_TRUE(svg.contains(QLatin1String("M120 50L130 50L130 40L120 40Z")));
}

TEST(SvgWriter, SizeIsWrittenRounded)
{
    // The size is formatted with svgNumber, so 300.0004 becomes "300" in width, height and viewBox
    // alike.
    const QString svg = svgString(sampleMatrix(), QRStyle(), 300.0004);
    EXPECT_TRUE(svg.contains(QLatin1String(" width=\"300\" height=\"300\" viewBox=\"0 0 300 300\">")))
        << svg.left(200).toStdString();
}

TEST(SvgWriter, ColourOpacityAndGradient)
{
    struct Row {
        const char *name;
        bool gradient;
        double angle;
        double foregroundAlpha;
        double backgroundAlpha;
        const char *gradientElement; // empty: no defs block
        const char *background;
        const char *pathTail; // attributes after d
    };
    // Gradient endpoints lie 256 px either side of the centre along the angle; at 45 degrees each
    // coordinate moves 256/√2 ≈ 181.019, giving 74.981 and 437.019, and 90 degrees runs from top
    // to bottom. With the gradient on, a foreground alpha of 0.5 adds no opacity attribute.
    const Row rows[] = {
        {"half-transparent foreground", false, 45, 0.5, 1, "",
         R"x(<rect x="0" y="0" width="512" height="512" fill="#FFFFFF"/>)x",
         R"x( fill="#121217" fill-rule="evenodd" fill-opacity="0.500"/>)x"},
        {"half-transparent background", false, 45, 1, 0.25, "",
         R"x(<rect x="0" y="0" width="512" height="512" fill="#FFFFFF" fill-opacity="0.250"/>)x",
         R"x( fill="#121217" fill-rule="evenodd"/>)x"},
        {"gradient at 0 degrees", true, 0, 0.5, 1,
         R"x(<linearGradient id="velmora-gradient" gradientUnits="userSpaceOnUse" x1="0" y1="256" x2="512" y2="256"><stop offset="0" stop-color="#121217"/><stop offset="1" stop-color="#5A5CE6"/></linearGradient>)x",
         R"x(<rect x="0" y="0" width="512" height="512" fill="#FFFFFF"/>)x",
         R"x( fill="url(#velmora-gradient)" fill-rule="evenodd"/>)x"},
        {"gradient at 90 degrees", true, 90, 1, 1,
         R"x(<linearGradient id="velmora-gradient" gradientUnits="userSpaceOnUse" x1="256" y1="0" x2="256" y2="512"><stop offset="0" stop-color="#121217"/><stop offset="1" stop-color="#5A5CE6"/></linearGradient>)x",
         R"x(<rect x="0" y="0" width="512" height="512" fill="#FFFFFF"/>)x",
         R"x( fill="url(#velmora-gradient)" fill-rule="evenodd"/>)x"},
        {"gradient at 45 degrees", true, 45, 1, 1,
         R"x(<linearGradient id="velmora-gradient" gradientUnits="userSpaceOnUse" x1="74.981" y1="74.981" x2="437.019" y2="437.019"><stop offset="0" stop-color="#121217"/><stop offset="1" stop-color="#5A5CE6"/></linearGradient>)x",
         R"x(<rect x="0" y="0" width="512" height="512" fill="#FFFFFF"/>)x",
         R"x( fill="url(#velmora-gradient)" fill-rule="evenodd"/>)x"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QRStyle style;
        style.gradientEnabled = row.gradient;
        style.gradientAngle = row.angle;
        style.foreground.alpha = row.foregroundAlpha;
        style.background.alpha = row.backgroundAlpha;
        const QString svg = svgString(sampleMatrix(), style, 512);

        const QString opening =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
                           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"512\" height=\"512\" "
                           "viewBox=\"0 0 512 512\">\n");
        // An empty gradientElement means the document has no defs block at all.
        const QString defs = *row.gradientElement
                                 ? QStringLiteral("  <defs>\n    %1\n  </defs>\n").arg(QLatin1String(row.gradientElement))
                                 : QString();
        const QString head = opening + defs + QLatin1String("  ") + QLatin1String(row.background)
                             + QLatin1String("\n  <path d=\"");
        // The head covers everything before the path data and the tail everything after it, so the
        // data itself goes unchecked here.
        EXPECT_TRUE(svg.startsWith(head)) << svg.left(600).toStdString();
        EXPECT_TRUE(svg.endsWith(QLatin1String(row.pathTail) + QLatin1String("\n</svg>")))
            << svg.right(200).toStdString();
    }
}

TEST(SvgWriter, LogoSitsOnAPlateOrACutOut)
{
    // These fit a 210 px symbol with scale 0.22 and padding 0.02: the plate is 210·0.26 = 54.6
    // wide, centred at 145 − 27.3 = 117.7, with corner radius 54.6·0.22 = 12.012; the image is
    // 210·0.22 = 46.2 wide at 145 − 23.1 = 121.9.
    const QString plate =
        QStringLiteral(R"x(x="117.700" y="117.700" width="54.600" height="54.600" rx="12.012" ry="12.012")x");
    const QString imageStart = QStringLiteral(
        R"x(<image x="121.900" y="121.900" width="46.200" height="46.200" preserveAspectRatio="xMidYMid meet" xlink:href="data:image/png;base64,)x");
    struct Row {
        const char *name;
        bool transparent;
        bool gradient;
        QStringList defs;
        QStringList body;
    };
    // An opaque background draws the background rect, the path, the plate rect and the image; a
    // transparent one has no rects in its body and instead cuts the plate out of the path with a
    // mask defined after any gradient.
    const Row rows[] = {
        {"opaque background", false, false, {}, {"rect", "path", "rect", "image"}},
        {"transparent background", true, false, {"mask"}, {"path", "image"}},
        {"transparent with gradient", true, true, {"linearGradient", "mask"}, {"path", "image"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QRStyle style;
        style.logoData = logoBytes("bmp"); // any readable format is re-encoded as PNG
        style.transparentBackground = row.transparent;
        style.gradientEnabled = row.gradient;
        const QString svg = svgString(sampleMatrix(), style, 290);

        EXPECT_EQ(lineElements(svg), QStringList(row.defs) + QStringList(row.body));
        const QString path = element(svg, QStringLiteral("path"));
        EXPECT_EQ(path.contains(QLatin1String(R"x( mask="url(#velmora-logo-mask)"/>)x")), row.transparent);
        if (row.transparent) {
            EXPECT_TRUE(svg.contains(
                QStringLiteral(R"x(<mask id="velmora-logo-mask"><rect x="0" y="0" width="290" height="290" fill="white"/><rect %1 fill="black"/></mask>)x")
                    .arg(plate)));
            // With a transparent background no white fill appears anywhere in the document.
            EXPECT_FALSE(svg.contains(QLatin1String("fill=\"#FFFFFF\"")));
        } else {
            // The first rect after the path is the plate.
            EXPECT_EQ(element(svg, QStringLiteral("rect"), svg.indexOf(QLatin1String("<path"))),
                      QStringLiteral("<rect %1 fill=\"#FFFFFF\"/>").arg(plate));
        }

        // The image is the logo itself, re-encoded as PNG.
        const QString image = element(svg, QStringLiteral("image"));
        ASSERT_TRUE(image.startsWith(imageStart)) << image.left(300).toStdString();
        // The trailing three characters are the closing quote and "/>" after the base64 data.
        const QByteArray base64 = image.mid(imageStart.size(), image.size() - imageStart.size() - 3).toLatin1();
        const QByteArray png = QByteArray::fromBase64(base64);
        // A PNG file always begins with byte 0x89 followed by "PNG", so this shows the BMP input
        // was re-encoded.
        EXPECT_TRUE(png.startsWith("\x89PNG"));
        const QImage decoded = QImage::fromData(png);
        EXPECT_EQ(decoded.size(), QSize(8, 4));
        EXPECT_EQ(decoded.pixelColor(0, 0), QColor(0, 0, 255));
        EXPECT_EQ(decoded.pixelColor(7, 3), QColor(200, 30, 40));
        EXPECT_TRUE(svg.endsWith(QLatin1String("\"/>\n</svg>")));
    }
}

// A missing fixture gives an empty string, so the comparison fails instead of the test stopping.
QString fixtureText(const char *name)
{
    QFile file(QStringLiteral(VELMORA_FIXTURES_DIR "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(SvgWriter, LeafEyesAndSharpCorneredRoundedModulesKeepTheirClosingLine)
{
    QRStyle style;
    style.moduleShape = ModuleShape::rounded;
    style.eyeShape = EyeShape::leaf;
    const QString svg = svgString(sampleMatrix(), style, 290);
    // The top-left eye's outer square: the last edge is drawn, then closed.
    EXPECT_TRUE(svg.contains(QLatin1String(" 40 61L40 110ZM"))) << svg.toStdString();
    // The right one of a pair of rounded modules starts at its sharp lower-left corner.
    EXPECT_TRUE(svg.contains(QLatin1String("L130 170L130 180ZM")));
    // The whole document must match the fixture byte for byte.
    EXPECT_EQ(svg, fixtureText("svg_leaf_rounded_21.svg"));
}

TEST(SvgWriter, LogoIsDrawnUprightAsTheCameraTaggedIt)
{
    // An 8 x 4 JPEG, blue at its stored top-left, tagged "rotate 90 degrees
    // clockwise to show": upright it is 4 x 8 with blue at the top-right.
    QFile jpeg(QStringLiteral(VELMORA_FIXTURES_DIR "/logo_rotated.jpg"));
    ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
    QRStyle style;
    style.logoData = jpeg.readAll();
    const QString svg = svgString(sampleMatrix(), style, 290);
    const QString image = element(svg, QStringLiteral("image"));
    const qsizetype start = image.indexOf(QLatin1String("base64,")) + 7;
    const QImage decoded =
        QImage::fromData(QByteArray::fromBase64(image.mid(start, image.size() - start - 3).toLatin1()));
    // A 4 x 8 image means the orientation tag was applied to the pixels before they were encoded.
    ASSERT_EQ(decoded.size(), QSize(4, 8));
    // Blue at (3, 0) is the top-right corner after a quarter turn clockwise.
    EXPECT_GT(decoded.pixelColor(3, 0).blue(), 150);
    EXPECT_LT(decoded.pixelColor(0, 7).blue(), 100);
    // The document around the image data; the PNG bytes are the encoder's
    // business, the pixels are checked above.
    QString document = svg;
    const qsizetype dataAt = document.indexOf(QLatin1String("base64,")) + 7;
    // Only the base64 payload between "base64," and the closing quote is removed, so attributes
    // and layout are still compared against the fixture.
    document.remove(dataAt, document.indexOf(QLatin1Char('"'), dataAt) - dataAt);
    EXPECT_EQ(document, fixtureText("svg_logo_rotated_jpeg_21.svg"));
}

TEST(SvgWriter, UndecodableLogoIsLeftOutEntirely)
{
    // Both background modes are checked, since one draws a plate and the other a mask.
    for (bool transparent : {false, true}) {
        SCOPED_TRACE(transparent);
        QRStyle plain;
        plain.transparentBackground = transparent;
        QRStyle broken = plain;
        // Bytes that begin like a PNG but do not decode give the same document as no logo, without
        // a plate, a mask or an image.
        broken.logoData = QByteArray("\x89PNG but not really", 20);
        EXPECT_EQ(svgString(sampleMatrix(), broken, 290), svgString(sampleMatrix(), plain, 290));
        broken.logoData = QByteArray();
        EXPECT_EQ(svgString(sampleMatrix(), broken, 290), svgString(sampleMatrix(), plain, 290));
    }
}

TEST(SvgWriter, EveryShapeGivesWellFormedClosedPaths)
{
    QRStyle style;
    style.logoData = logoBytes("png");
    style.gradientEnabled = true;
    style.transparentBackground = true;
    // Each subpath starts with M, continues with any number of L segments of two numbers or C
    // segments of six, and ends with Z; numbers are separated by single spaces, never commas.
    const QRegularExpression pathSyntax(
        QStringLiteral(R"x(^(M-?[\d.]+ -?[\d.]+((L-?[\d.]+ -?[\d.]+)|(C(-?[\d.]+ ){5}-?[\d.]+))*Z)+$)x"));
    for (ModuleShape module : allModuleShapes) {
        for (EyeShape eye : allEyeShapes) {
            SCOPED_TRACE(storedValue(module).toStdString() + " " + storedValue(eye).toStdString());
            style.moduleShape = module;
            style.eyeShape = eye;
            // 333.3 px gives coordinates with fractions, so the thousandths formatting is
            // exercised.
            const QString svg = svgString(sampleMatrix(), style, 333.3);

            QXmlStreamReader xml(svg);
            while (!xml.atEnd())
                xml.readNext();
            EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();

            const QString path = element(svg, QStringLiteral("path"));
            const qsizetype from = path.indexOf(QLatin1String("d=\"")) + 3;
            const QString d = path.mid(from, path.indexOf(QLatin1Char('"'), from) - from);
            EXPECT_TRUE(pathSyntax.match(d).hasMatch()) << d.left(300).toStdString();
            // Six data modules and nine eye squares, each its own closed subpath.
            EXPECT_EQ(d.count(QLatin1Char('M')), 15);
            EXPECT_EQ(d.count(QLatin1Char('Z')), 15);
            // Curves appear only for the rounded and dot modules and the rounded, circle and leaf
            // eyes; every other shape is drawn with straight lines.
            EXPECT_EQ(d.contains(QLatin1Char('C')),
                      module == ModuleShape::rounded || module == ModuleShape::dot || eye == EyeShape::rounded
                          || eye == EyeShape::circle || eye == EyeShape::leaf);
        }
    }
}

// Path data read back into a path in the y-up space of the geometry.
QPainterPath parsePathData(const QString &d, double size)
{
    QPainterPath path;
    // Each match is one command letter and everything up to the next command letter.
    const QRegularExpression token(QStringLiteral(R"x(([MLCZ])([^MLCZ]*))x"));
    for (auto it = token.globalMatch(d); it.hasNext();) {
        const auto match = it.next();
        std::vector<QPointF> points;
        const QStringList numbers = match.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (qsizetype i = 0; i + 1 < numbers.size(); i += 2)
            points.emplace_back(numbers[i].toDouble(), size - numbers[i + 1].toDouble());
        const QChar command = match.captured(1).at(0);
        if (command == QLatin1Char('M'))
            path.moveTo(points.at(0));
        else if (command == QLatin1Char('L'))
            path.lineTo(points.at(0));
        else if (command == QLatin1Char('C'))
            path.cubicTo(points.at(0), points.at(1), points.at(2));
        else
            path.closeSubpath();
    }
    return path;
}

TEST(SvgWriter, PathDataIsTheModuleOutlineFlipped)
{
    const QRMatrix matrix = sampleMatrix();
    const double size = 333.3;
    for (ModuleShape module : allModuleShapes) {
        for (EyeShape eye : allEyeShapes) {
            SCOPED_TRACE(storedValue(module).toStdString() + " " + storedValue(eye).toStdString());
            QRStyle style;
            style.moduleShape = module;
            style.eyeShape = eye;
            const QString path = element(svgString(matrix, style, size), QStringLiteral("path"));
            const qsizetype from = path.indexOf(QLatin1String("d=\"")) + 3;
            const QPainterPath written =
                parsePathData(path.mid(from, path.indexOf(QLatin1Char('"'), from) - from), size);
            // The layout fills the whole document with the symbol's own size and a 4-module quiet
            // zone, matching the default style.
            const QPainterPath outline =
                modulePath(matrix, style, RenderLayout{QRectF(0, 0, size, size), matrix.size, 4});
            ASSERT_EQ(written.elementCount(), outline.elementCount());
            for (int i = 0; i < outline.elementCount(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(written.elementAt(i).type, outline.elementAt(i).type);
                // 0.0005 is half a thousandth, the most that rounding to three decimals can move a
                // coordinate.
                EXPECT_NEAR(written.elementAt(i).x, outline.elementAt(i).x, 0.0005);
                EXPECT_NEAR(written.elementAt(i).y, outline.elementAt(i).y, 0.0005);
            }
        }
    }
}

TEST(SvgWriter, NegativeQuietZoneCountsAsNone)
{
    QRStyle negative;
    negative.quietZone = -3;
    QRStyle none;
    none.quietZone = 0;
    const QString svg = svgString(sampleMatrix(), negative, 210);
    // A quiet zone of -3 gives the same document as 0.
    EXPECT_EQ(svg, svgString(sampleMatrix(), none, 210));
    // The top-left eye starts at the document's top-left corner.
    EXPECT_TRUE(svg.contains(QLatin1String("M0 70L70 70L70 0L0 0Z")));
}

TEST(SvgWriter, QuietZoneAsWideAsAnIntShrinksThePlateToNothing)
{
    QRStyle style;
    style.logoData = logoBytes("bmp");
    style.quietZone = std::numeric_limits<int>::max();
    const QString svg = svgString(sampleMatrix(), style, 290);
    // 290 px spread over 21 + 2·INT_MAX modules rounds to zero at thousandths, so the plate
    // collapses to a zero-sized rect at the centre, 145.
    EXPECT_EQ(element(svg, QStringLiteral("rect"), svg.indexOf(QLatin1String("<path"))),
              QStringLiteral(R"x(<rect x="145" y="145" width="0" height="0" rx="0" ry="0" fill="#FFFFFF"/>)x"));
}

} // namespace
} // namespace velmora
