// The colour field and its picker popup, driven with the mouse and keyboard.

#include "widgets/ColorField_p.h"
#include "widgets/ColorPickerPopover_p.h"
#include "support/ChildWidget.h"
#include "support/ColorNear.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::child;
using velmora::test::expectColorNear;

TEST(ColorPickerPopover, OpensInsideTheScreen)
{
    const QRect screen(0, 0, 1400, 900);
    struct Row {
        const char *name;
        QRect anchor;
        QSize popup;
        QPoint expected;
    };
    // Worked positions: below the anchor is its bottom 120 plus a gap of 4, giving 124; above is
    // 800 - 4 - 330 = 466; at the right edge x is 1400 - 262 = 1138; a 500-tall popup fits neither
    // below nor above, so it is pushed up to 900 - 500 = 400.
    const Row rows[] = {
        {"room below: under the anchor", {100, 100, 44, 20}, {262, 330}, {100, 124}},
        {"near the bottom: above the anchor", {100, 800, 44, 20}, {262, 330}, {100, 466}},
        {"near the right edge: moved left", {1300, 100, 44, 20}, {262, 330}, {1138, 124}},
        {"no room either way: pushed up to fit", {100, 450, 44, 20}, {262, 500}, {100, 400}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Whatever the case, the popup's whole rectangle must lie within the screen.
        const QPoint at = popupPosition(row.anchor, row.popup, screen);
        EXPECT_EQ(at, row.expected);
        EXPECT_TRUE(screen.contains(QRect(at, row.popup)));
    }
    // Taller than the screen: it starts at the top rather than off it.
    EXPECT_EQ(popupPosition({100, 400, 44, 20}, {262, 1000}, screen).y(), 0);
}

TEST(ColorField, PickerWritesThroughTheFieldAndAnswersTheKeyboard)
{
    QWidget window;
    // The second argument true gives the field opacity controls, which the false case below lacks.
    auto *field = new ColorField(QStringLiteral("Background"), true, &window);
    // Components run from 0 to 1, so {1, 0, 0, 1} is opaque red, shown as FF0000.
    field->setColor({1, 0, 0, 1});
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy edits(field, &ColorField::colorEdited);
    EXPECT_EQ(field->accessibleName(), QStringLiteral("Background"));

    // A click opens the picker, reachable through field->picker() while it stays open.
    QTest::mouseClick(field, Qt::LeftButton);
    ColorPickerPopover *picker = field->picker();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker));
    auto *hex = child<QLineEdit>(*picker, "colorPicker.hex");
    EXPECT_EQ(hex->text(), QStringLiteral("FF0000"));

    // Arrows move the point of the square, which has the keyboard first.
    auto *square = child<QWidget>(*picker, "colorPicker.square");
    ASSERT_TRUE(QTest::qWaitFor([&] { return square->hasFocus(); }));
    // One Left key gives exactly one edit, with green moving from 0 to 0.01.
    QTest::keyClick(square, Qt::Key_Left);
    ASSERT_EQ(edits.count(), 1);
    EXPECT_NEAR(edits.last().at(0).value<RGBAColor>().green, 0.01, 1e-9);

    hex->setFocus();
    hex->selectAll();
    // Spaces, a leading # and lower case are all accepted; the field is shown back normalised once
    // Return is pressed.
    QTest::keyClicks(hex, QStringLiteral(" #00ff00 "));
    EXPECT_EQ(edits.count(), 1); // nothing until Return
    QTest::keyClick(hex, Qt::Key_Return);
    ASSERT_EQ(edits.count(), 2);
    expectColorNear(field->color(), {0, 1, 0, 1});
    EXPECT_EQ(hex->text(), QStringLiteral("00FF00"));

    // CLEAR keeps the RGB and only sets alpha to 0, which the opacity label shows as 0%.
    child<QAbstractButton>(*picker, "colorPicker.swatch.CLEAR")->click();
    expectColorNear(field->color(), {0, 1, 0, 0});
    EXPECT_EQ(child<QLabel>(*picker, "colorPicker.opacityText")->text(), QStringLiteral("0%"));

    // The owner hands the colour back; the open picker follows it next turn.
    QTest::qWait(0);
    // Setting the colour from outside updates the open picker's hex text at once.
    field->setColor({0, 0, 1, 1});
    EXPECT_EQ(hex->text(), QStringLiteral("0000FF"));

    // Escape closes the picker; the field's pointer to it clears later, hence the wait.
    QTest::keyClick(hex, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->picker() == nullptr; }));
}

TEST(ColorField, OpaqueFieldHasNoOpacityControls)
{
    ColorField field(QStringLiteral("Foreground"), false);
    field.setColor({0.2, 0.2, 0.2, 0.5});
    // openPicker opens the popup directly, with no click and no visible field.
    ColorPickerPopover *picker = field.openPicker();
    EXPECT_FALSE(picker->findChild<QWidget *>(QStringLiteral("colorPicker.opacity")));
    EXPECT_FALSE(picker->findChild<QWidget *>(QStringLiteral("colorPicker.swatch.CLEAR")));
    QSignalSpy edits(&field, &ColorField::colorEdited);
    // A swatch click emits once and gives full alpha even though the field held 0.5.
    child<QAbstractButton>(*picker, "colorPicker.swatch.FFFFFF")->click();
    ASSERT_EQ(edits.count(), 1);
    expectColorNear(field.color(), {1, 1, 1, 1});
    picker->close();
}
