#pragma once

// The style editor's presets row: a menu that names the saved style the
// current style matches (or "Custom"), applies a saved style with one click,
// saves the current style under a name and opens the style manager. All
// storage goes through the StyleStore.

#include "library/SavedStyle.h"
#include "style/QRStyle.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QDialog;
class QLineEdit;
class QMenu;
class QPushButton;

namespace velmora {

class StyleManagerSheet;
class StyleStore;
class ThumbnailCache;

/// `styles` newest first by updatedAt; equal times keep their order.
QList<SavedStyle> sortedStyles(const QList<SavedStyle> &styles);

/// The first of `sorted` whose style equals `style` field by field (logo
/// bytes included); nothing when none does.
std::optional<SavedStyle> matchingStyle(const QList<SavedStyle> &sorted, const QRStyle &style);

class StylePresetRow : public QWidget {
    Q_OBJECT
public:
    /// `store` must outlive the row.
    explicit StylePresetRow(StyleStore *store, QWidget *parent = nullptr);

    QRStyle style() const { return m_style; }
    /// The style being edited; the label and check marks follow it.
    void setStyle(const QRStyle &style);

    /// The menu's label: the matching preset's name, or "Custom".
    QString label() const;
    QMenu *menu() const { return m_menu; }

    /// "Save Current Style…": opens the prompt with the store's suggested name.
    QDialog *openSavePrompt();
    /// The open save prompt, or null.
    QDialog *savePrompt() const;
    /// "Manage Styles…": opens the manager sheet.
    StyleManagerSheet *openManager();
    StyleManagerSheet *manager() const;
    /// Opens the manager sheet with preset `id` selected.
    void showPreset(const QUuid &id);

signals:
    /// A preset was chosen: the whole style is to be replaced by `style`.
    void styleApplied(const velmora::QRStyle &style);

private:
    void rebuildMenu();
    void refreshLabel();
    void saveFromPrompt(const QString &name);

    StyleStore *m_store;
    QRStyle m_style;
    QPushButton *m_button = nullptr;
    QMenu *m_menu = nullptr;
    ThumbnailCache *m_swatches = nullptr;
    QPointer<QDialog> m_prompt;
    QPointer<StyleManagerSheet> m_manager;
};

} // namespace velmora
