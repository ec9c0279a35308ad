// Bitmaps from renderImage: placement, colours, gradient direction, eye
// rings, logo plate and cut-out, and the sizes the renderer refuses.

#include "RasterFixtures.h"

#include "render/CairoHandles_p.h"
#include "render/RasterRenderer.h"
#include "render/SymbolPainter_p.h"
#include "symbol/MatrixReadBack.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <cairo.h>

#include <climits>
#include <cmath>
#include <limits>

namespace velmora {
namespace {

using test::allDarkMatrix;
using test::pixelAt;
using test::smallSymbol;
using test::twoToneLogo;

// The 8-bit value the library is expected to produce for a component, give or
// take one step of rounding.
::testing::AssertionResult hasColor(QRgb pixel, const RGBAColor &expected, int tolerance = 1)
{
    // Clamps each component to [0, 1], scales it to 255 and rounds to the nearest step, e.g. 0.5
    // becomes 127.5, which rounds to 128.
    const auto channel = [](double c) { return int(std::lround(std::clamp(c, 0.0, 1.0) * 255)); };
    const int want[] = {channel(expected.red), channel(expected.green), channel(expected.blue),
                        channel(expected.alpha)};
    // The channels are read in the same R, G, B, A order as want, so index i compares like with
    // like.
    const int got[] = {qRed(pixel), qGreen(pixel), qBlue(pixel), qAlpha(pixel)};
    // Fails at the first channel that is off by more than the tolerance. The message shows the
    // pixel and the whole expected quadruple.
    for (int i = 0; i < 4; ++i)
        if (std::abs(want[i] - got[i]) > tolerance)
            return ::testing::AssertionFailure()
                   << "pixel " << Qt::hex << pixel << " is not " << want[0] << "," << want[1] << ","
                   << want[2] << "," << want[3];
    return ::testing::AssertionSuccess();
}

TEST(RasterRender, DefaultStyleGivesWholePixelModulesInsideAnOpaqueWhiteBorder)
{
    const QRMatrix matrix = smallSymbol();
    ASSERT_EQ(matrix.size, 21);
    const QRStyle style;
    const std::optional<QImage> image = renderImage(matrix, style, 290);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->size(), QSize(290, 290));
    // The image is in premultiplied ARGB32, the same layout cairo's ARGB32 surfaces use.
    EXPECT_EQ(image->format(), QImage::Format_ARGB32_Premultiplied);

    // 21 modules + 2 x 4 quiet zone = 29 cells of exactly 10 pixels: every
    // pixel is either pure background or pure foreground, never blended.
    int wrong = 0;
    for (int y = 0; y < 290; ++y) {
        for (int x = 0; x < 290; ++x) {
            // Maps a pixel to its module by dividing by the 10-pixel cell and removing the 4-cell
            // border. Border pixels give coordinates outside 0..20, e.g. x 15 gives column -3, and
            // these are expected to be background.
            const int column = x / 10 - 4;
            const int row = y / 10 - 4;
            const bool dark = matrix.isDark(column, row);
            const QRgb pixel = image->pixel(x, y);
            // Counts every wrong pixel but reports only the first five, so a bad render does not
            // flood the output.
            if (!hasColor(pixel, dark ? style.foreground : style.background) && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " (module " << column << "," << row
                              << (dark ? " dark)" : " light)");
        }
    }
    EXPECT_EQ(wrong, 0);
    // The corners must be exact opaque white, with no rounding tolerance.
    EXPECT_EQ(image->pixel(0, 0), qRgba(255, 255, 255, 255));
    EXPECT_EQ(image->pixel(289, 289), qRgba(255, 255, 255, 255));
}

TEST(RasterRender, TransparentBackgroundLeavesEverythingButModulesClear)
{
    const QRMatrix matrix = smallSymbol();
    QRStyle style;
    style.transparentBackground = true;
    const std::optional<QImage> image = renderImage(matrix, style, 290);
    ASSERT_TRUE(image);
    int wrong = 0;
    for (int y = 0; y < 290; ++y) {
        for (int x = 0; x < 290; ++x) {
            const bool dark = matrix.isDark(x / 10 - 4, y / 10 - 4);
            const QRgb pixel = image->pixel(x, y);
            // Light pixels only need alpha 0; their colour channels do not matter once they are
            // fully clear.
            const bool right = dark ? bool(hasColor(pixel, style.foreground)) : qAlpha(pixel) == 0;
            if (!right && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << Qt::hex << pixel;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(RasterRender, SquareModulesAtWholePixelsReadBackAsTheSameMatrix)
{
    const QRMatrix version1 = smallSymbol();
    // Repeating the text three times under high correction gives a much larger symbol than version
    // 1.
    const QRMatrix version7 =
        *generateMatrix(QStringLiteral("https://velmora.example/read-back/").repeated(3), Correction::high);
    struct Row {
        const char *name;
        const QRMatrix *matrix;
        int quietZone;
        int pixelsPerModule;
    };
    const Row rows[] = {
        {"version 1, one pixel per module", &version1, 4, 1},
        {"version 1, 7 pixels per module, no quiet zone", &version1, 0, 7},
        {"larger symbol, 3 pixels per module, quiet zone 2", &version7, 2, 3},
        {"larger symbol, 10 pixels per module, negative quiet zone", &version7, -3, 10},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QRStyle style;
        style.quietZone = row.quietZone;
        // For example, version 1 with a quiet zone of 4 at one pixel per module gives 21 + 8 = 29
        // cells and a 29-pixel image.
        const int cells = row.matrix->size + 2 * std::max(row.quietZone, 0);
        const std::optional<QImage> image = renderImage(*row.matrix, style, cells * row.pixelsPerModule);
        ASSERT_TRUE(image);
        // One sample per module: the read-back expects one pixel per module.
        const QImage perModule = image->scaled(cells, cells, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        const std::optional<QRMatrix> readBack = matrixFromBitmap(perModule);
        ASSERT_TRUE(readBack);
        EXPECT_EQ(*readBack, *row.matrix);
    }
}

// Sizes of zero or less draw a single pixel. Sizes above maxRenderPixels give no image, all the
// way up to INT_MAX.
TEST(RasterRender, SizesOutsideTheDrawableRange)
{
    const QRMatrix matrix = smallSymbol();
    struct Row {
        const char *name;
        int pixels;
        int expectedSide; // 0: no image
    };
    const Row rows[] = {
        {"zero draws one pixel", 0, 1},
        {"negative draws one pixel", -7, 1},
        {"most negative int draws one pixel", INT_MIN, 1},
        {"one past the library's limit", maxRenderPixels + 1, 0},
        {"far too large, refused before allocating", 100000, 0},
        {"largest int", INT_MAX, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<QImage> image = renderImage(matrix, QRStyle{}, row.pixels);
        // An expectedSide of 0 marks the rows that must return an empty optional.
        if (row.expectedSide == 0) {
            EXPECT_FALSE(image);
        } else {
            ASSERT_TRUE(image);
            EXPECT_EQ(image->size(), QSize(row.expectedSide, row.expectedSide));
        }
    }
}

TEST(RasterRender, MatricesThatAreNotSquareGridsDrawNothing)
{
    EXPECT_FALSE(renderImage(QRMatrix{}, QRStyle{}, 100));
    // A side of 21 needs 441 modules, but only 20 are given.
    EXPECT_FALSE(renderImage(QRMatrix{21, std::vector<bool>(20, true)}, QRStyle{}, 100));
}

TEST(RasterRender, GradientRunsAlongItsAngleAsSeen)
{
    QRStyle style;
    // With no quiet zone, allDarkMatrix covers the whole 210 pixels in 21 cells of 10, so both
    // probes at 0 and at 209 sit on painted pixels.
    style.quietZone = 0;
    style.gradientEnabled = true;
    style.foreground = {1, 0, 0, 1};
    style.foregroundEnd = {0, 0, 1, 1};
    const RGBAColor start = style.foreground;
    const RGBAColor end = style.foregroundEnd;
    // 21 dark modules of 10 pixels: every probe below is painted.
    struct Row {
        const char *name;
        double angle;
        QPoint startProbe;
        QPoint endProbe;
    };
    // Angles are taken as seen in the image, with y growing downwards: 90 runs from top to bottom,
    // and -90 runs the other way.
    const Row rows[] = {
        {"0 degrees: left to right", 0, {0, 105}, {209, 105}},
        {"45 degrees: top-left to bottom-right", 45, {0, 0}, {209, 209}},
        {"90 degrees: top to bottom", 90, {105, 0}, {105, 209}},
        {"180 degrees: right to left", 180, {209, 105}, {0, 105}},
        {"-90 degrees: bottom to top", -90, {105, 209}, {105, 0}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        style.gradientAngle = row.angle;
        const std::optional<QImage> image = renderImage(allDarkMatrix(), style, 210);
        ASSERT_TRUE(image);
        // A tolerance of 3 allows for the probe pixel lying half a pixel inside the gradient's
        // end.
        EXPECT_TRUE(hasColor(image->pixel(row.startProbe), start, 3));
        EXPECT_TRUE(hasColor(image->pixel(row.endProbe), end, 3));
        // Half way along, both colours are mixed about evenly.
        const QRgb middle = image->pixel(105, 105);
        EXPECT_NEAR(qRed(middle), 128, 8);
        EXPECT_NEAR(qBlue(middle), 128, 8);
    }
}

TEST(RasterRender, GradientThatCannotBeBuiltLeavesModulesUnpainted)
{
    QRStyle style;
    style.gradientEnabled = true;
    style.gradientAngle = std::numeric_limits<double>::quiet_NaN();
    // A NaN angle gives no usable gradient. The centre keeps the default white background, so the
    // modules are not painted at all rather than falling back to a solid colour.
    const std::optional<QImage> image = renderImage(allDarkMatrix(), style, 290);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixel(145, 145), qRgba(255, 255, 255, 255));
}

TEST(RasterRender, EyeHolesStayUnpaintedAndPupilsArePainted)
{
    const QRMatrix matrix = smallSymbol();
    const QPoint eyeOrigins[] = {{0, 0}, {14, 0}, {0, 14}};
    // Centre of the module at (column, row) with 10-pixel cells and a 4-module border.
    const auto centre = [](int column, int row) { return QPoint(45 + 10 * column, 45 + 10 * row); };
    for (EyeShape shape : allEyeShapes) {
        QRStyle style;
        style.eyeShape = shape;
        const std::optional<QImage> image = renderImage(matrix, style, 290);
        ASSERT_TRUE(image);
        for (const QPoint &eye : eyeOrigins) {
            SCOPED_TRACE(testing::Message() << "eye shape " << int(shape) << ", eye at " << eye.x()
                                            << "," << eye.y());
            // Column 3 is the middle column of the 7-module eye. Down that column, row 0 is the
            // ring, row 1 the hole, row 3 the pupil's centre and row 5 the hole again, whatever
            // the eye shape.
            const int x = eye.x() + 3;
            const int y = eye.y();
            EXPECT_TRUE(hasColor(image->pixel(centre(x, y)), style.foreground)) << "ring";
            EXPECT_TRUE(hasColor(image->pixel(centre(x, y + 1)), style.background)) << "hole above";
            EXPECT_TRUE(hasColor(image->pixel(centre(x, y + 3)), style.foreground)) << "pupil";
            EXPECT_TRUE(hasColor(image->pixel(centre(x, y + 5)), style.background)) << "hole below";
        }
    }
}

// 580 pixels, 29 cells of 20: the symbol spans 420 pixels round the centre
// (290, 290). Default logo numbers: plate 109.2 wide from 235.4, corner radius
// 24.0; image square 92.4 wide from 243.8.
struct LogoProbes {
    static constexpr QPoint padding{290, 239};       // between plate edge and image square
    static constexpr QPoint outsideCorner{236, 236}; // in the plate's bounding square, beyond its rounding
    // Both probes lie 15 pixels from the centre line at 290, well inside the image square from
    // 243.8 to 336.2.
    static constexpr QPoint logoTop{290, 275};
    static constexpr QPoint logoBottom{290, 305};
    // A 2:1 logo covers only the band from 266.9 to 313.1, so y 255 sees the plate.
    static constexpr QPoint aboveWideLogo{290, 255}; // in the image square, above a 2:1 logo
};

TEST(RasterRender, LogoPlateTakesTheBackgroundColourAndCoversModules)
{
    QRStyle style;
    style.background = {1, 1, 0.8, 1};
    style.logoData = twoToneLogo(100, 100);
    const std::optional<QImage> image = renderImage(allDarkMatrix(), style, 580);
    ASSERT_TRUE(image);
    EXPECT_TRUE(hasColor(image->pixel(LogoProbes::padding), style.background));
    // (236, 236) is inside the plate's bounding square but outside its 24-pixel corner rounding,
    // so the module underneath still shows.
    EXPECT_TRUE(hasColor(image->pixel(LogoProbes::outsideCorner), style.foreground));
    // Red above the centre and blue below it show that the logo is drawn upright, not flipped by
    // the y-up drawing space.
    EXPECT_TRUE(hasColor(image->pixel(LogoProbes::logoTop), {1, 0, 0, 1}, 2)) << "upright, top half red";
    EXPECT_TRUE(hasColor(image->pixel(LogoProbes::logoBottom), {0, 0, 1, 1}, 2));
}

TEST(RasterRender, TransparentBackgroundCutsTheRoundedPlateOut)
{
    QRStyle style;
    style.transparentBackground = true;
    style.logoData = twoToneLogo(100, 100);
    const std::optional<QImage> image = renderImage(allDarkMatrix(), style, 580);
    ASSERT_TRUE(image);
    // With a transparent background, the padding is cleared to alpha 0 rather than filled with the
    // background colour.
    EXPECT_EQ(qAlpha(image->pixel(LogoProbes::padding)), 0);
    EXPECT_TRUE(hasColor(image->pixel(LogoProbes::outsideCorner), style.foreground))
        << "the cut-out follows the plate's rounded corner";
    EXPECT_TRUE(hasColor(image->pixel(LogoProbes::logoTop), {1, 0, 0, 1}, 2));
    EXPECT_TRUE(hasColor(image->pixel(LogoProbes::logoBottom), {0, 0, 1, 1}, 2));
}

TEST(RasterRender, WideLogoFillsTheWidthAndIsCentredVertically)
{
    // Drawn 92.4 x 46.2 from y 266.9: red above the middle, blue below,
    // plate colour above the band, logo right up to the square's sides. The
    // large logo is first reduced to about the pixels it covers.
    for (const QSize logoSize : {QSize(200, 100), QSize(2000, 1000)}) {
        SCOPED_TRACE(logoSize.width());
        QRStyle style;
        style.logoData = twoToneLogo(logoSize.width(), logoSize.height());
        const std::optional<QImage> image = renderImage(allDarkMatrix(), style, 580);
        ASSERT_TRUE(image);
        EXPECT_TRUE(hasColor(image->pixel(LogoProbes::aboveWideLogo), style.background));
        EXPECT_TRUE(hasColor(image->pixel(LogoProbes::logoTop), {1, 0, 0, 1}, 2));
        EXPECT_TRUE(hasColor(image->pixel(LogoProbes::logoBottom), {0, 0, 1, 1}, 2));
        // x 246 is just inside the square's left side at 243.8 and above the middle, so red. (333,
        // 300) is just inside the right side at 336.2 and below the middle, so blue. Together they
        // show the logo spans the full width.
        EXPECT_TRUE(hasColor(image->pixel(246, 280), {1, 0, 0, 1}, 2));
        EXPECT_TRUE(hasColor(image->pixel(333, 300), {0, 0, 1, 1}, 2));
    }
}

// paintLogo on a context the caller set up: modules already painted, so a
// transparent background needs the plate cleared, not just left unpainted.
TEST(RasterRender, DrawLogoOnItsOwnFillsOrClearsThePlate)
{
    // Uses the same 580-pixel rectangle and symbol size as the renders above, so the LogoProbes
    // positions apply here too.
    const RenderLayout layout{QRectF(0, 0, 580, 580), allDarkMatrix().size, 4};
    for (const bool transparent : {false, true}) {
        SCOPED_TRACE(transparent ? "transparent" : "opaque");
        QRStyle style;
        style.transparentBackground = transparent;
        style.background = {1, 1, 0.8, 1};
        style.logoData = twoToneLogo(100, 100);

        QImage image(580, 580, QImage::Format_ARGB32_Premultiplied);
        // Opaque black stands in for modules that are already painted, so any pixel the plate
        // fails to fill or clear stays black.
        image.fill(qRgba(0, 0, 0, 255));
        // The cairo surface draws straight into the QImage's own bits, using its stride. Cairo's
        // ARGB32 is premultiplied like the QImage format.
        const CairoSurface surface(cairo_image_surface_create_for_data(
            image.bits(), CAIRO_FORMAT_ARGB32, 580, 580, static_cast<int>(image.bytesPerLine())));
        const CairoContext cr(cairo_create(surface.get()));
        // The translate has to come before the flip, so that y = 0 ends up at the bottom edge of
        // the 580-pixel image.
        cairo_translate(cr.get(), 0, 580); // the y-up drawing space
        cairo_scale(cr.get(), 1, -1);
        paintLogo(cr.get(), style, layout, *decodeLogo(style));
        // Cairo records errors on the context instead of failing the calls, so its status is
        // checked after painting.
        EXPECT_EQ(cairo_status(cr.get()), CAIRO_STATUS_SUCCESS);

        const QRgb padding = image.pixel(LogoProbes::padding);
        if (transparent)
            EXPECT_EQ(qAlpha(padding), 0);
        else
            EXPECT_TRUE(hasColor(padding, style.background));
        // Must be exact black: paintLogo must not touch pixels outside the plate's rounded corner.
        EXPECT_EQ(image.pixel(LogoProbes::outsideCorner), qRgba(0, 0, 0, 255));
        EXPECT_TRUE(hasColor(image.pixel(LogoProbes::logoTop), {1, 0, 0, 1}, 2));
        EXPECT_TRUE(hasColor(image.pixel(LogoProbes::logoBottom), {0, 0, 1, 1}, 2));
    }
}

TEST(RasterRender, LogoThatDoesNotDecodeIsLeftOut)
{
    const QRMatrix matrix = smallSymbol();
    for (const bool transparent : {false, true}) {
        SCOPED_TRACE(transparent ? "transparent" : "opaque");
        QRStyle plain;
        plain.transparentBackground = transparent;
        const std::optional<QImage> expected = renderImage(matrix, plain, 290);
        ASSERT_TRUE(expected);
        for (const QByteArray &bytes : {QByteArray(), QByteArray("not an image at all"),
                                        twoToneLogo(40, 40).left(60)}) {
            QRStyle withLogo = plain;
            withLogo.logoData = bytes;
            EXPECT_EQ(renderImage(matrix, withLogo, 290), expected);
        }
    }
}

// Large bitmaps are drawn in bands on several threads; every pixel must be
// the one a single drawing of the whole bitmap gives, the logo's too (cairo
// samples it slightly differently in a band that starts lower down).
TEST(RasterRender, BitmapsDrawnInPartsAreOneDrawing)
{
    const QRMatrix matrix = test::smallSymbol();
    // A logo whose neighbouring pixels all differ, so that any change in
    // where it is sampled shows.
    QImage shades(256, 200, QImage::Format_ARGB32);
    // Red follows x and green follows y, so neighbouring pixels always differ. Alpha falls from
    // 255 to 156 down the image, which also tests blending.
    for (int y = 0; y < shades.height(); ++y)
        for (int x = 0; x < shades.width(); ++x)
            shades.setPixel(x, y, qRgba(x, y, (x * 7 + y * 13) % 256, 255 - y / 2));
    QByteArray logo;
    QBuffer buffer(&logo);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(shades.save(&buffer, "PNG"));
    struct Row {
        const char *name;
        bool gradient, transparent, withLogo;
        int pixels;
    };
    const Row rows[] = {
        {"gradient", true, false, false, 1024},
        {"gradient with logo", true, false, true, 1024},
        {"transparent with logo", false, true, true, 1001},
        {"transparent gradient with logo", true, true, true, 1537},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QRStyle style;
        style.moduleShape = ModuleShape::rounded;
        style.gradientEnabled = row.gradient;
        style.transparentBackground = row.transparent;
        if (row.withLogo)
            style.logoData = logo;
        const std::optional<QImage> parts = renderImage(matrix, style, row.pixels);
        // renderBand over the whole height, from row 0 to row.pixels, is the single drawing the
        // banded render must match.
        const std::optional<QImage> whole = renderBand(matrix, style, row.pixels, 0, row.pixels);
        ASSERT_TRUE(parts && whole);
        // QImage equality compares every pixel exactly, with no tolerance.
        EXPECT_TRUE(*parts == *whole);
    }
}

TEST(DeviceColor, ClampsComponentsAndFallsBackToBlack)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        const char *name;
        RGBAColor in;
        DeviceColor out;
    };
    // 0.07 * 255 = 17.85 rounds to 18, 0.9 * 255 = 229.5 to 230, and 0.25 * 255 = 63.75 to 64.
    // Values below 0 or above 1 clamp to the ends, and a NaN or infinite component anywhere gives
    // opaque black.
    const Row rows[] = {
        {"in range, to the nearest 8-bit step", {0.07, 0.5, 0.9, 0.25}, {18 / 255.0, 128 / 255.0, 230 / 255.0, 64 / 255.0}},
        {"out of range clamped", {1.2, -0.1, 0.5, 3}, {1, 0, 128 / 255.0, 1}},
        {"not a number is opaque black", {nan, 0.5, 0.5, 0.5}, {0, 0, 0, 1}},
        {"infinite alpha is opaque black", {1, 1, 1, inf}, {0, 0, 0, 1}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(deviceColor(row.in), row.out);
    }
}

} // namespace
} // namespace velmora
