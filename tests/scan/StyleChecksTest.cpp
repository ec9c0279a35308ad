/*
 * Checks that judge a QRStyle for scanning each return an optional warning with a message, a
 * symbol name and the StyleSection it belongs to, and styleWarnings gathers the firing ones in
 * section order. Contrast is tested against every colour ink and background may show, logo
 * coverage against each correction level, and the quiet zone and circle eyes get informational
 * notes. Most tests are row tables run under SCOPED_TRACE, so a failure names its row.
 */
#include "scan/StyleChecks.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Opaque unless alpha is given; all three channels take the same level.
RGBAColor grey(double level, double alpha = 1)
{
    return RGBAColor{level, level, level, alpha};
}

// Every colour a style can hold is judged as a camera sees it: both ends of
// a gradient, the alpha of ink and background, a see-through background on
// a white and on a black page, and light ink on a dark ground.
TEST(StyleChecks, ContrastJudgesEveryInkOnEveryPageItMayBeSeenOn)
{
    // %1 takes the ratio at one decimal, as the rows below pass it.
    const QString tooLow =
        QStringLiteral("Darken the ink or lighten the background: contrast is %1:1, scanners need about 2.0:1.");
    const QString darkPage = QStringLiteral(
        "On a dark page this code can't be read: its background lets the page show through. "
        "Give it a light background if it may be placed on anything dark.");
    const QString lightOnDark =
        QStringLiteral("Light-on-dark codes are not read by many scanners. Use a dark ink on a light background.");
    struct Row {
        const char *name;
        QRStyle style;
        QString message; // empty: no warning
    };
    // Sets only ink, background and transparency; other fields keep QRStyle's defaults.
    const auto style = [](RGBAColor ink, RGBAColor background, bool transparent = false) {
        QRStyle s;
        s.foreground = ink;
        s.background = background;
        s.transparentBackground = transparent;
        return s;
    };
    // The worse end decides: this gradient runs from near-black to grey 0.95, whose contrast with
    // white is reported as 1.0:1.
    QRStyle fading = style({0.07, 0.07, 0.09, 1}, grey(1));
    fading.gradientEnabled = true;
    fading.foregroundEnd = grey(0.95);
    QRStyle darkEnd = fading;
    // With both ends dark on white, nothing fires.
    darkEnd.foregroundEnd = {0.353, 0.361, 0.902, 1};
    // An empty message means no warning may fire; a transparent background is judged on both a
    // white and a black page, and the message names the page that failed.
    const Row rows[] = {
        {"default near-black on white", QRStyle(), {}},
        {"mid grey on white", style(grey(0.4), grey(1)), {}},
        {"light grey on white", style(grey(0.8), grey(1)), tooLow.arg(QStringLiteral("1.2"))},
        {"just under the need", style(grey(0.48), grey(1)), tooLow.arg(QStringLiteral("1.9"))},
        {"magenta on green", style({1, 0, 1, 1}, {0, 1, 0, 1}), tooLow.arg(QStringLiteral("1.3"))},
        {"black on a dark grey still parts", style(grey(0), grey(0.3)), {}},
        {"white on near-black", style(grey(1), {0.07, 0.07, 0.09, 1}), lightOnDark},
        {"ink at alpha 0.25", style({0.07, 0.07, 0.09, 0.25}, grey(1)),
         QStringLiteral("Make the ink opaque or darker: contrast is 1.2:1, scanners need about 2.0:1.")},
        {"a gradient ending near the background", fading,
         QStringLiteral("Darken the gradient's end colour or lighten the background: contrast is 1.0:1, "
                        "scanners need about 2.0:1.")},
        {"a gradient with a dark end", darkEnd, {}},
        {"dark ink on a transparent background", style(QRStyle().foreground, grey(1), true), darkPage},
        {"yellow on transparent: too pale on white", style({1, 0.918, 0, 1}, grey(1), true),
         QStringLiteral("Darken the ink: on a white page the contrast is 1.1:1, scanners need about 2.0:1.")},
        {"half-transparent white background: fine on black too", style(QRStyle().foreground, grey(1, 0.5)), {}},
        {"out-of-range values are clamped", style({-1, -1, -1, 1}, {-0.8, -0.8, -0.8, 1}), tooLow.arg(QStringLiteral("1.0"))},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto warning = lowContrast(row.style);
        // On a mismatch the worst ratio is printed, showing how far it sits from the threshold.
        ASSERT_EQ(warning.has_value(), !row.message.isEmpty()) << worstInkContrast(row.style).ratio;
        if (warning) {
            EXPECT_EQ(warning->message, row.message);
            EXPECT_EQ(warning->symbolName, QStringLiteral("exclamationmark.triangle"));
            EXPECT_EQ(warning->section, StyleSection::color);
            EXPECT_FALSE(contrastAdvice(worstInkContrast(row.style)).isEmpty());
        }
    }
    // Pins luminance to this value for the default ink, within 1e-12.
    EXPECT_NEAR(luminance({0.07, 0.07, 0.09, 1}), 0.071444, 1e-12);
    // The see-through page that fails is the one named.
    EXPECT_EQ(worstInkContrast(style(QRStyle().foreground, grey(1), true)).page, ContrastPage::blackPage);
    // contrastAdvice gives a short lower-case form of the advice.
    EXPECT_EQ(contrastAdvice(worstInkContrast(style(grey(0.8), grey(1)))), QStringLiteral("contrast too low — darken the ink"));
}

TEST(StyleChecks, LogoCoverageAgainstTheCorrectionBudget)
{
    struct Row {
        const char *name;
        double scale, padding;
        double coverage;
        // Indexed in allCorrections order.
        bool fires[4]; // low, medium, quartile, high
    };
    // Coverage is (scale + 2 × padding)² capped at 1: 0.22 + 0.04 = 0.26 gives 0.0676, 0.4 + 0.1 =
    // 0.5 gives 0.25, 0.9 + 0.2 = 1.1 caps at 1. Low fires at 0.0676 but not 0.0144; high fires at
    // 0.25 but not 0.1936.
    const Row rows[] = {
        {"default logo", 0.22, 0.02, 0.0676, {true, false, false, false}},
        {"large plate", 0.4, 0.05, 0.25, {true, true, true, true}},
        {"plate larger than the symbol caps at 1", 0.9, 0.1, 1, {true, true, true, true}},
        {"just inside the high budget", 0.4, 0.02, 0.1936, {true, true, true, false}},
        {"tiny logo", 0.1, 0.01, 0.0144, {false, false, false, false}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QRStyle style;
        style.logoData = QByteArray("not an image"); // does not decode, still a logo
        style.logoScale = row.scale;
        style.logoPadding = row.padding;
        EXPECT_NEAR(logoCoverage(style), row.coverage, 1e-12);
        // Each row is tried at every level with its coverage unchanged.
        for (std::size_t i = 0; i < allCorrections.size(); ++i) {
            SCOPED_TRACE(i);
            style.correction = allCorrections[i];
            const auto warning = logoCovers(style);
            ASSERT_EQ(warning.has_value(), row.fires[i]);
            if (warning) {
                // The advice never proposes raising a level that is already the highest.
                EXPECT_EQ(warning->message.contains(QStringLiteral("raise")), allCorrections[i] != Correction::high)
                    << warning->message.toStdString();
                // Every warning offers a way out: a smaller logo or none.
                EXPECT_TRUE(warning->message.contains(QStringLiteral("Shrink the logo to"))
                            || warning->message.contains(QStringLiteral("Remove the logo")))
                    << warning->message.toStdString();
                EXPECT_EQ(warning->symbolName, QStringLiteral("exclamationmark.triangle"));
                EXPECT_EQ(warning->section, StyleSection::logo);
            }
        }
    }
}

TEST(StyleChecks, NoLogoNeverCovers)
{
    // Scale and padding alone count for nothing: without logo data coverage is 0 and nothing
    // fires, even at low correction.
    QRStyle style;
    style.logoScale = 0.9;
    style.logoPadding = 0.1;
    style.correction = Correction::low;
    EXPECT_EQ(logoCoverage(style), 0);
    EXPECT_FALSE(logoCovers(style));
    style.logoData = QByteArray(); // an empty logo is still a logo
    EXPECT_TRUE(logoCovers(style));
}

TEST(StyleChecks, QuietZoneBelowFourModules)
{
    const struct {
        int quietZone;
        bool fires;
    } rows[] = {{4, false}, {10, false}, {3, true}, {0, true}, {-1, true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.quietZone);
        QRStyle style;
        style.quietZone = row.quietZone;
        const auto note = quietZoneTooSmall(style);
        ASSERT_EQ(note.has_value(), row.fires);
        if (note) {
            EXPECT_TRUE(note->message.contains(QStringLiteral("4-module margin")));
            EXPECT_EQ(note->symbolName, QStringLiteral("info.circle"));
            EXPECT_EQ(note->section, StyleSection::scanning);
        }
    }
}

TEST(StyleChecks, AllWarningsInSectionOrder)
{
    QRStyle style;
    // The default style raises no warning at all.
    EXPECT_TRUE(styleWarnings(style).empty());

    // Light ink on white, a decodable 8×8 logo at low correction and a 1-module quiet zone: three
    // separate problems.
    style.foreground = {0.9, 0.9, 0.9, 1};
    QImage logo(8, 8, QImage::Format_RGB32);
    logo.fill(Qt::black);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    style.logoData = buffer.data(); // an image that decodes: only the coverage is at stake
    style.correction = Correction::low;
    style.quietZone = 1;
    const std::vector<StyleWarning> warnings = styleWarnings(style);
    // The order is contrast, logo, quiet zone, each equal to its own check's result.
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_EQ(warnings[0], *lowContrast(style));
    EXPECT_EQ(warnings[1], *logoCovers(style));
    EXPECT_EQ(warnings[2], *quietZoneTooSmall(style));
}

TEST(StyleChecks, CircleEyesGetANoteOnTheirMargin)
{
    for (EyeShape eye : allEyeShapes) {
        SCOPED_TRACE(static_cast<int>(eye));
        QRStyle style;
        style.eyeShape = eye;
        const auto note = roundedEyesNote(style);
        // Rounded and leaf eyes read as square ones do; circles need more pixels at a slant.
        ASSERT_EQ(note.has_value(), eye == EyeShape::circle);
        if (note) {
            EXPECT_EQ(note->symbolName, QStringLiteral("info.circle"));
            EXPECT_EQ(note->section, StyleSection::shape);
            // The shape note comes last in styleWarnings.
            EXPECT_EQ(styleWarnings(style).back(), *note);
        }
    }
}

} // namespace
} // namespace velmora
