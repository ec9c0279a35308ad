/*
 * Builds the style inspector as a column of titled form sections whose controls are bound to
 * fields of one held QRStyle. Each control registers a refresher that copies the style into it.
 * User changes go through edit, which updates the style and emits styleChanged. setStyle runs
 * every refresher with edits muted, so pushing a style in never echoes back out as a signal.
 */
#include "render/StyleEditor.h"

#include "app/PanelHeader.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {
namespace {

QString correctionRow(Correction correction)
{
    // Each entry reads as the level's name, a dash, then its recoverable text.
    return StyleEditor::tr("%1 — %2").arg(displayName(correction), recoverableText(correction));
}

} // namespace

StyleEditor::StyleEditor(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("styleEditor"));
    m_sections = new QVBoxLayout(this);
    m_sections->setContentsMargins(0, 0, 0, 0);
    m_sections->setSpacing(16);

    buildShapeSection();
    buildScanningSection();
    // The stretch after the last section keeps the sections packed at the top of the column.
    m_sections->addStretch(1);

    // Runs every refresher once, so the controls show the default-constructed style before any
    // outside setStyle call.
    setStyle(m_style);
}

void StyleEditor::setStyle(const QRStyle &style)
{
    m_style = style;
    // The previous flag is restored rather than cleared, so a setStyle reached from inside a
    // refresher leaves the outer refresh still muted.
    const bool was = m_refreshing;
    m_refreshing = true;
    // Setting a picker's index here emits currentIndexChanged, whose handler calls edit; the flag
    // makes that call return without changing the style or emitting styleChanged.
    for (const auto &refresh : m_refreshers)
        refresh();
    m_refreshing = was;
}

QFormLayout *StyleEditor::addSection(const QString &name, const QString &title,
                                     const QString &footer)
{
    auto *section = new QWidget(this);
    section->setObjectName(QStringLiteral("section.") + name);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new PanelHeader(title, nullptr, section));
    auto *form = new QFormLayout;
    column->addLayout(form);
    if (!footer.isEmpty()) {
        auto *note = new QLabel(footer, section);
        note->setObjectName(QStringLiteral("section.") + name + QStringLiteral(".footer"));
        note->setWordWrap(true);
        note->setFont(captionFont(note->font()));
        useSecondaryTextColor(note);
        column->addWidget(note);
    }
    m_sections->addWidget(section);
    return form;
}

void StyleEditor::onRefresh(std::function<void()> refresh)
{
    m_refreshers.push_back(std::move(refresh));
}

void StyleEditor::edit(const std::function<void(QRStyle &)> &change)
{
    if (m_refreshing)
        return;
    change(m_style);
    emit styleChanged(m_style);
}

template <typename Enum, std::size_t N>
QComboBox *StyleEditor::addPicker(QFormLayout *form, const QString &label,
                                  const char *objectName, const std::array<Enum, N> &values,
                                  QString (*text)(Enum), Enum QRStyle::*field)
{
    auto *picker = new QComboBox(form->parentWidget());
    picker->setObjectName(QString::fromLatin1(objectName));
    for (Enum value : values)
        picker->addItem(text(value));
    form->addRow(label, picker);

    connect(picker, &QComboBox::currentIndexChanged, this, [this, values, field](int index) {
        // A refresher that finds no matching value sets index -1; that index lands here and is
        // dropped.
        if (index < 0 || index >= static_cast<int>(N))
            return;
        // values and field are captured by copy, so the handler does not depend on the caller's
        // array outliving it.
        edit([&](QRStyle &style) { style.*field = values[static_cast<std::size_t>(index)]; });
    });
    onRefresh([this, picker, values, field] {
        const auto found = std::find(values.begin(), values.end(), m_style.*field);
        picker->setCurrentIndex(found == values.end() ? -1
                                                      : static_cast<int>(found - values.begin()));
    });
    return picker;
}

void StyleEditor::buildShapeSection()
{
    QFormLayout *form = addSection(QStringLiteral("shape"), tr("Shape"));
    // The cast selects the ModuleShape overload of displayName, which the bare name cannot do as a
    // function pointer.
    addPicker(form, tr("Modules"), "moduleShapePicker", allModuleShapes,
              static_cast<QString (*)(ModuleShape)>(&displayName), &QRStyle::moduleShape);
    addPicker(form, tr("Corners"), "eyeShapePicker", allEyeShapes,
              static_cast<QString (*)(EyeShape)>(&displayName), &QRStyle::eyeShape);
}

void StyleEditor::buildScanningSection()
{
    QFormLayout *form = addSection(
        QStringLiteral("scanning"), tr("Scanning"),
        tr("Higher correction survives more damage and bigger logos, but makes a denser code."));
    addPicker(form, tr("Error correction"), "correctionPicker", allCorrections, &correctionRow,
              &QRStyle::correction);
}

} // namespace velmora
