// The colour picker's arithmetic and its synchronisation with the bound
// colour, exercised without any widget.

#include "style/ColorMath_p.h"
#include "style/ColorPickerModel_p.h"
#include "support/ColorNear.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace velmora;
using velmora::test::expectColorNear;

namespace {

// A bound colour with a log of every write, standing in for a style field.
struct Binding {
    RGBAColor color;
    // Every write in order; tests check it stays empty when nothing should be stored.
    std::vector<RGBAColor> writes;

    // Both lambdas capture this, so the Binding must stay at its address while the model holds
    // them.
    ColorPickerModel::Reader reader()
    {
        return [this]() -> std::optional<RGBAColor> { return color; };
    }
    ColorPickerModel::Writer writer()
    {
        return [this](const RGBAColor &c) {
            color = c;
            writes.push_back(c);
        };
    }
};

} // namespace

TEST(ColorMath, ConversionsBetweenRgbAndHsb)
{
    struct Row {
        const char *name;
        RGBAColor rgb;
        HSB hsb;
    };
    // Hue is a fraction of a turn, 0 to 1: red 0, green 1/3, blue 2/3; (1, 0, 0.5) lies just short
    // of red, at 11/12.
    const Row rows[] = {
        {"red", {1, 0, 0, 1}, {0, 1, 1}},
        {"green", {0, 1, 0, 1}, {1.0 / 3, 1, 1}},
        {"blue", {0, 0, 1, 1}, {2.0 / 3, 1, 1}},
        {"magenta wraps below zero", {1, 0, 0.5, 1}, {11.0 / 12, 1, 1}},
        {"orange", {1, 0.5, 0, 1}, {1.0 / 12, 1, 1}},
        {"grey has hue 0", {0.5, 0.5, 0.5, 1}, {0, 0, 0.5}},
        {"black", {0, 0, 0, 1}, {0, 0, 0}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const HSB hsb = hsbFromRgb(row.rgb.red, row.rgb.green, row.rgb.blue);
        EXPECT_NEAR(hsb.hue, row.hsb.hue, 1e-12);
        EXPECT_NEAR(hsb.saturation, row.hsb.saturation, 1e-12);
        EXPECT_NEAR(hsb.brightness, row.hsb.brightness, 1e-12);
        // Converting the expected HSB back must give the row's colour, so both directions are
        // checked.
        expectColorNear(rgbFromHsb(row.hsb), row.rgb);
    }
    // Hues outside 0...1 wrap round the circle.
    expectColorNear(rgbFromHsb({1.0 + 1.0 / 3, 1, 1}), {0, 1, 0, 1});
    // The second argument is alpha, passed through unchanged.
    expectColorNear(rgbFromHsb({-1.0 / 3, 1, 1}, 0.25), {0, 0, 1, 0.25});
}

TEST(ColorMath, HexTextIsWrittenAndReadStrictly)
{
    // Channels are scaled by 255, rounded and clamped: 0.5 × 255 = 127.5 → 80, 0.07 × 255 = 17.85
    // → 12, 0.09 × 255 = 22.95 → 17, and 1.2 and −0.1 give FF and 00.
    EXPECT_EQ(formatHex(1, 0.5, 0), QStringLiteral("FF8000"));
    EXPECT_EQ(formatHex(0.07, 0.07, 0.09), QStringLiteral("121217"));
    EXPECT_EQ(formatHex(1.2, -0.1, 0), QStringLiteral("FF0000"));

    struct Row {
        const char *text;
        std::optional<RGBAColor> color;
    };
    // Surrounding whitespace and any '#' are dropped; "+FFFFF" reads as 0x0FFFFF, so red is
    // 15/255, and "-00000" is zero while "-00001" is refused. Three or eight digits, non-hex
    // letters, an inner space and empty text are refused.
    const Row rows[] = {
        {" #00ff00 \n", RGBAColor{0, 1, 0, 1}},
        {"FF##0000", RGBAColor{1, 0, 0, 1}},
        {"+FFFFF", RGBAColor{15 / 255.0, 1, 1, 1}},
        {"-00000", RGBAColor{0, 0, 0, 1}},
        {"-00001", std::nullopt},
        {"0F0", std::nullopt},
        {"00FF00FF", std::nullopt},
        {"GHIJKL", std::nullopt},
        {"12 456", std::nullopt},
        {"", std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        const std::optional<HSB> parsed = parseHex(QString::fromUtf8(row.text));
        ASSERT_EQ(parsed.has_value(), row.color.has_value());
        // parseHex yields HSB, so the result is converted back before comparing.
        if (parsed)
            expectColorNear(rgbFromHsb(*parsed), *row.color);
    }
}

TEST(ColorPicker, OpensOnTheBoundColour)
{
    Binding red{{1, 0, 0, 1}, {}};
    // The first argument allows alpha; the opaque-only model below passes false.
    ColorPickerModel model(true, red.reader(), red.writer());
    EXPECT_EQ(model.hexText(), QStringLiteral("FF0000"));
    EXPECT_EQ(model.hue(), 0);        // hue handle at the left end
    EXPECT_EQ(model.saturation(), 1); // ring at the right ...
    EXPECT_EQ(model.brightness(), 1); // ... and the top
    EXPECT_TRUE(red.writes.empty());

    // An opaque-only field shows a stored alpha but does not rewrite it on opening.
    Binding halfAlpha{{0.2, 0.4, 0.6, 0.5}, {}};
    ColorPickerModel opaque(false, halfAlpha.reader(), halfAlpha.writer());
    EXPECT_EQ(opaque.alpha(), 0.5);
    EXPECT_TRUE(halfAlpha.writes.empty());
    // The first edit stores alpha 1.
    opaque.dragSquare({10, 10}, {100, 100});
    ASSERT_EQ(halfAlpha.writes.size(), 1u);
    EXPECT_EQ(halfAlpha.writes.back().alpha, 1);
}

TEST(ColorPicker, HexFieldCommitsOnlyValidCodes)
{
    Binding binding{{1, 0, 0, 0.4}, {}};
    ColorPickerModel model(true, binding.reader(), binding.writer());

    // A refused code writes nothing and leaves the typed text in the field.
    for (const char *invalid : {"0F0", "00FF00FF", "GGGGGG", "#12345"}) {
        SCOPED_TRACE(invalid);
        model.setHexText(QString::fromLatin1(invalid));
        EXPECT_FALSE(model.commitHex());
        EXPECT_TRUE(binding.writes.empty());
        EXPECT_EQ(model.hexText(), QString::fromLatin1(invalid)); // the typed text stays
    }

    model.setHexText(QStringLiteral(" #00ff00 "));
    EXPECT_TRUE(model.commitHex());
    ASSERT_EQ(binding.writes.size(), 1u);
    expectColorNear(binding.color, {0, 1, 0, 0.4}); // alpha untouched
    // A committed code is shown again in canonical form: upper case, no '#'.
    EXPECT_EQ(model.hexText(), QStringLiteral("00FF00"));
}

TEST(ColorPicker, DragsMapPositionsAndKeepTheHueOfGreys)
{
    Binding grey{{0.5, 0.5, 0.5, 1}, {}};
    ColorPickerModel model(true, grey.reader(), grey.writer());

    // Positions map as x / width: 110 / 220 = 0.5.
    model.dragHue(110, 220);
    EXPECT_EQ(model.hue(), 0.5);
    EXPECT_TRUE(grey.writes.empty()); // a grey has no hue to change
    model.boundColorChanged();        // the notification of an apply settling
    EXPECT_EQ(model.hue(), 0.5);      // the handle does not jump back to 0

    model.dragHue(500, 220);
    // Past the right end the hue stops at 0.9999, short of a full turn; before the left end it is
    // 0.
    EXPECT_EQ(model.hue(), 0.9999);
    model.dragHue(-5, 220);
    EXPECT_EQ(model.hue(), 0);

    // Saturation is x / width and brightness 1 − y / height: 55 / 220 = 0.25 and 1 − 35 / 140 =
    // 0.75; points outside clamp, here both to 0.
    model.dragSquare({55, 35}, {220, 140});
    EXPECT_EQ(model.saturation(), 0.25);
    EXPECT_EQ(model.brightness(), 0.75);
    model.dragSquare({-10, 300}, {220, 140});
    EXPECT_EQ(model.saturation(), 0);
    EXPECT_EQ(model.brightness(), 0);

    // 165 / 220 = 0.75, shown as a whole percent.
    model.dragOpacity(165, 220);
    EXPECT_EQ(model.alpha(), 0.75);
    EXPECT_EQ(model.opacityText(), QStringLiteral("75%"));
}

TEST(ColorPicker, SwatchesSetTheColourAndTheClearSwatchOnlyAlpha)
{
    Binding binding{{0.2, 0.4, 0.6, 1}, {}};
    ColorPickerModel model(true, binding.reader(), binding.writer());
    // The clear swatch zeroes alpha only; red, green and blue stay.
    model.chooseSwatch(QString::fromLatin1(ColorPickerModel::clearSwatch));
    expectColorNear(binding.color, {0.2, 0.4, 0.6, 0});
    EXPECT_EQ(model.opacityText(), QStringLiteral("0%"));

    model.chooseSwatch(QStringLiteral("2979FF"));
    expectColorNear(binding.color, {0x29 / 255.0, 0x79 / 255.0, 1, 1});
    EXPECT_EQ(model.hexText(), QStringLiteral("2979FF"));

    // Only a model that allows alpha offers the clear swatch, at the end of the last row.
    EXPECT_EQ(colorSwatchRows(true).last().last(), QStringLiteral("CLEAR"));
    EXPECT_FALSE(colorSwatchRows(false).last().contains(QStringLiteral("CLEAR")));
}

TEST(ColorPicker, ApplyIgnoresChangesBelowTheToleranceAndSettlesNextTurn)
{
    Binding binding{{0.5, 0.5, 0.5, 1}, {}};
    ColorPickerModel model(true, binding.reader(), binding.writer());

    // 0.003 from the current brightness falls under the tolerance and writes nothing; 0.005 does
    // not.
    model.setSaturationBrightness(0, 0.503);
    EXPECT_TRUE(binding.writes.empty());
    // 0.5 × 255 = 127.5 rounds to 80.
    EXPECT_EQ(model.hexText(), QStringLiteral("808080"));
    model.setSaturationBrightness(0, 0.505);
    ASSERT_EQ(binding.writes.size(), 1u);
    EXPECT_NEAR(binding.color.red, 0.505, 1e-12);

    // Until the event loop turns, a changed binding is not read back.
    EXPECT_TRUE(model.suppressesInbound());
    // While suppressed, a notification is ignored and the model keeps its own values.
    binding.color = {1, 0, 0, 1};
    model.boundColorChanged();
    EXPECT_EQ(model.saturation(), 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.suppressesInbound());
    // Once the event loop has turned, the notification reads the binding in.
    model.boundColorChanged();
    EXPECT_EQ(model.saturation(), 1);
    EXPECT_EQ(model.hexText(), QStringLiteral("FF0000"));
    EXPECT_EQ(binding.writes.size(), 1u); // reading in wrote nothing
}
