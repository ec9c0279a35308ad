#include "render/ModuleGeometry_p.h"

#include "render/GeometryTestMatrix.h"
#include "render/GeometryTestShapes.h"
#include "symbol/MatrixGenerator.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace velmora {
namespace {

using namespace test;

RenderLayout layoutFor(const QRMatrix &matrix, double side, int quietZone, QPointF origin = {})
{
    return RenderLayout{QRectF(origin, QSizeF(side, side)), matrix.size, quietZone};
}

QRStyle styleWith(ModuleShape module, EyeShape eye = EyeShape::square)
{
    QRStyle style;
    style.moduleShape = module;
    style.eyeShape = eye;
    return style;
}

// The path cut at every move, each piece a path of its own.
std::vector<QPainterPath> subpaths(const QPainterPath &path)
{
    std::vector<QPainterPath> pieces;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            pieces.emplace_back();
            pieces.back().moveTo(e);
        } else if (e.isLineTo()) {
            pieces.back().lineTo(e);
        } else if (e.isCurveTo()) {
            pieces.back().cubicTo(e, path.elementAt(i + 1), path.elementAt(i + 2));
            i += 2;
        }
    }
    return pieces;
}

TEST(ModuleGeometry, ModulesAndEyesLandWhereTheLayoutPutsThem)
{
    struct Row {
        const char *name;
        int quietZone;
        double side;
        QPointF origin;
        QRectF module00;
        QRectF eyes[3]; // outer squares: top-left, top-right, bottom-left
    };
    // clang-format off
    const Row rows[] = {
        {"default margin", 4, 290, {}, {40, 240, 10, 10},
         {{40, 180, 70, 70}, {180, 180, 70, 70}, {40, 40, 70, 70}}},
        // The top-left eye's visual top-left corner is the target's (0, 210).
        {"no margin", 0, 210, {}, {0, 200, 10, 10},
         {{0, 140, 70, 70}, {140, 140, 70, 70}, {0, 0, 70, 70}}},
        {"target away from the origin", 4, 290, {5, 7}, {45, 247, 10, 10},
         {{45, 187, 70, 70}, {185, 187, 70, 70}, {45, 47, 70, 70}}},
        {"fractional cell", 1, 100, {}, {100.0 / 23, 2100.0 / 23, 100.0 / 23, 100.0 / 23},
         {{100.0 / 23, 1500.0 / 23, 700.0 / 23, 700.0 / 23},
          {1500.0 / 23, 1500.0 / 23, 700.0 / 23, 700.0 / 23},
          {100.0 / 23, 100.0 / 23, 700.0 / 23, 700.0 / 23}}},
    };
    // clang-format on
    const QRMatrix matrix = finderMatrix(21);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const RenderLayout layout = layoutFor(matrix, row.side, row.quietZone, row.origin);
        expectRect(layout.moduleSquare(0, 0), row.module00);
        const double cell = row.module00.width();
        for (EyeShape eye : allEyeShapes) {
            SCOPED_TRACE(static_cast<int>(eye));
            // The matrix holds nothing outside the finders, so the path is the eyes alone.
            const std::vector<QPainterPath> pieces =
                subpaths(modulePath(matrix, styleWith(ModuleShape::square, eye), layout));
            ASSERT_EQ(pieces.size(), 9u);
            for (int e = 0; e < 3; ++e) {
                const QRectF outer = row.eyes[e];
                expectRect(pieces[3 * e].boundingRect(), outer);
                expectRect(pieces[3 * e + 1].boundingRect(), outer.adjusted(cell, cell, -cell, -cell));
                expectRect(pieces[3 * e + 2].boundingRect(),
                           outer.adjusted(2 * cell, 2 * cell, -2 * cell, -2 * cell));
            }
        }
    }
}

TEST(ModuleGeometry, SquareModuleIsItsSquareWalkedFromLowerLeft)
{
    const QRMatrix matrix = finderMatrix(21, {{8, 0}});
    const QPainterPath path = modulePath(matrix, QRStyle(), layoutFor(matrix, 290, 4));
    const QPointF expected[] = {{120, 240}, {130, 240}, {130, 250}, {120, 250}, {120, 240}};
    ASSERT_GE(path.elementCount(), 5);
    EXPECT_TRUE(path.elementAt(0).isMoveTo());
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(QPointF(path.elementAt(i)), expected[i]);
        if (i > 0) {
            EXPECT_TRUE(path.elementAt(i).isLineTo());
        }
    }
    EXPECT_TRUE(path.elementAt(5).isMoveTo()); // the first eye starts a new subpath
}

TEST(ModuleGeometry, FinderRegionsNeverYieldDataModules)
{
    QRMatrix allDark;
    allDark.size = 21;
    allDark.modules.assign(21 * 21, true);
    const RenderLayout layout = layoutFor(allDark, 290, 4);
    for (ModuleShape shape : allModuleShapes) {
        SCOPED_TRACE(static_cast<int>(shape));
        const std::vector<QPainterPath> pieces = subpaths(modulePath(allDark, styleWith(shape), layout));
        // 441 modules less three 7x7 finders, then nine eye squares.
        EXPECT_EQ(pieces.size(), 441u - 3 * 49 + 9);
    }
}

TEST(ModuleGeometry, QuietZoneAsWideAsAnIntShrinksTheSymbolToTheCentre)
{
    const QRMatrix matrix = finderMatrix(21, {{10, 10}, {11, 10}});
    const RenderLayout layout = layoutFor(matrix, 290, std::numeric_limits<int>::max());
    EXPECT_GT(layout.cell(), 0);
    EXPECT_LT(layout.span(), 1e-5);
    QPainterPath merged, cores;
    PainterPathSink mergedSink(merged), coreSink(cores);
    mergedModulePath(matrix, styleWith(ModuleShape::rounded), layout, mergedSink);
    roundedModuleCores(matrix, layout, coreSink);
    for (const QPainterPath &path : {modulePath(matrix, styleWith(ModuleShape::dot), layout), merged, cores}) {
        const QRectF bounds = path.boundingRect();
        EXPECT_FALSE(path.isEmpty());
        EXPECT_NEAR(bounds.center().x(), 145, 1e-3);
        EXPECT_NEAR(bounds.center().y(), 145, 1e-3);
        EXPECT_LT(bounds.width(), 1e-5);
    }
}

TEST(ModuleGeometry, MalformedMatrixGivesAnEmptyOutline)
{
    QRMatrix shortFlags;
    shortFlags.size = 21;
    shortFlags.modules.assign(20, true);
    EXPECT_TRUE(modulePath(shortFlags, QRStyle(), layoutFor(shortFlags, 290, 4)).isEmpty());
    const QRMatrix empty;
    EXPECT_TRUE(modulePath(empty, QRStyle(), layoutFor(empty, 290, 0)).isEmpty());
}

TEST(ModuleGeometry, NeighbourMaskCountsOnlyDarkDataModulesAtEdges)
{
    // (7,3) touches the top-left finder; (10,10) has dark modules to its right
    // and below and one diagonally; (20,20) sits in the corner with no finder.
    const QRMatrix matrix = finderMatrix(21, {{7, 3}, {10, 10}, {11, 10}, {10, 11}, {11, 11}, {9, 9}, {20, 20}, {20, 19}});
    struct Row {
        const char *name;
        int column, row;
        NeighborMask expected; // up, down, left, right
    };
    const Row rows[] = {
        {"finder neighbour does not count", 7, 3, {false, false, false, false}},
        {"right and below, diagonal ignored", 10, 10, {false, true, false, true}},
        {"left and below", 11, 10, {false, true, true, false}},
        {"up and right", 10, 11, {true, false, false, true}},
        {"light module still sees neighbours", 9, 10, {true, false, false, true}},
        {"matrix edge is not a neighbour", 20, 20, {true, false, false, false}},
        {"outside the matrix", 21, 10, {false, false, false, false}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(neighborMask(matrix, row.column, row.row), row.expected);
    }
}

TEST(ModuleGeometry, RoundedModulesRoundOnlyFreeCorners)
{
    // Isolated (10,10); a horizontal pair (12,14)-(13,14); an L of (15,17),
    // (16,17), (15,18); (7,3) whose only dark neighbour is a finder module.
    const QRMatrix matrix =
        finderMatrix(21, {{10, 10}, {12, 14}, {13, 14}, {15, 17}, {16, 17}, {15, 18}, {7, 3}});
    const RenderLayout layout = layoutFor(matrix, 290, 4);
    const QPainterPath path = modulePath(matrix, styleWith(ModuleShape::rounded), layout);
    struct Row {
        const char *name;
        int column, row;
        bool rounded[4]; // bottom-left, bottom-right, top-right, top-left (as seen)
    };
    const Row rows[] = {
        {"isolated", 10, 10, {true, true, true, true}},
        {"left end of a bar", 12, 14, {true, false, false, true}},
        {"right end of a bar", 13, 14, {false, true, true, false}},
        {"corner of an L", 15, 17, {false, false, false, true}},
        {"arm of an L", 16, 17, {false, true, true, false}},
        {"foot of an L", 15, 18, {true, true, false, false}},
        {"beside a finder only", 7, 3, {true, true, true, true}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QRectF square = layout.moduleSquare(row.column, row.row);
        EXPECT_TRUE(filled(path, square.center()));
        for (int corner = 0; corner < 4; ++corner) {
            SCOPED_TRACE(corner);
            EXPECT_EQ(filled(path, nearCorner(square, Corner(corner), 0.3)), !row.rounded[corner]);
        }
    }

    // The arcs have radius 0.42 cell and bulge outwards: the isolated module
    // stays inside its square and meets the diagonal at the arc's distance.
    const QRectF square = layout.moduleSquare(10, 10);
    const QRMatrix single = finderMatrix(21, {{10, 10}});
    const QPainterPath isolated = subpaths(modulePath(single, styleWith(ModuleShape::rounded), layout))[0];
    expectRect(isolated.boundingRect(), square);
    EXPECT_EQ(QPointF(isolated.elementAt(0)), QPointF(square.left() + 4.2, square.top()));
    const QPointF centre(square.left() + 4.2, square.top() + 4.2);
    const QPointF towardsCorner(-std::sqrt(0.5), -std::sqrt(0.5));
    EXPECT_TRUE(filled(isolated, centre + towardsCorner * 4.2 * 0.98));
    EXPECT_FALSE(filled(isolated, centre + towardsCorner * 4.2 * 1.02));
}

// Whether each of 5 x 5 sample points per module (quiet zone included) is
// painted. The points sit at least 0.03 module from every edge and corner arc,
// and the outline is drawn at 50 pixels per module without anti-aliasing, so
// no decision is close.
std::vector<bool> samplesPainted(const RenderLayout &layout, const std::function<void(QPainter &)> &paint)
{
    const int side = static_cast<int>(layout.rect.width());
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(0, side);
    painter.scale(1, -1);
    paint(painter);
    painter.end();
    const int cell = static_cast<int>(side / layout.total());
    std::vector<bool> painted;
    for (int y = cell / 10; y < side; y += cell / 5)
        for (int x = cell / 10; x < side; x += cell / 5)
            painted.push_back(image.pixel(x, y) != qRgb(255, 255, 255));
    return painted;
}

int differences(const std::vector<bool> &a, const std::vector<bool> &b)
{
    int count = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        count += a[i] != b[i] ? 1 : 0;
    return count + static_cast<int>(std::max(a.size(), b.size()) - std::min(a.size(), b.size()));
}

TEST(ModuleGeometry, MergedOutlineAndRoundedCoresCoverTheModulesOneByOne)
{
    QRMatrix allDark;
    allDark.size = 21;
    allDark.modules.assign(21 * 21, true);
    const struct {
        const char *name;
        QRMatrix matrix;
    } matrices[] = {
        {"a real symbol", *generateMatrix(QStringLiteral("Velmora"), Correction::medium)},
        // Corners that only touch, a ring round a hole, bars, an L and a T.
        {"drawn shapes", drawnMatrix({"X.X.XXX", ".X..X.X", "X...XXX", "XX.....", "X..XXX.",
                                      "XX.X.X.", "...XXX."})},
        {"every module dark, finders excluded", allDark},
    };
    for (const auto &[name, matrix] : matrices) {
        SCOPED_TRACE(name);
        const RenderLayout layout = layoutFor(matrix, 50.0 * (matrix.size + 2), 1);
        const auto filledPath = [](const QPainterPath &path) {
            return [path](QPainter &painter) {
                QPainterPath evenOdd = path;
                evenOdd.setFillRule(Qt::OddEvenFill);
                painter.fillPath(evenOdd, Qt::black);
            };
        };
        for (ModuleShape shape : allModuleShapes) {
            SCOPED_TRACE(static_cast<int>(shape));
            const QRStyle style = styleWith(shape, EyeShape::rounded);
            QPainterPath merged;
            PainterPathSink sink(merged);
            mergedModulePath(matrix, style, layout, sink);
            EXPECT_EQ(differences(samplesPainted(layout, filledPath(merged)),
                                  samplesPainted(layout, filledPath(modulePath(matrix, style, layout)))),
                      0);
        }

        // Cores grown by the radius: filled, and stroked with round joins.
        QPainterPath cores;
        PainterPathSink coreSink(cores);
        const double radius = roundedModuleCores(matrix, layout, coreSink);
        EXPECT_DOUBLE_EQ(radius, 0.42 * layout.cell());
        QPainterPath eyes;
        PainterPathSink eyeSink(eyes);
        eyesPath(matrix, styleWith(ModuleShape::rounded), layout, eyeSink);
        const auto grownCores = [&](QPainter &painter) {
            filledPath(eyes)(painter);
            filledPath(cores)(painter);
            QPen pen(Qt::black, 2 * radius);
            pen.setJoinStyle(Qt::RoundJoin);
            painter.strokePath(cores, pen);
        };
        EXPECT_EQ(differences(samplesPainted(layout, grownCores),
                              samplesPainted(layout, filledPath(modulePath(
                                                         matrix, styleWith(ModuleShape::rounded), layout)))),
                  0);
    }
}

TEST(ModuleGeometry, MergedOutlineJoinsTouchingModulesIntoOneBoundaryPerRegion)
{
    const RenderLayout layout = layoutFor(drawnMatrix({}), 290, 4);
    const auto boundaries = [&](const QRMatrix &matrix, ModuleShape shape) {
        QPainterPath path;
        PainterPathSink sink(path);
        mergedModulePath(matrix, styleWith(shape), layout, sink);
        std::vector<QPainterPath> pieces = subpaths(path);
        pieces.resize(pieces.size() - 9); // the eyes
        std::vector<int> arcs;
        for (const QPainterPath &piece : pieces) {
            int curves = 0;
            for (int i = 0; i < piece.elementCount(); ++i)
                curves += piece.elementAt(i).isCurveTo() ? 1 : 0;
            arcs.push_back(curves);
        }
        return arcs;
    };
    // A ring: the outside rounds its four corners, the hole's corners are
    // concave and stay sharp.
    EXPECT_EQ(boundaries(drawnMatrix({"XXX", "X.X", "XXX"}), ModuleShape::rounded), (std::vector{4, 0}));
    // Modules meeting only at a corner stay apart, each fully rounded.
    EXPECT_EQ(boundaries(drawnMatrix({"X.", ".X"}), ModuleShape::rounded), (std::vector{4, 4}));
    // A T: four rounded ends, two sharp inner corners, one boundary.
    EXPECT_EQ(boundaries(drawnMatrix({"XXX", ".X.", ".X."}), ModuleShape::rounded), (std::vector{6}));
    EXPECT_EQ(boundaries(drawnMatrix({"XXX", "XXX"}), ModuleShape::square), (std::vector{0}));
}

TEST(ModuleGeometry, DotsAndDiamondsSitOnTheirModules)
{
    const QRMatrix matrix = finderMatrix(21, {{10, 10}, {11, 10}});
    const RenderLayout layout = layoutFor(matrix, 290, 4);
    const QRectF square = layout.moduleSquare(10, 10); // (140, 140) to (150, 150)

    const std::vector<QPainterPath> dots =
        subpaths(modulePath(matrix, styleWith(ModuleShape::dot), layout));
    expectRect(dots[0].boundingRect(), square.adjusted(0.6, 0.6, -0.6, -0.6));
    EXPECT_TRUE(filled(dots[0], square.center()));
    EXPECT_FALSE(filled(dots[0], nearCorner(square, bottomLeft, 1.0)));
    EXPECT_TRUE(filled(dots[0], square.center() + QPointF(4.3, 0)));

    const QPainterPath diamonds = modulePath(matrix, styleWith(ModuleShape::diamond), layout);
    expectRect(subpaths(diamonds)[0].boundingRect(), square.adjusted(-0.8, -0.8, 0.8, 0.8));
    EXPECT_TRUE(filled(diamonds, square.center()));
    EXPECT_FALSE(filled(diamonds, nearCorner(square, topLeft, 1.0)));
    // The tips of the two diamonds overlap across x = 150; even-odd opens the overlap.
    EXPECT_TRUE(filled(diamonds, {148.5, 145}));
    EXPECT_FALSE(filled(diamonds, {150, 145}));
    EXPECT_FALSE(filled(diamonds, {150.5, 145}));
    EXPECT_TRUE(filled(diamonds, {151.5, 145}));
}

TEST(ModuleGeometry, EyeShapesRoundTheirCorners)
{
    const QRectF outer(40, 180, 70, 70);
    struct Row {
        const char *name;
        EyeShape shape;
        bool rounded[4]; // bottom-left, bottom-right, top-right, top-left (as seen)
    };
    const Row rows[] = {
        {"square", EyeShape::square, {false, false, false, false}},
        {"rounded", EyeShape::rounded, {true, true, true, true}},
        {"circle", EyeShape::circle, {true, true, true, true}},
        {"leaf", EyeShape::leaf, {false, true, false, true}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QPainterPath path = eyeShapePath(row.shape, outer, 0.28);
        expectRect(path.boundingRect(), outer);
        EXPECT_TRUE(filled(path, outer.center()));
        for (int corner = 0; corner < 4; ++corner) {
            SCOPED_TRACE(corner);
            EXPECT_EQ(filled(path, nearCorner(outer, Corner(corner), 2)), !row.rounded[corner]);
        }
    }
}

TEST(ModuleGeometry, RoundedEyeRadiusFollowsTheCornerFraction)
{
    struct Row {
        const char *name;
        QRectF square;
        double fraction;
        double radius;
    };
    const Row rows[] = {
        {"outer square, 1.96 modules", {40, 180, 70, 70}, 0.28, 19.6},
        {"hole, 1.2 modules", {50, 190, 50, 50}, 0.24, 12},
        {"pupil, 0.9 modules", {60, 200, 30, 30}, 0.3, 9},
        {"capped at half the side", {40, 180, 70, 70}, 0.8, 35},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QPainterPath path = eyeShapePath(EyeShape::rounded, row.square, row.fraction);
        const QPointF centre(row.square.left() + row.radius, row.square.top() + row.radius);
        const QPointF towardsCorner(-std::sqrt(0.5), -std::sqrt(0.5));
        EXPECT_TRUE(filled(path, centre + towardsCorner * row.radius * 0.98));
        EXPECT_FALSE(filled(path, centre + towardsCorner * row.radius * 1.02));
    }
    // A zero fraction leaves the plain square.
    const QRectF square(0, 0, 30, 30);
    EXPECT_TRUE(filled(eyeShapePath(EyeShape::rounded, square, 0), nearCorner(square, topLeft, 0.1)));
}

TEST(ModuleGeometry, LeafEyesLeanTheSameWayInAllThreeEyes)
{
    const QRMatrix matrix = finderMatrix(21);
    const QPainterPath path =
        modulePath(matrix, styleWith(ModuleShape::square, EyeShape::leaf), layoutFor(matrix, 290, 4));
    const std::vector<QPainterPath> pieces = subpaths(path);
    ASSERT_EQ(pieces.size(), 9u);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(i);
        const QRectF square = pieces[i].boundingRect();
        const double inset = square.width() * 0.03;
        EXPECT_TRUE(filled(pieces[i], nearCorner(square, bottomLeft, inset)));
        EXPECT_FALSE(filled(pieces[i], nearCorner(square, bottomRight, inset)));
        EXPECT_TRUE(filled(pieces[i], nearCorner(square, topRight, inset)));
        EXPECT_FALSE(filled(pieces[i], nearCorner(square, topLeft, inset)));
    }
    // Even-odd: the ring and the pupil are filled, the hole between them is not.
    EXPECT_TRUE(filled(path, {75, 215}));  // pupil centre of the top-left eye
    EXPECT_FALSE(filled(path, {75, 235})); // inside the hole, above the pupil
    EXPECT_TRUE(filled(path, {75, 245}));  // top of the ring
}

// Where a quarter circle of radius r in the given corner of `square` runs:
// just inside it is filled, just outside it is not.
void expectCornerRadius(const QPainterPath &path, const QRectF &square, Corner corner, double r)
{
    const QPointF towards[] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}; // bottom-left ... top-left
    const QPointF d = towards[corner] * std::sqrt(0.5);
    const QPointF inner = nearCorner(square, corner, r);
    EXPECT_TRUE(filled(path, inner + d * r * 0.98));
    EXPECT_FALSE(filled(path, inner + d * r * 1.02));
}

TEST(ModuleGeometry, CircleEyeRingIsARoundedSquareAroundRoundHoleAndPupil)
{
    const QRMatrix matrix = finderMatrix(21);
    const std::vector<QPainterPath> pieces = subpaths(
        modulePath(matrix, styleWith(ModuleShape::square, EyeShape::circle), layoutFor(matrix, 290, 4)));
    ASSERT_EQ(pieces.size(), 9u);
    for (int eye = 0; eye < 3; ++eye) {
        SCOPED_TRACE(eye);
        const QRectF outer = pieces[3 * eye].boundingRect();
        EXPECT_NEAR(outer.width(), 70, 1e-9);
        // Outer ring: every corner a quarter circle of 0.4 x 70, straight edges between.
        for (Corner corner : {bottomLeft, bottomRight, topRight, topLeft})
            expectCornerRadius(pieces[3 * eye], outer, corner, 28);
        EXPECT_TRUE(filled(pieces[3 * eye], {outer.left() + 0.5, outer.center().y() + 6}));
        // Hole and pupil stay circles: a point just inside the square's corner
        // at 45 degrees lies outside the circle.
        for (int inner = 1; inner <= 2; ++inner) {
            const QRectF square = pieces[3 * eye + inner].boundingRect();
            EXPECT_FALSE(filled(pieces[3 * eye + inner], nearCorner(square, topLeft, square.width() * 0.1)));
            EXPECT_TRUE(filled(pieces[3 * eye + inner], square.center() + QPointF(0, square.width() * 0.49)));
        }
    }
}

TEST(ModuleGeometry, LeafCornersAreThreeTenthsOfEachSide)
{
    for (const QRectF &square : {QRectF(40, 180, 70, 70), QRectF(50, 190, 50, 50), QRectF(60, 200, 30, 30)}) {
        SCOPED_TRACE(square.width());
        const QPainterPath path = eyeShapePath(EyeShape::leaf, square, 0.28);
        expectCornerRadius(path, square, bottomRight, 0.3 * square.width());
        expectCornerRadius(path, square, topLeft, 0.3 * square.width());
    }
}

TEST(ModuleGeometry, DotAndDiamondAlignmentPatternsAreOneRingAroundADot)
{
    // Version 2: one alignment pattern centred at column 18, row 18.
    const QRMatrix matrix = *generateMatrix(QStringLiteral("https://velmora.example/"), Correction::medium);
    ASSERT_EQ(matrix.size, 25);
    const RenderLayout layout = layoutFor(matrix, 330, 4); // cell 10
    const QRectF centre = layout.moduleSquare(18, 18);
    const QPointF c = centre.center();
    for (ModuleShape shape : allModuleShapes) {
        SCOPED_TRACE(static_cast<int>(shape));
        const QPainterPath path = modulePath(matrix, styleWith(shape), layout);
        const bool ring = shape == ModuleShape::dot || shape == ModuleShape::diamond;
        // Where two ring modules meet, dots and diamonds would leave a gap; the ring does not.
        EXPECT_EQ(filled(path, c + QPointF(15, 20)), ring || shape != ModuleShape::dot);
        EXPECT_TRUE(filled(path, c + QPointF(0, 20)));  // ring, top middle
        EXPECT_FALSE(filled(path, c + QPointF(0, 10))); // light ring round the centre
        EXPECT_TRUE(filled(path, c));                   // the centre
        if (ring) {
            // One ring outline, one hole and a dot of the dot module's size.
            EXPECT_FALSE(filled(path, c + QPointF(4.6, 0)));
            EXPECT_TRUE(filled(path, c + QPointF(4.2, 0)));
            // Rounded like a small eye: 0.28 of its 50-unit side at the corners.
            expectCornerRadius(path, centre.adjusted(-20, -20, 20, 20), topLeft, 14);
        }
    }
    // A matrix whose pattern is broken keeps its modules as they are.
    QRMatrix broken = matrix;
    broken.modules[std::size_t(18) * 25 + 18] = false;
    const QPainterPath dots = modulePath(broken, styleWith(ModuleShape::dot), layoutFor(broken, 330, 4));
    EXPECT_FALSE(filled(dots, c + QPointF(15, 20)));
    EXPECT_FALSE(filled(dots, c));
}

} // namespace
} // namespace velmora
