// The style editor's shape and scanning pickers, driven as a user would.

#include "render/StyleEditor.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

QComboBox *picker(const StyleEditor &editor, const char *name)
{
    // Found by object name, so renaming a picker's objectName breaks these tests; a missing name
    // records a failure.
    auto *found = editor.findChild<QComboBox *>(QString::fromLatin1(name));
    if (!found)
        ADD_FAILURE() << "no picker named " << name;
    return found;
}

QStringList entries(const QComboBox *box)
{
    // Item texts in row order, so comparisons check order as well as content.
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

} // namespace

TEST(StyleEditorWidget, PickersOfferEveryCaseInOrder)
{
    // Row order matters: rows map to enum values by position, as the indexes in the tests below
    // rely on.
    StyleEditor editor;
    EXPECT_EQ(entries(picker(editor, "moduleShapePicker")),
              (QStringList{"Square", "Rounded", "Dot", "Diamond"}));
    EXPECT_EQ(entries(picker(editor, "eyeShapePicker")),
              (QStringList{"Square", "Rounded", "Circle", "Leaf"}));
    EXPECT_EQ(entries(picker(editor, "correctionPicker")),
              (QStringList{QStringLiteral("Low — ~7% recoverable"),
                           QStringLiteral("Medium — ~15% recoverable"),
                           QStringLiteral("Quartile — ~25% recoverable"),
                           QStringLiteral("High — ~30% recoverable")}));
    // The footer label is also found by its object name.
    auto *footer = editor.findChild<QLabel *>(QStringLiteral("section.scanning.footer"));
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->text(), QStringLiteral("Higher correction survives more damage and bigger "
                                             "logos, but makes a denser code."));
}

TEST(StyleEditorWidget, ChoosingAnEntryEditsOnlyItsField)
{
    struct Row {
        const char *name;
        const char *picker;
        int index;
        std::function<bool(const QRStyle &)> applied;
    };
    // By the order checked above, index 2 is Dot, 3 is Leaf and 3 is High.
    const Row rows[] = {
        {"modules", "moduleShapePicker", 2,
         [](const QRStyle &s) { return s.moduleShape == ModuleShape::dot; }},
        {"corners", "eyeShapePicker", 3,
         [](const QRStyle &s) { return s.eyeShape == EyeShape::leaf; }},
        {"correction", "correctionPicker", 3,
         [](const QRStyle &s) { return s.correction == Correction::high; }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh editor per row, so one row's choice cannot leak into the next.
        StyleEditor editor;
        QRStyle start;
        // Non-default values in untouched fields; they must come back unchanged in the emitted
        // style.
        start.transparentBackground = true;
        start.quietZone = 7;
        editor.setStyle(start);
        QSignalSpy spy(&editor, &StyleEditor::styleChanged);

        picker(editor, row.picker)->setCurrentIndex(row.index);
        // One user choice emits exactly one styleChanged.
        ASSERT_EQ(spy.count(), 1);
        const QRStyle emitted = spy.last().at(0).value<QRStyle>();
        EXPECT_TRUE(row.applied(emitted));
        // The emitted style and the editor's current style must agree.
        EXPECT_EQ(emitted, editor.style());
        EXPECT_TRUE(emitted.transparentBackground);
        EXPECT_EQ(emitted.quietZone, 7);
    }
}

TEST(StyleEditorWidget, SetStyleShowsItSilently)
{
    StyleEditor editor;
    QSignalSpy spy(&editor, &StyleEditor::styleChanged);
    QRStyle style;
    style.moduleShape = ModuleShape::diamond;
    style.eyeShape = EyeShape::circle;
    style.correction = Correction::low;
    editor.setStyle(style);

    // setStyle emits nothing, yet every picker moves: Diamond is row 3, Circle row 2, Low row 0.
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(editor.style(), style);
    EXPECT_EQ(picker(editor, "moduleShapePicker")->currentIndex(), 3);
    EXPECT_EQ(picker(editor, "eyeShapePicker")->currentIndex(), 2);
    EXPECT_EQ(picker(editor, "correctionPicker")->currentIndex(), 0);
}
