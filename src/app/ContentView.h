#pragma once

// The main window's content: the library sidebar beside the code editor. It
// owns the draft being edited, its matrix and the export format and size; the
// views show them and report what the user edits and asks for. Every action
// on the draft (new, open, save, delete, export, copy, add samples) runs here
// by one path, whether a menu command or a view's button asks for it, and
// failures are reported in one alert.

#include "library/SavedCode.h"
#include "render/ExportFormat.h"
#include "render/ExportSize.h"
#include "symbol/QRMatrix.h"

#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QMessageBox;
class QSplitter;

namespace velmora {

class CodeEditorView;
class CodeStore;
class CommandBus;
class ExportJob;
class LibrarySidebar;
class StyleStore;
class UndoNotice;

/// What the user answers when unsaved work is about to be replaced.
enum class DraftChoice {
    save,
    discard,
    cancel,
};

/// What the save prompt asks about.
struct SavePrompt {
    QString title;      ///< the draft's title
    QString cannotSave; ///< why Save cannot succeed now; empty when it can
    bool operator==(const SavePrompt &) const = default;
};

/// What the save dialog offers: the document, and the name (without
/// extension) and format it suggests.
struct ExportOffer {
    ExportDocument document;
    ExportFormat format = ExportFormat::png;
    QString fileName;
    bool operator==(const ExportOffer &) const = default;
};

class ContentView : public QWidget {
    Q_OBJECT
public:
    /// Shows `message` to the user; the default opens a window-modal
    /// message box titled "Velmora" and returns at once.
    using AlertPresenter = std::function<void(const QString &message)>;
    /// Asks where to save `offer`; calls `chosen` with the path once the
    /// user picked one and never when the dialog was cancelled. The default
    /// opens a file dialog and returns at once.
    using SaveDialogPresenter =
        std::function<void(const ExportOffer &offer, std::function<void(const QString &path)> chosen)>;
    /// Asks "Save changes to “title”?" and returns the answer. The default
    /// opens a window-modal message box with Save, Discard and Cancel; when
    /// the draft cannot be saved it offers only Discard and Cancel and says why.
    using SavePromptPresenter = std::function<DraftChoice(const SavePrompt &prompt)>;

    /// The stores and the bus must outlive the view. `styleStore` may be
    /// null; when given, its failures are alerted as well.
    ContentView(CodeStore *store, StyleStore *styleStore, CommandBus *commands,
                QWidget *parent = nullptr);

    const SavedCode &draft() const { return m_draft; }
    const std::optional<QRMatrix> &matrix() const { return m_matrix; }
    const std::optional<QString> &problem() const { return m_problem; }
    std::optional<QUuid> selection() const { return m_selection; }
    QString query() const { return m_query; }
    /// The export format; PNG at first.
    ExportFormat format() const { return m_format; }
    void setFormat(ExportFormat format);
    /// The export size as chosen, with its unit; 1024 pixels at first.
    const ExportSize &chosenSize() const { return m_size; }
    void setExportSize(const ExportSize &size);
    /// The export's side: pixels for PNG, points for SVG and PDF.
    double exportSize() const;
    /// The alert shown, if any; cleared when it is dismissed.
    const std::optional<QString> &alert() const { return m_alert; }
    /// The last export handed to the save dialog.
    const std::optional<ExportOffer> &exportOffer() const { return m_exportOffer; }
    /// How many matrices were generated: only a new encoded text or
    /// correction level generates one.
    int generationCount() const { return m_generations; }

    LibrarySidebar *sidebar() const { return m_sidebar; }
    CodeEditorView *editor() const { return m_editor; }

    void setAlertPresenter(AlertPresenter presenter);
    void setSaveDialogPresenter(SaveDialogPresenter presenter);
    void setSavePromptPresenter(SavePromptPresenter presenter);

    /// True when the draft holds work that is not in the library (see
    /// holdsUnsavedWork).
    bool draftNeedsSaving() const;
    /// Why the draft cannot be saved as it is (too much content, or none);
    /// empty when it can.
    QString whyDraftCannotBeSaved() const;
    /// Before the draft is replaced or the window closes: asks whether to
    /// save unsaved work. True when the caller may go on (nothing to save,
    /// saved, or discarded); false on Cancel, or when the save failed or kept
    /// the edit as a conflict copy (an alert says which).
    bool mayLeaveDraft();
    /// The notice that offers to undo the last delete.
    UndoNotice *undoNotice() const { return m_undoNotice; }

    // The actions; each runs only when it applies and otherwise does nothing.

    /// The draft becomes a new code and the selection is cleared, once any
    /// unsaved work is saved or discarded; the first content field takes
    /// the keyboard focus.
    void newCode();
    /// The draft becomes `code` and is selected. Asks nothing: callers ask
    /// first (the sidebar does before it duplicates).
    void openCode(const SavedCode &code);
    /// The draft, edited from outside the editor (a style or logo dropped on
    /// the window): it stays the same code, with unsaved changes.
    void editDraft(const SavedCode &edited);
    /// Follows a sidebar selection: a stored code other than the draft
    /// becomes the draft once unsaved work is saved or discarded; on Cancel
    /// the row of the draft is selected again. A cleared selection changes
    /// nothing.
    void select(std::optional<QUuid> selection);
    /// Deletes the code with `id` from the store; the draft starts over when
    /// it was that code. A notice offers to write the code back and open it.
    void deleteCode(QUuid id);
    /// Saves the draft when it has a matrix and unsaved changes, then selects
    /// it. True when the library holds the draft as it is afterwards. When
    /// another machine changed the code's file since this window read it,
    /// the edit is kept as a conflict copy, which becomes the draft, and an
    /// alert says so.
    bool save();
    /// Offers the draft in the current format and size to the save dialog,
    /// named by its default export file name. A large PNG is made off the UI
    /// thread while the export bar shows that it is busy; a second export
    /// waits until it is done.
    void exportDraft();
    /// Puts the draft on the clipboard as one item with a PDF and a PNG of
    /// the export size.
    void copyDraft();
    /// The stored code with `id` opens as the draft (once unsaved work is
    /// saved or discarded) and its name field takes the keyboard.
    void renameCode(QUuid id);
    /// Export and copy as for the draft, of the stored code with `id` in the
    /// chosen format and size; the draft's own edits when it is that code.
    void exportCode(QUuid id);
    void copyCode(QUuid id);
    /// The stored version of the draft replaces its edits.
    void discardChanges();
    void addSamples();

signals:
    /// The draft's title changed (the window shows it).
    void titleChanged(const QString &title);

private:
    enum class SaveResult {
        saved,      ///< the library holds the draft
        keptAsCopy, ///< the code changed elsewhere: the draft is now its conflict copy
        failed,     ///< nothing to save from, or the write failed
    };
    SaveResult saveDraft();
    bool saveBeforeLeaving();
    /// An unedited draft follows its stored code when that changes (another
    /// machine saved it).
    void followStoredDraft();
    /// A different code becomes the draft (new, opened, selected).
    void replaceDraft(const SavedCode &draft);
    /// The draft as edited.
    void setDraft(const SavedCode &draft);
    void regenerateIfNeeded();
    void setSelection(std::optional<QUuid> selection);
    void showAlert(const QString &message);
    void presentExport(const QByteArray &bytes, ExportFormat format, const QString &fileName);
    void writeExport(const ExportOffer &offer, const QString &path);
    void defaultAlert(const QString &message);
    void defaultSaveDialog(const ExportOffer &offer, std::function<void(const QString &)> chosen);
    DraftChoice defaultSavePrompt(const SavePrompt &prompt);

    CodeStore *m_store;

    SavedCode m_draft;
    // The stored record the draft was opened from or last written as: what
    // an Update expects to find in the code's file.
    SavedCode m_loadedAs;
    std::optional<MatrixKey> m_matrixKey; // key of m_matrix and m_problem
    std::optional<QRMatrix> m_matrix;
    std::optional<QString> m_problem;
    int m_generations = 0;
    QString m_query;
    std::optional<QUuid> m_selection;
    ExportFormat m_format = ExportFormat::png;
    ExportSize m_size;
    ExportJob *m_exportJob = nullptr;
    std::optional<ExportOffer> m_exportOffer;
    std::optional<QString> m_alert;
    QString m_lastExportFolder;

    AlertPresenter m_presentAlert;
    SaveDialogPresenter m_presentSaveDialog;
    SavePromptPresenter m_presentSavePrompt;
    UndoNotice *m_undoNotice = nullptr;
    QPointer<QMessageBox> m_alertBox;

    QSplitter *m_splitter = nullptr;
    LibrarySidebar *m_sidebar = nullptr;
    CodeEditorView *m_editor = nullptr;
};

} // namespace velmora
