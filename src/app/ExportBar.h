#pragma once

// The block under the preview from which a code leaves the application: a
// format and a size, then Export, Copy (the button confirms for a moment) and
// Share (a menu for the prepared share file: open it, show it in the file
// manager, e-mail it). The bar shows the format and size its owner keeps and
// reports what the user chooses and asks for; the owner exports and copies.

#include "render/ExportFormat.h"
#include "render/ExportSize.h"

#include <QWidget>

#include <array>
#include <chrono>
#include <functional>
#include <optional>

class QBoxLayout;
class QButtonGroup;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;

namespace velmora {

class CopyConfirmation;

/// The export sizes offered, in pixels for PNG and points for SVG and PDF.
inline constexpr std::array<double, 5> exportSizes{256, 512, 1024, 2048, 4096};
/// The printed sizes offered, in millimetres and in inches.
inline constexpr std::array<double, 5> printedMillimetreSizes{20, 30, 50, 80, 100};
inline constexpr std::array<double, 5> printedInchSizes{1, 1.5, 2, 3, 4};
/// The resolutions offered for a printed PNG.
inline constexpr std::array<double, 3> printResolutions{150, 300, 600};

class ExportBar : public QWidget {
    Q_OBJECT
public:
    explicit ExportBar(QWidget *parent = nullptr);

    /// False, as while there is no code, disables every action.
    void setActionsEnabled(bool enabled);

    /// The file Share offers (an absolute path); absent hides Share. It need
    /// not exist yet when a maker is set.
    void setShareFile(const std::optional<QString> &path);
    /// Makes the share file when Share is pressed and returns it, or nothing
    /// when it cannot be made (the window is told, no menu opens).
    using FileMaker = std::function<std::optional<QString>()>;
    void setShareFileMaker(FileMaker make) { m_makeShareFile = std::move(make); }
    std::optional<QString> shareFile() const { return m_shareFile; }

    /// The format shown; PNG initially. Setting it emits nothing.
    ExportFormat format() const { return m_format; }
    void setFormat(ExportFormat format);

    /// The size shown, with its unit and the resolution of a printed PNG;
    /// 1024 pixels initially. A pixel size outside exportSizes is kept but no
    /// picker entry is selected. Setting it emits nothing.
    ExportSize exportSize() const;
    void setExportSize(const ExportSize &size);
    /// exportSide of the format and size shown.
    double size() const { return exportSide(m_format, exportSize()); }

    /// True stacks the action buttons vertically (and the pickers one under
    /// another), false puts them side by side.
    void setStacksActions(bool stacks);
    bool stacksActions() const { return m_stacksActions; }

    /// True shows that an export is being made: Export is disabled and a
    /// progress bar shows once it has taken longer than the progress delay.
    void setExporting(bool exporting);
    bool isExporting() const { return m_exporting; }
    /// How long an export runs before the progress bar shows; 0.5 s by default.
    void setProgressDelay(std::chrono::milliseconds delay);

    /// True from a copy until the confirmation interval has passed since the
    /// last copy.
    bool justCopied() const;
    /// How long Copy reads "Copied" after the last copy; 1.4 s by default.
    void setCopiedDuration(std::chrono::milliseconds duration);

    /// The menu the Share button opens for the share file: "Open", "Copy
    /// File", "Show in Files" (selected in the file manager where it offers
    /// that, else its folder opened), and "Email…" when xdg-email is
    /// installed. Null without a share file; the caller owns it.
    QMenu *createShareMenu();

signals:
    /// The user picked a format.
    void formatChosen(velmora::ExportFormat format);
    /// The user picked a size, a unit (which starts at its usual size: 1024,
    /// 30 mm, 1.5 in) or a resolution.
    void sizeChosen(const velmora::ExportSize &size);
    /// Export was pressed.
    void exportRequested();
    /// Copy was pressed.
    void copyRequested();
    /// A share menu action failed; the window shows `message`.
    void shareProblem(const QString &message);

private:
    QWidget *buildFormatPicker();
    void chooseFormat(ExportFormat format);
    void chooseSize(const ExportSize &size);
    void copyClicked();
    void shareClicked();
    /// Asks the file manager to show `file` selected (the freedesktop
    /// FileManager1 call); opens its folder where no file manager answers.
    void showInFiles(const QString &file);
    void openFolder(const QString &folder);
    void setJustCopied(bool copied);
    void refreshFormat();
    void refreshSizes();
    void refreshEnabled();

    std::optional<QString> m_shareFile;
    FileMaker m_makeShareFile;
    ExportFormat m_format = ExportFormat::png;
    double m_value = 1024;
    SizeUnit m_unit = SizeUnit::pixels;
    double m_dotsPerInch = defaultPrintDotsPerInch; // kept while pixels are shown
    bool m_actionsEnabled = false;
    bool m_exporting = false;
    bool m_stacksActions = false;

    QButtonGroup *m_formats = nullptr;
    QComboBox *m_sizePicker = nullptr;
    QComboBox *m_unitPicker = nullptr;
    QComboBox *m_dpiPicker = nullptr;
    QLabel *m_description = nullptr;
    QBoxLayout *m_actions = nullptr;
    QBoxLayout *m_pickers = nullptr;
    QBoxLayout *m_sizeRow = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_share = nullptr;
    CopyConfirmation *m_copied = nullptr;
    QProgressBar *m_progress = nullptr;
    QTimer *m_progressDelay = nullptr;
};

} // namespace velmora
