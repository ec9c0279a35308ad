#pragma once

// The detail column: the draft's name, content and style on the left, with
// the save bar pinned under them; the live preview, the export bar and the
// encoded text on the right. It edits the draft in place and reports every
// edit; the window owns the draft, the matrix and the export choices and
// hands them back in.

#include "app/ShareFile.h"
#include "library/SavedCode.h"
#include "render/ExportFormat.h"
#include "symbol/QRMatrix.h"

#include <QByteArray>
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

    /// The draft as edited.
    const SavedCode &code() const { return m_code; }
    /// Shows `code` without emitting codeChanged; fields already showing
    /// the same text keep their cursor.
    void setCode(const SavedCode &code);

    /// The draft's matrix; absent when the content is empty or does not fit.
    void setMatrix(const std::optional<QRMatrix> &matrix);
    /// Why there is no matrix; absent when there is nothing to report.
    void setProblem(const std::optional<QString> &problem);

    ExportFormat format() const;
    void setFormat(ExportFormat format);
    /// Export size: pixels for PNG, points for SVG and PDF.
    double exportSize() const;
    void setExportSize(double size);

    /// Puts the keyboard focus in the first field of the content form (the
    /// address of a link, the network name of a Wi-Fi code ...).
    void focusFirstContentField();

    /// The draft's title: its trimmed name, or its summary when that is blank.
    QString title() const;

    /// The folder share files go to; by default the private per-user share
    /// folder. Absent turns share files off.
    void setShareFolder(const std::optional<QString> &folder);
    /// The share file of the current code, format and size; absent while
    /// there is none (no matrix, or it could not be written).
    std::optional<QString> shareFile() const { return m_shareFile; }

    ExportBar *exportBar() const { return m_exportBar; }
    CodePreview *preview() const { return m_preview; }
    ScanStatusLine *scanStatus() const { return m_scanStatus; }
    ActionBar *actionBar() const { return m_actionBar; }
    StyleEditor *styleEditor() const { return m_styleEditor; }
    EncodedTextBlock *encodedBlock() const { return m_encoded; }

signals:
    /// After every user edit of the name, the content or the style, and
    /// after Discard.
    void codeChanged(const velmora::SavedCode &code);
    void formatChanged(velmora::ExportFormat format);
    void sizeChanged(double size);
    /// Save or Update was pressed.
    void saveRequested();
    /// The export bar made `bytes`; offer them under `fileName` (no extension).
    void exportRequested(const QByteArray &bytes, velmora::ExportFormat format,
                         const QString &fileName);
    void titleChanged(const QString &title);
    void shareFileChanged(const std::optional<QString> &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildFormColumn(StyleStore *styles);
    QWidget *buildOutputColumn();
    void edited();
    void discard();
    void refresh();
    void refreshSaveState();
    void refreshScanStatus();
    void scheduleShareFile();
    void writeShareFile();

    CodeStore *m_store;
    SavedCode m_code;
    std::optional<QRMatrix> m_matrix;
    QString m_title;
    bool m_refreshing = false;

    std::optional<QString> m_shareFolder;
    bool m_shareFolderChosen = false; // false: the default folder, looked up on first use
    std::optional<ShareKey> m_shareKey; // key of m_shareFile; absent before the first write
    std::optional<QString> m_shareFile;
    QTimer *m_shareTimer = nullptr;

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
};

} // namespace velmora
