/*
 * Shows the inspector's style preset control: a button labelled with the saved style equal to the
 * current style, or "Custom", and a menu of the saved styles newest first, with entries to save
 * the current style and to manage the saved ones. Both the label and the menu are rebuilt whenever
 * the store changes or setStyle brings a different style. Choosing a preset only emits
 * styleApplied, while the save prompt and the manager sheet write to the store. The swatch cache
 * made here is handed to the manager sheet.
 */
#include "widgets/StylePresetRow_p.h"

#include "widgets/StyleManagerSheet_p.h"
#include "widgets/StyleSwatch_p.h"
#include "widgets/ThumbnailCache.h"
#include "library/StyleStore.h"
#include "kit/Accessibility.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

QList<SavedStyle> sortedStyles(const QList<SavedStyle> &styles)
{
    QList<SavedStyle> sorted = styles;
    // Stable, so styles with equal update times keep the store's order; the greater updatedAt
    // comes first.
    std::stable_sort(sorted.begin(), sorted.end(), [](const SavedStyle &a, const SavedStyle &b) {
        return a.updatedAt > b.updatedAt;
    });
    return sorted;
}

// The first match in the given order wins, so with sorted input two presets of identical style are
// shown under the more recently updated name.
std::optional<SavedStyle> matchingStyle(const QList<SavedStyle> &sorted, const QRStyle &style)
{
    for (const SavedStyle &saved : sorted)
        if (saved.style == style)
            return saved;
    return std::nullopt;
}

StylePresetRow::StylePresetRow(StyleStore *store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    Q_ASSERT(store);
    setObjectName(QStringLiteral("stylePresetRow"));
    installAccessibleControls();
    // This cache draws the swatches in the manager sheet this row opens.
    m_swatches = new ThumbnailCache(StyleSwatch::renderPixels, this);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("stylePresetMenu"));
    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("stylePresetButton"));
    m_button->setAccessibleName(tr("Style"));
    m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_button->setMenu(m_menu);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);

    connect(m_store, &StyleStore::stylesChanged, this, [this] {
        refreshLabel();
        rebuildMenu();
    });
    refreshLabel();
    rebuildMenu();
}

void StylePresetRow::setStyle(const QRStyle &style)
{
    // An equal style leaves the label and menu as they are.
    if (style == m_style)
        return;
    m_style = style;
    refreshLabel();
    rebuildMenu();
}

QString StylePresetRow::label() const
{
    // Looked up afresh from the store each time, so a rename or delete of the matching preset
    // changes the label.
    const std::optional<SavedStyle> match = matchingStyle(sortedStyles(m_store->styles()), m_style);
    return match ? match->effectiveName() : tr("Custom");
}

void StylePresetRow::refreshLabel()
{
    const QString shown = label();
    m_button->setText(shown);
    // Named "Style"; the preset it shows ("Custom", "Brand blue") is its value.
    setAccessibleValueText(m_button, shown);
}

void StylePresetRow::rebuildMenu()
{
    m_menu->clear();
    const QList<SavedStyle> sorted = sortedStyles(m_store->styles());
    if (sorted.isEmpty()) {
        m_menu->addAction(tr("No saved styles"))->setEnabled(false);
    }
    for (const SavedStyle &saved : sorted) {
        QAction *entry = m_menu->addAction(saved.effectiveName());
        // Only equal presets carry the check mark; the rest show no empty box.
        const bool equal = saved.style == m_style;
        entry->setCheckable(equal);
        entry->setChecked(equal);
        const QRStyle style = saved.style;
        // The preset's style is copied into the entry, so it applies the style as it was when the
        // menu was built.
        connect(entry, &QAction::triggered, this, [this, style] { emit styleApplied(style); });
    }
    m_menu->addSeparator();
    QAction *save = m_menu->addAction(tr("Save Current Style…"));
    save->setObjectName(QStringLiteral("saveStyleAction"));
    connect(save, &QAction::triggered, this, &StylePresetRow::openSavePrompt);
    QAction *manage = m_menu->addAction(tr("Manage Styles…"));
    manage->setObjectName(QStringLiteral("manageStylesAction"));
    // Disabled while nothing is saved, since the sheet would only show its empty panel.
    manage->setEnabled(!sorted.isEmpty());
    connect(manage, &QAction::triggered, this, &StylePresetRow::openManager);
}

QDialog *StylePresetRow::openSavePrompt()
{
    // Only one prompt at a time: a second request raises the open one.
    if (m_prompt) {
        m_prompt->raise();
        return m_prompt;
    }
    auto *prompt = new QDialog(window());
    prompt->setObjectName(QStringLiteral("saveStylePrompt"));
    prompt->setWindowTitle(tr("Save Style"));
    prompt->setAttribute(Qt::WA_DeleteOnClose);
    prompt->setWindowModality(Qt::WindowModal);

    auto *title = new QLabel(tr("Save Style"), prompt);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto *message = new QLabel(tr("Saves the current colors, shapes, logo and scanning settings. "
                                  "Reusing a name updates that style."),
                               prompt);
    message->setWordWrap(true);
    // Prefilled with the store's suggestion and selected, so typing replaces it outright.
    auto *name = new QLineEdit(m_store->suggestedName(), prompt);
    name->setObjectName(QStringLiteral("saveStyleName"));
    name->setAccessibleName(tr("Name"));
    name->selectAll();
    auto *fields = new QFormLayout;
    fields->addRow(tr("Name"), name);
    auto *buttons = new QDialogButtonBox(prompt);
    buttons->addButton(QDialogButtonBox::Cancel);
    QPushButton *save = buttons->addButton(tr("Save"), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("saveStyleButton"));
    // Default, so Return in the name field saves.
    save->setDefault(true);

    auto *layout = new QVBoxLayout(prompt);
    layout->addWidget(title);
    layout->addWidget(message);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    prompt->setMinimumWidth(340);

    connect(buttons, &QDialogButtonBox::rejected, prompt, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, prompt, [this, prompt, name] {
        // The prompt closes even when the name is blank, in which case nothing is saved.
        saveFromPrompt(name->text());
        prompt->accept();
    });
    m_prompt = prompt;
    prompt->open();
    name->setFocus();
    return prompt;
}

void StylePresetRow::saveFromPrompt(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    // Saves the style last given through setStyle, not any edit made after it.
    m_store->saveStyle(trimmed, m_style);
}

QDialog *StylePresetRow::savePrompt() const
{
    return m_prompt;
}

StyleManagerSheet *StylePresetRow::manager() const
{
    return m_manager;
}

StyleManagerSheet *StylePresetRow::openManager()
{
    // An open sheet is raised instead of a second one being made.
    if (m_manager) {
        m_manager->raise();
        return m_manager;
    }
    m_manager = new StyleManagerSheet(m_store, m_swatches, window());
    m_manager->setAttribute(Qt::WA_DeleteOnClose);
    m_manager->open();
    return m_manager;
}

void StylePresetRow::showPreset(const QUuid &id)
{
    // Opens the sheet first if needed, so the preset's row is selected in the sheet shown.
    openManager()->selectPreset(id);
}

} // namespace velmora
