#pragma once

// The block under the preview from which a code leaves the application: a
// format and a size, then Export (the bar makes the bytes and hands them on),
// Copy (the owner copies; the button confirms for a moment) and Share (a menu
// for the prepared share file: open it, show it in the file manager, e-mail it).

#include "render/ExportFormat.h"
#include "render/ExportSize.h"
#include "render/QRStyle.h"
#include "symbol/QRMatrix.h"

#include <QByteArray>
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
template <typename T>
class QFutureWatcher;
class QToolButton;

namespace velmora {

/// The export sizes offered, in pixels for PNG and points for SVG and PDF.
inline constexpr std::array<double, 5> exportSizes{256, 512, 1024, 2048, 4096};
/// The printed sizes offered, in millimetres and in inches.
inline constexpr std::array<double, 5> printedMillimetreSizes{20, 30, 50, 80, 100};
inline constexpr std::array<double, 5> printedInchSizes{1, 1.5, 2, 3, 4};
/// The resolutions offered for a printed PNG.
inline constexpr std::array<double, 3> printResolutions{150, 300, 600};
/// PNG sides up to this many pixels are made on the UI thread: a few tens of
/// milliseconds at most. Larger ones take up to seconds and are made off it.
inline constexpr double largeExportPixels = 1024;

class ExportBar : public QWidget {
    Q_OBJECT
public:
    explicit ExportBar(QWidget *parent = nullptr);

    /// The code to export; absent disables every action.
    void setMatrix(const std::optional<QRMatrix> &matrix);
    std::optional<QRMatrix> matrix() const { return m_matrix; }

    void setStyle(const QRStyle &style) { m_style = style; }
    QRStyle style() const { return m_style; }

    /// The file Share offers (an absolute path); absent hides Share. It need
    /// not exist yet when a maker is set.
    void setShareFile(const std::optional<QString> &path);
    /// Makes the share file when Share is pressed and returns it, or nothing
    /// when it cannot be made (the window is told, no menu opens).
    using FileMaker = std::function<std::optional<QString>()>;
    void setShareFileMaker(FileMaker make) { m_makeShareFile = std::move(make); }
    std::optional<QString> shareFile() const { return m_shareFile; }

    /// The chosen format; PNG initially. Setting a different one emits formatChanged.
    ExportFormat format() const { return m_format; }
    void setFormat(ExportFormat format);

    /// The chosen size in pixels for PNG, points otherwise (a printed size
    /// converted); 1024 initially. Setting one chooses that unit; a size
    /// outside exportSizes is kept but no picker entry is selected. A
    /// different size emits sizeChanged.
    double size() const;
    void setSize(double size);

    /// The size as chosen, with its unit and the resolution of a printed PNG.
    ExportSize exportSize() const;
    /// Chooses the unit: pixels (points for SVG and PDF), millimetres or
    /// inches; a new unit starts at its usual size (1024, 30 mm, 1.5 in).
    void setUnit(SizeUnit unit);
    /// The resolution of a printed PNG; 300 initially.
    void setDotsPerInch(double dotsPerInch);

    /// True stacks the action buttons vertically (and the pickers one under
    /// another), false puts them side by side.
    void setStacksActions(bool stacks);
    bool stacksActions() const { return m_stacksActions; }

    /// Makes the bytes of the chosen format and size and emits
    /// exportRequested with them, as the Export button does. A PNG larger
    /// than largeExportPixels a side is made off the UI thread: this returns
    /// at once, Export is disabled until the bytes are there, and a progress
    /// bar shows when it takes longer than the progress delay. Does nothing
    /// without a matrix or while an export is being made.
    void startExport();
    /// True while an export is being made off the UI thread.
    bool isExporting() const;
    /// How long an export runs before the progress bar shows; 0.5 s by default.
    void setProgressDelay(std::chrono::milliseconds delay);

    /// True from a copy until the confirmation interval has passed since the
    /// last copy.
    bool justCopied() const { return m_justCopied; }
    /// How long Copy reads "Copied" after the last copy; 1.4 s by default.
    void setCopiedDuration(std::chrono::milliseconds duration);

    /// The menu the Share button opens for the share file: "Open", "Copy
    /// File", "Show in Files" (selected in the file manager where it offers
    /// that, else its folder opened), and "Email…" when xdg-email is
    /// installed. Null without a share file; the caller owns it.
    QMenu *createShareMenu();

signals:
    void formatChanged(velmora::ExportFormat format);
    void sizeChanged(double size);
    /// The finished bytes of the chosen format and size; never emitted when
    /// there is no matrix or the bytes cannot be made.
    void exportRequested(const QByteArray &bytes);
    /// The user asked to copy the code; the owner fills the clipboard.
    void copyRequested();
    /// A share menu action failed; the window shows `message`.
    void shareProblem(const QString &message);

private:
    QWidget *buildFormatPicker();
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
    void setSizeValue(double value);

    std::optional<QRMatrix> m_matrix;
    QRStyle m_style;
    std::optional<QString> m_shareFile;
    FileMaker m_makeShareFile;
    ExportFormat m_format = ExportFormat::png;
    double m_value = 1024;
    SizeUnit m_unit = SizeUnit::pixels;
    double m_dotsPerInch = defaultPrintDotsPerInch;
    bool m_stacksActions = false;
    bool m_justCopied = false;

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
    QTimer *m_copyReset = nullptr;
    QProgressBar *m_progress = nullptr;
    QTimer *m_progressDelay = nullptr;
    QFutureWatcher<std::optional<QByteArray>> *m_exporting = nullptr;
    bool m_busy = false;
};

} // namespace velmora
