#pragma once

// The inspector form that edits a code's QRStyle. Each control writes straight
// into the style and reports it, so the preview and the scan-safety notes
// follow every change. Sections are built by one small builder each; a new
// section adds its controls with the helpers below and registers how they are
// refreshed from the style (values, when the style is set from outside) and
// how the rows that depend on it are shown (after every edit as well).

#include "render/LogoImport.h"
#include "style/QRStyle.h"
#include "symbol/QRMatrix.h"

#include <QUuid>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QFormLayout;
class QLabel;
class QSlider;
class QVBoxLayout;

namespace velmora {

class StylePresetRow;
class StyleStore;

class StyleEditor : public QWidget {
    Q_OBJECT
public:
    /// With `presets`, the form starts with the style presets row; the store
    /// must outlive the editor.
    explicit StyleEditor(StyleStore *presets = nullptr, QWidget *parent = nullptr);
    ~StyleEditor() override;

    /// The style as currently edited.
    QRStyle style() const { return m_style; }

    /// Shows `style` in every control without emitting styleChanged.
    void setStyle(const QRStyle &style);

    /// The symbol the style is drawn on; with it the logo warning counts
    /// exactly what the plate costs that symbol, without it the warning
    /// estimates from the plate's area.
    void setMatrix(const std::optional<QRMatrix> &matrix);

    /// For tests: the presets row; null without a style store.
    StylePresetRow *presetRow() const { return m_presetRow; }
    /// Opens the style manager with preset `id` selected; nothing without a
    /// style store.
    void showPreset(const QUuid &id);

    /// Reads `path` off the UI thread and, when it is an image, makes its
    /// bytes the logo (the file picker's choice lands here). A read still
    /// running is dropped without waiting for it.
    void importLogo(const QString &path);
    /// Drops a logo read in flight: its result never reaches the style. The
    /// window calls it when another code takes the editor, so a logo chosen
    /// for one code never lands on the next.
    void cancelLogoImport();
    /// True while a logo file is being read.
    bool isImportingLogo() const { return m_logoReader->isReading(); }
    /// For tests: the reader of logo files.
    LogoFileReader *logoReader() const { return m_logoReader; }
    /// For tests: the last import's error, empty when there is none.
    QString logoImportError() const { return m_logoError; }

    /// Degrees as the angle slider stores them: the nearest whole degree,
    /// halves away from zero.
    static double roundedAngle(double degrees);

signals:
    /// After every user edit of a control; carries the whole edited style.
    void styleChanged(const velmora::QRStyle &style);

private:
    /// A section headed `title` (translated; none when empty) with a form for
    /// its controls and, when `footer` is not empty, a caption under it.
    /// `name` becomes the objectName "section.<name>".
    QFormLayout *addSection(const QString &name, const QString &title,
                            const QString &footer = {});
    /// `refresh` is run, with edits muted, whenever the style is set from outside.
    void onRefresh(std::function<void()> refresh);
    /// `update` shows, hides or fills rows that follow the style; it runs after
    /// every edit and whenever the style is set.
    void onStyleShown(std::function<void()> update);
    /// Applies a user edit to the style and reports it; ignored while the
    /// controls are being refreshed.
    void edit(const std::function<void(QRStyle &)> &change);
    void refreshAll();
    void showDependents();

    /// A picker bound to one enumeration field of the style; entry i is
    /// `values[i]` titled by `text`.
    template <typename Enum, std::size_t N>
    QComboBox *addPicker(QFormLayout *form, const QString &label, const char *objectName,
                         const std::array<Enum, N> &values, QString (*text)(Enum),
                         Enum QRStyle::*field);
    /// A continuous slider over `min`...`max` bound to a fraction of the style.
    /// `slider`, when given, is the slider to use (a subclass); else a plain one.
    QSlider *addFractionSlider(QFormLayout *form, const QString &label, const char *objectName,
                               double min, double max, double QRStyle::*field, QSlider *slider = nullptr);
    /// A colour field bound to a colour of the style.
    QWidget *addColorField(QFormLayout *form, const QString &label, const char *objectName,
                           bool supportsOpacity, RGBAColor QRStyle::*field);
    /// A row of the symbol and the text of a scan-safety warning, shown while
    /// `check` fires.
    QWidget *addWarning(QFormLayout *form, const char *objectName,
                        std::function<std::optional<QString>(const QRStyle &)> check,
                        const QString &symbol, bool caption);

    void buildPresetsSection(StyleStore *presets);
    void buildShapeSection();
    void buildColorSection();
    void buildLogoSection();
    void buildScanningSection();
    void chooseLogoFile();
    void finishLogoImport(const LogoImport &result);

    QRStyle m_style;
    std::optional<QRMatrix> m_matrix;
    // Set while the editor fills its own controls: spin boxes, pickers and
    // toggles report values set in code exactly as the user's, and those
    // echoes must not come back as edits of the style.
    bool m_refreshing = false;
    QVBoxLayout *m_sections = nullptr;
    std::vector<std::function<void()>> m_refreshers;
    std::vector<std::function<void()>> m_dependents;
    StylePresetRow *m_presetRow = nullptr;
    QString m_logoError;
    QLabel *m_logoErrorLabel = nullptr;
    LogoFileReader *m_logoReader = nullptr;
};

} // namespace velmora
