// Colours that stay readable under every theme, and one-line names.

#include "kit/Accessibility.h"

#include <QPalette>
#include <QTextBoundaryFinder>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Builds a palette that sets only the window, button, highlight and highlighted-text roles; every
// other role keeps the default palette's colour.
QPalette themed(const char *window, const char *button, const char *highlight, const char *highlightedText)
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(QLatin1String(window)));
    palette.setColor(QPalette::Button, QColor(QLatin1String(button)));
    palette.setColor(QPalette::Highlight, QColor(QLatin1String(highlight)));
    palette.setColor(QPalette::HighlightedText, QColor(QLatin1String(highlightedText)));
    return palette;
}

// Counts user-perceived characters: each boundary after the start ends one grapheme, so "ab" gives
// 2, an empty string 0, and a family emoji of several code points counts once.
int graphemes(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

} // namespace

TEST(ThemeColors, DangerRedReadsOnLightAndDarkThemes)
{
    const struct {
        const char *theme;
        QPalette palette;
    } themes[] = {
        {"light", themed("#f6f5f4", "#ededed", "#3584e4", "#ffffff")},
        {"dark", themed("#353535", "#3a3a3a", "#3584e4", "#ffffff")},
        {"black", themed("#000000", "#1e1e1e", "#15539e", "#ffffff")},
        {"white", themed("#ffffff", "#ffffff", "#ffd54f", "#000000")},
    };
    // Each theme's danger colour must reach 4.5:1 against both the window and the button
    // backgrounds, and keep red at least 60 above green so it still reads as a red.
    for (const auto &[theme, palette] : themes) {
        const QColor danger = dangerColor(palette);
        EXPECT_GE(contrastRatio(danger, palette.color(QPalette::Window)), 4.5) << theme;
        EXPECT_GE(contrastRatio(danger, palette.color(QPalette::Button)), 4.5) << theme;
        EXPECT_GT(danger.red(), danger.green() + 60) << theme << ": still a red";
    }
    // The known figures: black on white is 21:1, equal colours 1:1.
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21, 1e-9);
    EXPECT_NEAR(contrastRatio(QColor(0x77, 0x77, 0x77), QColor(0x77, 0x77, 0x77)), 1, 1e-9);
}

TEST(ElidedLine, KeepsOneShortLineAndCutsWholeCharacters)
{
    EXPECT_EQ(elidedLine(QStringLiteral("Café menu")), QStringLiteral("Café menu"));
    EXPECT_EQ(elidedLine(QStringLiteral("  first\nsecond\t third  ")), QStringLiteral("first second third"));
    // A line of exactly 80 characters comes back whole, so the limit is inclusive.
    const QString exactly80(80, QLatin1Char('a'));
    EXPECT_EQ(elidedLine(exactly80), exactly80);

    // 4200 characters are cut to 80 in all, the ellipsis included.
    const QString cut = elidedLine(QString(4200, QLatin1Char('x')));
    EXPECT_EQ(cut.size(), 80);
    EXPECT_TRUE(cut.endsWith(QStringLiteral("…")));

    // A family emoji is one character of several code points: never split.
    const QString family = QStringLiteral("👨‍👩‍👧");
    QString families;
    for (int i = 0; i < 100; ++i)
        families += family;
    const QString cutFamilies = elidedLine(families);
    // 80 graphemes with the ellipsis last means 79 whole families, and the one just before the
    // ellipsis is complete rather than split.
    EXPECT_EQ(graphemes(cutFamilies), 80);
    EXPECT_TRUE(cutFamilies.chopped(1).endsWith(family));
}
