#pragma once

// The detail column: the draft's name, content and style on the left, with
// the save bar pinned under them; the live preview, the export bar and the
// encoded text on the right. It shows the draft, its matrix and the export
// choices that the window owns and hands in, and reports what the user edits
// and asks for; it changes none of them itself.

#include "app/ShareFile.h"
#include "library/SavedCode.h"
#include "render/ExportFormat.h"
#include "render/ExportSize.h"
#include "symbol/QRMatrix.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QLineEdit;
class QScrollArea;
class QTimer;

namespace velmora {

class ActionBar;
class CodePreview;
class CodeStore;
class EncodedTextBlock;
class ExportBar;
class PayloadEditor;
class ScanStatusLine;
class StyleEditor;
class StyleStore;

class CodeEditorView : public QWidget {
    Q_OBJECT
public:
    /// `store` is read only, to find the draft's stored version; `styles`
    /// (may be null) feeds the style presets. Both must outlive the view.
    explicit CodeEditorView(CodeStore *store, StyleStore *styles = nullptr,
                            QWidget *parent = nullptr);

    /// The draft shown.
    const SavedCode &code() const { return m_code; }
    /// Shows `code`; fields and forms already showing the same keep their
    /// cursor and emit nothing.
    void setCode(const SavedCode &code);

    /// The draft's matrix; absent when the content is empty or does not fit.
    void setMatrix(const std::optional<QRMatrix> &matrix);
    /// Why there is no matrix; absent when there is nothing to report.
    void setProblem(const std::optional<QString> &problem);

    /// Shows the export format and size in the export bar; the share file
    /// and the scan check follow them.
    void setExportChoice(ExportFormat format, const ExportSize &size);

    /// Puts the keyboard focus in the first field of the content form (the
    /// address of a link, the network name of a Wi-Fi code ...).
    void focusFirstContentField();
    /// Puts the keyboard focus in the name field with its text selected.
    void focusNameField();

    /// The folder share files go to; by default the private per-user share
    /// folder. Absent turns share files off.
    void setShareFolder(const std::optional<QString> &folder);
    /// Where the share file of the current code, format and size goes;
    /// absent while there can be none (no matrix, no share folder). Only
    /// the name is kept current: the file is written by prepareShareFile.
    std::optional<QString> shareFile() const { return m_shareFile.path(); }
    /// Writes the share file of the current code, format and size, unless
    /// the file already holds exactly that, and returns its path; nothing
    /// when there is no share file or the write failed (then no older file
    /// is left under its name). Share and a drag of the preview call it.
    std::optional<QString> prepareShareFile();

    ExportBar *exportBar() const { return m_exportBar; }
    CodePreview *preview() const { return m_preview; }
    ScanStatusLine *scanStatus() const { return m_scanStatus; }
    ActionBar *actionBar() const { return m_actionBar; }
    StyleEditor *styleEditor() const { return m_styleEditor; }
    EncodedTextBlock *encodedBlock() const { return m_encoded; }

    /// The label column shared by the name, content and style forms.
    struct LabelColumn {
        int width = 0;
        int gap = 0;
    };

signals:
    /// The user edited the name, the content or the style of the shown code.
    void nameEdited(const QString &name);
    void payloadEdited(const velmora::QRPayload &payload);
    void styleEdited(const velmora::QRStyle &style);
    /// Save or Update was pressed.
    void saveRequested();
    /// Discard was pressed: the stored version is to be shown again.
    void discardRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildFormColumn(StyleStore *styles);
    QWidget *buildOutputColumn();
    void refresh();
    void refreshSaveState();
    void refreshScanStatus();
    ShareKey shareKey() const;
    void refreshShareFile();

    CodeStore *m_store;
    SavedCode m_code;
    std::optional<QRMatrix> m_matrix;

    ShareFile m_shareFile;

    QLineEdit *m_name = nullptr;
    PayloadEditor *m_payloadEditor = nullptr;
    StyleEditor *m_styleEditor = nullptr;
    ActionBar *m_actionBar = nullptr;
    CodePreview *m_preview = nullptr;
    ScanStatusLine *m_scanStatus = nullptr;
    ExportBar *m_exportBar = nullptr;
    EncodedTextBlock *m_encoded = nullptr;
    QScrollArea *m_outputScroll = nullptr;
    QBoxLayout *m_outputLayout = nullptr;
    LabelColumn m_labelColumn;
};

} // namespace velmora
