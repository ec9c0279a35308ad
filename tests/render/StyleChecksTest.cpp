/*
 * Checks the style warnings against tables of cases: contrast judged on the luminance of the
 * stored colour components, logo coverage against the budget of each correction level, quiet zones
 * under four modules, the note for non-square eyes, and the order in which styleWarnings gathers
 * them. Each table test starts from a default QRStyle, sets only the fields its row names, and
 * checks whether the warning fires and, when it does, its message, symbol and section.
 */
#include "render/StyleChecks.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(StyleChecks, ContrastComparesLuminanceOfStoredComponents)
{
    struct Row {
        const char *name;
        RGBAColor foreground;
        RGBAColor background;
        bool transparent;
        bool fires;
    };
    // Luminance is a weighted sum of the stored components, so a grey's luminance is its value:
    // 0.66 on white differs by 0.34 and fires, 0.64 differs by 0.36 and does not, which puts the
    // threshold between them. Blue on black differs only by the blue weight and fires. -1 against
    // -0.8 differs by 0.2 and fires because nothing clamps the components. A foreground alpha of 0
    // changes nothing.
    const Row rows[] = {
        {"default near-black on white", {0.07, 0.07, 0.09, 1}, {1, 1, 1, 1}, false, false},
        {"mid grey on white, difference 0.5", {0.5, 0.5, 0.5, 1}, {1, 1, 1, 1}, false, false},
        {"light grey on white, difference 0.2", {0.8, 0.8, 0.8, 1}, {1, 1, 1, 1}, false, true},
        {"white on black passes too", {1, 1, 1, 1}, {0, 0, 0, 1}, false, false},
        {"just under the threshold", {0.66, 0.66, 0.66, 1}, {1, 1, 1, 1}, false, true},
        {"just over the threshold", {0.64, 0.64, 0.64, 1}, {1, 1, 1, 1}, false, false},
        // Green weighs most: pure green against pure red differs by 0.5026.
        {"green on red", {0, 1, 0, 1}, {1, 0, 0, 1}, false, false},
        {"blue on black is too dark", {0, 0, 1, 1}, {0, 0, 0, 1}, false, true},
        {"alpha is not judged", {0.07, 0.07, 0.09, 0}, {1, 1, 1, 1}, false, false},
        {"out-of-range values taken as stored", {-1, -1, -1, 1}, {-0.8, -0.8, -0.8, 1}, false, true},
        {"transparent background never warns", {1, 1, 1, 1}, {1, 1, 1, 1}, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QRStyle style;
        style.foreground = row.foreground;
        style.background = row.background;
        style.transparentBackground = row.transparent;
        // The warning is an optional, so the table's fires column is compared with has_value
        // before any fields are read.
        const auto warning = lowContrast(style);
        ASSERT_EQ(warning.has_value(), row.fires);
        if (warning) {
            EXPECT_EQ(warning->message, QStringLiteral("Low contrast. Scanners need the code "
                                                       "clearly darker than its background."));
            EXPECT_EQ(warning->symbolName, QStringLiteral("exclamationmark.triangle"));
            EXPECT_EQ(warning->section, StyleSection::color);
        }
    }
    // The expected value is 0.2126·0.07 + 0.7152·0.07 + 0.0722·0.09 = 0.014882 + 0.050064 +
    // 0.006498 = 0.071444, with no gamma step; the same weights give green minus red as 0.7152 −
    // 0.2126 = 0.5026.
    EXPECT_NEAR(luminance({0.07, 0.07, 0.09, 1}), 0.071444, 1e-12);
}

// A white end colour on the default white background would fire if it were judged, so only the
// start foreground takes part in the contrast check.
TEST(StyleChecks, GradientEndColourIsNotJudged)
{
    QRStyle style;
    style.gradientEnabled = true;
    style.foregroundEnd = {1, 1, 1, 1};
    EXPECT_FALSE(lowContrast(style));
}

TEST(StyleChecks, LogoCoverageAgainstTheCorrectionBudget)
{
    struct Row {
        const char *name;
        double scale, padding;
        double coverage;
        bool fires[4]; // low, medium, quartile, high
    };
    // Coverage is (scale + 2·padding)² capped at 1: 0.26² = 0.0676, 0.5² = 0.25, 1.1² = 1.21
    // capped to 1, 0.44² = 0.1936, 0.12² = 0.0144. The fires columns place the low budget between
    // 0.0144 and 0.0676, medium and quartile between 0.0676 and 0.1936, and high between 0.1936
    // and 0.25.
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
        // Coverage comes from scale and padding alone, so bytes that do not decode still count.
        style.logoData = QByteArray("not an image"); // does not decode, still a logo
        style.logoScale = row.scale;
        style.logoPadding = row.padding;
        EXPECT_NEAR(logoCoverage(style), row.coverage, 1e-12);
        // fires is indexed in step with allCorrections, which the row comment takes as low,
        // medium, quartile, high.
        for (std::size_t i = 0; i < allCorrections.size(); ++i) {
            SCOPED_TRACE(i);
            style.correction = allCorrections[i];
            const auto warning = logoCovers(style);
            ASSERT_EQ(warning.has_value(), row.fires[i]);
            if (warning) {
                // The advice names the highest level even when it is already chosen.
                EXPECT_EQ(warning->message,
                          QStringLiteral("This logo covers more than the error correction can "
                                         "spare. Shrink it, or raise correction to High."));
                EXPECT_EQ(warning->symbolName, QStringLiteral("exclamationmark.triangle"));
                EXPECT_EQ(warning->section, StyleSection::logo);
            }
        }
    }
}

// The default style has no logo, so even scale 0.9 with padding 0.1 at low correction gives
// coverage 0 and no warning.
TEST(StyleChecks, NoLogoNeverCovers)
{
    QRStyle style;
    style.logoScale = 0.9;
    style.logoPadding = 0.1;
    style.correction = Correction::low;
    EXPECT_EQ(logoCoverage(style), 0);
    EXPECT_FALSE(logoCovers(style));
    // Assigning an empty byte array makes a logo present, and the same sizes then exceed the low
    // budget.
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

// A default style raises nothing; the three fields set below each raise one warning, and the list
// holds them as contrast, logo, quiet zone.
TEST(StyleChecks, AllWarningsInSectionOrder)
{
    QRStyle style;
    EXPECT_TRUE(styleWarnings(style).empty());

    style.foreground = {0.9, 0.9, 0.9, 1};
    QImage logo(8, 8, QImage::Format_RGB32);
    logo.fill(Qt::black);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    // With the default scale and padding the coverage is 0.0676, over the low budget.
    style.logoData = buffer.data(); // an image that decodes: only the coverage is at stake
    style.correction = Correction::low;
    style.quietZone = 1;
    const std::vector<StyleWarning> warnings = styleWarnings(style);
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_EQ(warnings[0], *lowContrast(style));
    EXPECT_EQ(warnings[1], *logoCovers(style));
    EXPECT_EQ(warnings[2], *quietZoneTooSmall(style));
}

// Every eye shape except square gets the note, and styleWarnings puts it last.
TEST(StyleChecks, RoundedEyesGetANoteForSimpleScanners)
{
    for (EyeShape eye : allEyeShapes) {
        SCOPED_TRACE(static_cast<int>(eye));
        QRStyle style;
        style.eyeShape = eye;
        const auto note = roundedEyesNote(style);
        ASSERT_EQ(note.has_value(), eye != EyeShape::square);
        if (note) {
            EXPECT_EQ(note->symbolName, QStringLiteral("info.circle"));
            EXPECT_EQ(note->section, StyleSection::shape);
            EXPECT_EQ(styleWarnings(style).back(), *note);
        }
    }
}

} // namespace
} // namespace velmora
