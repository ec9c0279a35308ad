#pragma once

// The inspector form that edits a code's QRStyle. Each control writes straight
// into the style and reports it, so the preview and the scan-safety notes
// follow every change. Sections are built by one small builder each; a new
// section adds its controls with the helpers below and registers how they are
// refreshed from the style.

#include "render/QRStyle.h"

#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QComboBox;
class QFormLayout;
class QLabel;
class QVBoxLayout;

namespace velmora {

class StyleEditor : public QWidget {
    Q_OBJECT
public:
    explicit StyleEditor(QWidget *parent = nullptr);

    /// The style as currently edited.
    QRStyle style() const { return m_style; }

    /// Shows `style` in every control without emitting styleChanged.
    void setStyle(const QRStyle &style);

signals:
    /// After every user edit of a control; carries the whole edited style.
    void styleChanged(const velmora::QRStyle &style);

private:
    /// A section headed `title` (translated) with a form for its controls and,
    /// when `footer` is not empty, a caption under it. `name` becomes the
    /// objectName "section.<name>".
    QFormLayout *addSection(const QString &name, const QString &title,
                            const QString &footer = {});
    /// `refresh` is run, with edits muted, whenever the style is set from outside.
    void onRefresh(std::function<void()> refresh);
    /// Applies a user edit to the style and reports it; ignored while the
    /// controls are being refreshed.
    void edit(const std::function<void(QRStyle &)> &change);

    /// A picker bound to one enumeration field of the style; entry i is
    /// `values[i]` titled by `text`.
    template <typename Enum, std::size_t N>
    QComboBox *addPicker(QFormLayout *form, const QString &label, const char *objectName,
                         const std::array<Enum, N> &values, QString (*text)(Enum),
                         Enum QRStyle::*field);

    void buildShapeSection();
    void buildScanningSection();

    QRStyle m_style;
    bool m_refreshing = false;
    QVBoxLayout *m_sections = nullptr;
    std::vector<std::function<void()>> m_refreshers;
};

} // namespace velmora
