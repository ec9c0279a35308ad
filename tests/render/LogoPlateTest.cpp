/*
 * Checks logoPlate, which centres a plate and a smaller image square on the symbol as fractions of
 * the layout's span, rounds the plate's corners, and fits an image's aspect ratio inside the
 * square.
 */
#include "render/LogoPlate_p.h"

#include "render/GeometryTestShapes.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using namespace test;

TEST(LogoPlate, IsCentredWithPaddingAroundTheImage)
{
    // 29 cells over 290 units give cell 10 and span 210, so the 54.6 plate starts at 145 − 27.3 =
    // 117.7.
    const RenderLayout layout{QRectF(0, 0, 290, 290), 21, 4}; // span 210, centre (145, 145)
    const LogoPlate plate = logoPlate(layout, QRStyle());
    expectRect(plate.plate, {117.7, 117.7, 54.6, 54.6}); // 0.26 x span
    // 12.012 is 0.22 of the 54.6 side.
    EXPECT_NEAR(plate.cornerRadius, 12.012, 1e-9);
    expectRect(plate.imageSquare, {121.9, 121.9, 46.2, 46.2}); // 0.22 x span
    expectRect(plate.platePath().boundingRect(), plate.plate);
    EXPECT_FALSE(filled(plate.platePath(), nearCorner(plate.plate, topLeft, 1)));

    struct Row {
        const char *name;
        QSizeF pixels;
        QRectF drawn;
    };
    // A 200 × 100 image scales to 46.2 × 23.1 and is centred vertically: 121.9 + (46.2 − 23.1) / 2
    // = 133.45.
    const Row rows[] = {
        {"wide image fills the width", {200, 100}, {121.9, 133.45, 46.2, 23.1}},
        {"tall image fills the height", {50, 100}, {133.45, 121.9, 23.1, 46.2}},
        {"square image fills the square", {7, 7}, {121.9, 121.9, 46.2, 46.2}},
        {"empty size takes the whole square", {0, 40}, {121.9, 121.9, 46.2, 46.2}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        expectRect(plate.imageRect(row.pixels), row.drawn);
    }
}

TEST(LogoPlate, RadiusAndSideStayInRange)
{
    const RenderLayout layout{QRectF(0, 0, 290, 290), 21, 4};
    QRStyle style;
    style.logoCornerRadius = 0.9;
    // 0.9 of the side would exceed half the side, so the radius stops at 27.3.
    EXPECT_NEAR(logoPlate(layout, style).cornerRadius, 27.3, 1e-9); // half of 54.6

    style.logoCornerRadius = 0;
    const LogoPlate square = logoPlate(layout, style);
    EXPECT_EQ(square.cornerRadius, 0);
    EXPECT_TRUE(filled(square.platePath(), nearCorner(square.plate, topLeft, 0.1)));

    // A negative scale shrinks both squares to zero width but keeps them at the centre.
    style.logoScale = -1; // only a hand-edited file gets here
    const LogoPlate collapsed = logoPlate(layout, style);
    EXPECT_EQ(collapsed.plate.width(), 0);
    EXPECT_EQ(collapsed.imageSquare.width(), 0);
    EXPECT_EQ(collapsed.plate.center(), QPointF(145, 145));
}

} // namespace
} // namespace velmora
