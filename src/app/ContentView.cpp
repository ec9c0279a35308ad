/*
 * Owns the draft being edited and ties the library sidebar, the editor column, the export job and
 * the code store together. Every change to the draft goes through setDraft. setDraft pushes the
 * draft to the editor, reports a title change, and regenerates the matrix only when the encoded
 * text or correction level changed. replaceDraft also resets m_loadedAs, the version the draft
 * started from, which saving and store reloads compare against. Moving away from unsaved work
 * first asks mayLeaveDraft. Alerts, the save prompt and the export file dialog go through
 * replaceable presenter functions; the constructor installs dialog-based defaults.
 */
#include "app/ContentView.h"

#include "app/CodeClipboard.h"
#include "app/CodeEditorView.h"
#include "app/CommandBus.h"
#include "app/DraftState.h"
#include "app/ExportBar.h"
#include "app/ExportJob.h"
#include "app/LibrarySidebar.h"
#include "kit/Alert.h"
#include "kit/UndoNotice.h"
#include "content/PayloadEncoding.h"
#include "library/CodeStore.h"
#include "library/StyleStore.h"
#include "symbol/MatrixGenerator.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace velmora {

ContentView::ContentView(CodeStore *store, StyleStore *styleStore, CommandBus *commands,
                         QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    // store and commands are used without null checks from here on; only styleStore may be null.
    Q_ASSERT(store && commands);
    setObjectName(QStringLiteral("contentView"));
    // These defaults can be swapped through the set…Presenter methods, for example to answer
    // prompts without dialogs.
    m_presentAlert = [this](const QString &message) { defaultAlert(message); };
    m_presentSaveDialog = [this](const ExportOffer &offer,
                                 std::function<void(const QString &)> chosen) {
        defaultSaveDialog(offer, std::move(chosen));
    };
    m_presentSavePrompt = [this](const SavePrompt &prompt) { return defaultSavePrompt(prompt); };

    m_sidebar = new LibrarySidebar(store);
    m_editor = new CodeEditorView(store, styleStore);

    m_splitter = new QSplitter(Qt::Horizontal);
    m_splitter->setObjectName(QStringLiteral("contentView.splitter"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(m_sidebar);
    m_splitter->addWidget(m_editor);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    // The sidebar starts at its preferred width and the editor takes the rest; only the editor
    // grows when the window widens.
    m_splitter->setSizes({m_sidebar->sizeHint().width(), 800});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    connect(m_sidebar, &LibrarySidebar::queryChanged, this,
            [this](const QString &query) { m_query = query; });
    connect(m_sidebar, &LibrarySidebar::selectionChanged, this, &ContentView::select);
    connect(m_sidebar, &LibrarySidebar::newRequested, this, &ContentView::newCode);
    connect(m_sidebar, &LibrarySidebar::openRequested, this, &ContentView::openCode);
    connect(m_sidebar, &LibrarySidebar::deleteRequested, this, &ContentView::deleteCode);
    connect(m_sidebar, &LibrarySidebar::renameRequested, this, &ContentView::renameCode);
    connect(m_sidebar, &LibrarySidebar::exportRequested, this, &ContentView::exportCode);
    connect(m_sidebar, &LibrarySidebar::copyRequested, this, &ContentView::copyCode);
    // The sidebar is handed mayLeaveDraft so it can ask before the draft is left.
    m_sidebar->setLeaveGuard([this] { return mayLeaveDraft(); });

    // An edit the editor reports changes that one part of the draft.
    const auto editsDraft = [this](auto part) {
        return [this, part](const auto &value) {
            SavedCode edited = m_draft;
            edited.*part = value;
            setDraft(edited);
        };
    };
    connect(m_editor, &CodeEditorView::nameEdited, this, editsDraft(&SavedCode::name));
    connect(m_editor, &CodeEditorView::payloadEdited, this, editsDraft(&SavedCode::payload));
    connect(m_editor, &CodeEditorView::styleEdited, this, editsDraft(&SavedCode::style));
    connect(m_editor, &CodeEditorView::saveRequested, this, [this] { save(); });
    connect(m_editor, &CodeEditorView::discardRequested, this, &ContentView::discardChanges);

    ExportBar *exportBar = m_editor->exportBar();
    m_exportJob = new ExportJob(this);
    connect(m_exportJob, &ExportJob::runningChanged, exportBar, &ExportBar::setExporting);
    connect(exportBar, &ExportBar::formatChosen, this, &ContentView::setFormat);
    connect(exportBar, &ExportBar::sizeChosen, this, &ContentView::setExportSize);
    connect(exportBar, &ExportBar::exportRequested, this, &ContentView::exportDraft);
    connect(exportBar, &ExportBar::copyRequested, this, &ContentView::copyDraft);
    connect(exportBar, &ExportBar::shareProblem, this,
            [this](const QString &message) { showAlert(message); });

    // Only changes count: a command raised before the window existed is history.
    connect(commands, &CommandBus::newCodeChanged, this, &ContentView::newCode);
    connect(commands, &CommandBus::saveToLibraryChanged, this, [this] { save(); });
    connect(commands, &CommandBus::exportCodeChanged, this, &ContentView::exportDraft);
    connect(commands, &CommandBus::copyImageChanged, this, &ContentView::copyDraft);
    connect(commands, &CommandBus::addSamplesChanged, this, &ContentView::addSamples);

    // A save, delete or reload may change the draft's stored version; followStoredDraft decides
    // whether the editor takes it.
    connect(store, &CodeStore::codesChanged, this, &ContentView::followStoredDraft);

    // The stores never clear their last error, so an equal message in a row
    // arrives once and is shown once.
    connect(store, &CodeStore::lastErrorChanged, this, [this](const QString &message) {
        if (!message.isEmpty())
            showAlert(message);
    });
    if (styleStore) {
        connect(styleStore, &StyleStore::lastErrorChanged, this, [this](const QString &message) {
            if (!message.isEmpty())
                showAlert(message);
        });
    }

    // The default draft, export choice and matrix are pushed into the editor once. m_loadedAs
    // equals the draft, so the view starts with nothing to save.
    m_editor->setExportChoice(m_format, m_size);
    m_editor->setCode(m_draft);
    m_loadedAs = m_draft;
    regenerateIfNeeded();

    m_undoNotice = new UndoNotice(this);
}

void ContentView::setAlertPresenter(AlertPresenter presenter)
{
    m_presentAlert = std::move(presenter);
}

void ContentView::setSaveDialogPresenter(SaveDialogPresenter presenter)
{
    m_presentSaveDialog = std::move(presenter);
}

void ContentView::setSavePromptPresenter(SavePromptPresenter presenter)
{
    m_presentSavePrompt = std::move(presenter);
}

bool ContentView::draftNeedsSaving() const
{
    return holdsUnsavedWork(m_draft, *m_store);
}

QString ContentView::whyDraftCannotBeSaved() const
{
    // A matrix means the draft can be saved. Otherwise the reason is the generation problem, or,
    // when there is none (empty content), the fixed message.
    if (m_matrix)
        return {};
    if (m_problem)
        return *m_problem;
    return tr("A code without content can't be saved.");
}

bool ContentView::mayLeaveDraft()
{
    if (!draftNeedsSaving())
        return true;
    // Cancel keeps the draft, and so does a save that did not end as saved.
    switch (m_presentSavePrompt(SavePrompt{draftTitle(m_draft), whyDraftCannotBeSaved()})) {
    case DraftChoice::save:
        return saveBeforeLeaving();
    case DraftChoice::discard:
        return true;
    case DraftChoice::cancel:
        break;
    }
    return false;
}

bool ContentView::saveBeforeLeaving()
{
    if (const QString why = whyDraftCannotBeSaved(); !why.isEmpty()) {
        showAlert(why);
        return false;
    }
    // The store's error before saving shows whether this save produced a new message.
    const QString earlier = m_store->lastError();
    const SaveResult result = saveDraft();
    // The store alerts only a message that differs from its last one: the
    // same failure twice in a row would otherwise keep the window without
    // a word.
    if (result == SaveResult::failed && m_store->lastError() == earlier)
        showAlert(earlier.isEmpty() ? tr("Couldn't save “%1”.").arg(draftTitle(m_draft)) : earlier);
    // keptAsCopy also returns false: the draft became the conflict copy, so the caller should not
    // move on.
    return result == SaveResult::saved;
}

void ContentView::newCode()
{
    if (!mayLeaveDraft())
        return;
    // An empty new draft is loaded with no list row selected, and the cursor goes to its first
    // content field.
    replaceDraft(SavedCode());
    setSelection(std::nullopt);
    m_editor->focusFirstContentField();
}

void ContentView::openCode(const SavedCode &code)
{
    // There is no leave prompt here; callers that need one ask mayLeaveDraft first.
    replaceDraft(code);
    setSelection(code.id);
}

void ContentView::editDraft(const SavedCode &edited)
{
    Q_ASSERT(edited.id == m_draft.id);
    setDraft(edited);
}

void ContentView::select(std::optional<QUuid> selection)
{
    // Clearing the selection, or selecting the code already open, only records it.
    if (!selection || *selection == m_draft.id) {
        m_selection = selection;
        return;
    }
    const std::optional<SavedCode> stored = storedVersion(m_store->codes(), *selection);
    // An id the store no longer holds is recorded without touching the draft.
    if (!stored) {
        m_selection = selection;
        return;
    }
    if (!mayLeaveDraft()) {
        // The list moved already; put it back on the code still being edited.
        m_sidebar->setSelection(m_selection);
        return;
    }
    m_selection = selection;
    // The answer may have been Save, which reloads the list.
    replaceDraft(storedVersion(m_store->codes(), *selection).value_or(*stored));
}

void ContentView::deleteCode(QUuid id)
{
    // The stored version is read before deleting; it is what Undo restores.
    const std::optional<SavedCode> deleted = storedVersion(m_store->codes(), id);
    // Edits not yet saved go with the code, and come back with it.
    const SavedCode edited = m_draft;
    m_store->deleteCode(id);
    if (m_selection == id)
        setSelection(std::nullopt);
    // Deleting the code being edited leaves an empty new draft.
    if (m_draft.id == id)
        replaceDraft(SavedCode());
    if (!deleted)
        return;
    // The undo callback may run after this view is gone; the QPointer turns it into a no-op then.
    QPointer<ContentView> self(this);
    m_undoNotice->present(tr("Deleted “%1”").arg(draftTitle(*deleted)), [self, code = *deleted, edited] {
        if (!self)
            return;
        self->m_store->restore(code);
        // The code comes back where the user sees it, open and selected,
        // unless the draft holds unsaved work: that stays as it is.
        if (self->draftNeedsSaving())
            return;
        // The restored code is opened as the store now holds it, or as it was deleted when it is
        // not found.
        self->openCode(storedVersion(self->m_store->codes(), code.id).value_or(code));
        // Edits that were unsaved at deletion are put back over it, so they show as unsaved again.
        if (edited.id == code.id && hasUnsavedChanges(edited, code))
            self->setDraft(edited);
    });
}

// A save kept as a conflict copy also counts as success here.
bool ContentView::save()
{
    return saveDraft() != SaveResult::failed;
}

ContentView::SaveResult ContentView::saveDraft()
{
    // With no matrix (empty content or too much data), nothing is written.
    if (!m_matrix)
        return SaveResult::failed;
    // An unchanged draft counts as saved without a write.
    if (!hasUnsavedChanges(m_draft, *m_store))
        return SaveResult::saved;
    // The version the draft was loaded as goes in with the edit. The outcome says whether anything
    // was written and may carry a conflict copy.
    const CodeStore::EditSaved outcome = m_store->saveEdit(m_draft, m_loadedAs);
    if (outcome.conflictCopy) {
        // This machine's edit lives on as the copy, which is edited from now
        // on; the other version keeps the code's place.
        const QString original = draftTitle(m_loadedAs);
        replaceDraft(*outcome.conflictCopy);
        setSelection(m_draft.id);
        if (!outcome.written)
            return SaveResult::failed; // the store says why
        showAlert(tr("“%1” was changed on another device. Your version is saved beside it as “%2”.")
                      .arg(original, m_draft.name));
        return SaveResult::keptAsCopy;
    }
    // After a write, the draft's base becomes what the store now holds, or the draft itself if the
    // store lacks it.
    if (outcome.written)
        m_loadedAs = storedVersion(m_store->codes(), m_draft.id).value_or(m_draft);
    setSelection(m_draft.id);
    return outcome.written ? SaveResult::saved : SaveResult::failed;
}

void ContentView::setFormat(ExportFormat format)
{
    m_format = format;
    m_editor->setExportChoice(m_format, m_size);
}

void ContentView::setExportSize(const ExportSize &size)
{
    m_size = size;
    m_editor->setExportChoice(m_format, m_size);
}

double ContentView::exportSize() const
{
    // The side length is worked out from the current format and size choice.
    return exportSide(m_format, m_size);
}

void ContentView::exportDraft()
{
    if (!m_matrix)
        return;
    // The bytes belong to the code, format and name as they are now, even
    // when a large PNG arrives after further edits.
    const ExportFormat format = m_format;
    const QString fileName = defaultExportFileName(m_draft);
    m_exportJob->start(format, *m_matrix, m_draft.style, m_size,
                       [this, format, fileName](const QByteArray &bytes) {
                           presentExport(bytes, format, fileName);
                       });
}

void ContentView::copyDraft()
{
    copyCodeToClipboard(m_matrix, m_draft.style, m_size);
}

void ContentView::renameCode(QUuid id)
{
    // Renaming another code selects it first, which may prompt about the draft; the name field
    // gets focus only if that code is now open.
    if (id != m_draft.id) {
        select(id);
        if (id != m_draft.id)
            return; // cancelled, or no longer stored
    }
    m_editor->focusNameField();
}

void ContentView::exportCode(QUuid id)
{
    if (id == m_draft.id) {
        exportDraft();
        return;
    }
    const std::optional<SavedCode> stored = storedVersion(m_store->codes(), id);
    if (!stored)
        return;
    // The stored code's matrix is generated on the spot with its own correction level, while the
    // current export format and size apply.
    const std::optional<QRMatrix> matrix =
        generateMatrix(encodedText(stored->payload), stored->style.correction);
    if (!matrix) {
        showAlert(capacityProblemMessage());
        return;
    }
    const ExportFormat format = m_format;
    const QString fileName = defaultExportFileName(*stored);
    m_exportJob->start(format, *matrix, stored->style, m_size,
                       [this, format, fileName](const QByteArray &bytes) {
                           presentExport(bytes, format, fileName);
                       });
}

void ContentView::copyCode(QUuid id)
{
    if (id == m_draft.id) {
        copyDraft();
        return;
    }
    const std::optional<SavedCode> stored = storedVersion(m_store->codes(), id);
    if (!stored)
        return;
    // Unlike exportCode, no alert is raised when the code does not fit; the absent matrix goes to
    // copyCodeToClipboard as it is.
    copyCodeToClipboard(generateMatrix(encodedText(stored->payload), stored->style.correction),
                        stored->style, m_size);
}

void ContentView::discardChanges()
{
    // A draft that was never stored has nothing to go back to, so nothing happens.
    if (const std::optional<SavedCode> stored = storedVersion(m_store->codes(), m_draft.id))
        replaceDraft(*stored);
}

void ContentView::followStoredDraft()
{
    const std::optional<SavedCode> stored = storedVersion(m_store->codes(), m_draft.id);
    // Only a stored version that differs from m_loadedAs, for an id isStored also confirms, is
    // considered.
    if (!stored || *stored == m_loadedAs || !m_store->isStored(m_draft.id))
        return;
    // Edits stay as they are; saving them finds the change and keeps both.
    if (hasUnsavedChanges(m_draft, m_loadedAs))
        return;
    // An unedited draft simply follows the new stored version.
    replaceDraft(*stored);
}

void ContentView::addSamples()
{
    m_store->addSamples();
}

void ContentView::presentExport(const QByteArray &bytes, ExportFormat format,
                                const QString &fileName)
{
    // The offer is kept and captured by value, so the dialog writes exactly these bytes, whatever
    // happens to the draft meanwhile.
    const ExportOffer offer{exportDocument(format, bytes), format, fileName};
    m_exportOffer = offer;
    QPointer<ContentView> self(this);
    m_presentSaveDialog(offer, [self, offer](const QString &path) {
        if (self)
            self->writeExport(offer, path);
    });
}

void ContentView::replaceDraft(const SavedCode &draft)
{
    m_loadedAs = draft;
    setDraft(draft);
}

void ContentView::setDraft(const SavedCode &draft)
{
    // An equal draft changes nothing and emits nothing, so the editor, matrix and title stay as
    // they are.
    if (draft == m_draft)
        return;
    // The title is taken before the swap so only a real change emits titleChanged.
    const QString title = draftTitle(m_draft);
    m_draft = draft;
    m_editor->setCode(m_draft);
    if (draftTitle(m_draft) != title)
        emit titleChanged(draftTitle(m_draft));
    regenerateIfNeeded();
}

void ContentView::regenerateIfNeeded()
{
    // The matrix depends only on the encoded text and correction level, so renaming, for example,
    // does not regenerate it.
    const MatrixKey key{encodedText(m_draft.payload), m_draft.style.correction};
    if (key == m_matrixKey)
        return;
    m_matrixKey = key;
    // Empty content leaves neither a matrix nor a problem to show.
    if (key.text.isEmpty()) {
        m_matrix.reset();
        m_problem.reset();
    } else {
        ++m_generations;
        // Content that generateMatrix cannot fit leaves no matrix and sets the capacity message.
        m_matrix = generateMatrix(key.text, key.correction);
        if (m_matrix)
            m_problem.reset();
        else
            m_problem = capacityProblemMessage();
    }
    // The editor is updated only after a key change, which is the only time matrix or problem can
    // move.
    m_editor->setMatrix(m_matrix);
    m_editor->setProblem(m_problem);
}

void ContentView::setSelection(std::optional<QUuid> selection)
{
    m_selection = selection;
    m_sidebar->setSelection(selection);
}

void ContentView::showAlert(const QString &message)
{
    m_alert = message;
    m_presentAlert(message);
}

void ContentView::writeExport(const ExportOffer &offer, const QString &path)
{
    // writeToFile returns an error only on failure; then the folder is not remembered.
    if (const std::optional<WriteError> error = offer.document.writeToFile(path)) {
        // The system's reason alone ("No such file or directory") does not
        // say which export failed.
        showAlert(tr("Couldn't export “%1”: %2").arg(QFileInfo(path).fileName(), error->message));
        return;
    }
    // The next default dialog opens in this folder.
    m_lastExportFolder = QFileInfo(path).absolutePath();
}

void ContentView::defaultAlert(const QString &message)
{
    // One alert at a time: a newer message replaces the text of the open one.
    if (!m_alertBox) {
        m_alertBox = makeAlert(QMessageBox::Warning, message, QStringLiteral("alert"), window(), QMessageBox::NoButton);
        m_alertBox->addButton(tr("OK"), QMessageBox::RejectRole);
        // Once the box is finished, m_alert is cleared, so it holds a message only while one is on
        // screen.
        connect(m_alertBox, &QMessageBox::finished, this, [this] { m_alert.reset(); });
        m_alertBox->open();
    } else {
        m_alertBox->setText(message);
    }
}

DraftChoice ContentView::defaultSavePrompt(const SavePrompt &prompt)
{
    const bool canSave = prompt.cannotSave.isEmpty();
    // Without a reason to refuse, the prompt offers Save; with one, it asks only whether to
    // discard.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Velmora"),
                    canSave ? tr("Save changes to “%1”?").arg(prompt.title)
                            : tr("Discard changes to “%1”?").arg(prompt.title),
                    QMessageBox::NoButton, window());
    box.setObjectName(QStringLiteral("savePrompt"));
    box.setTextFormat(Qt::PlainText);
    // A Save that cannot succeed is not offered; the prompt says why instead.
    box.setInformativeText(canSave ? tr("Your changes are lost if you don't save them.")
                                   : prompt.cannotSave);
    box.setWindowModality(Qt::WindowModal);
    QPushButton *saveButton = nullptr;
    if (canSave) {
        saveButton = box.addButton(tr("&Save"), QMessageBox::AcceptRole);
        saveButton->setObjectName(QStringLiteral("savePrompt.save"));
    }
    QPushButton *discardButton = box.addButton(tr("&Discard"), QMessageBox::DestructiveRole);
    QPushButton *cancelButton = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
    discardButton->setObjectName(QStringLiteral("savePrompt.discard"));
    cancelButton->setObjectName(QStringLiteral("savePrompt.cancel"));
    // Enter picks Save when it is offered, otherwise Cancel; Escape always cancels.
    box.setDefaultButton(canSave ? saveButton : cancelButton);
    box.setEscapeButton(cancelButton);
    // exec blocks until the box closes, so the choice can be returned directly.
    box.exec();
    if (saveButton && box.clickedButton() == saveButton)
        return DraftChoice::save;
    if (box.clickedButton() == discardButton)
        return DraftChoice::discard;
    // Closing the box any other way counts as cancel.
    return DraftChoice::cancel;
}

void ContentView::defaultSaveDialog(const ExportOffer &offer,
                                    std::function<void(const QString &)> chosen)
{
    // The starting folder falls back from the last export folder to Pictures, then to home,
    // skipping any that is empty or no longer a directory.
    QString folder = m_lastExportFolder;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    // The format's stored value serves as both the default suffix and the proposed file name's
    // extension.
    const QString extension = storedValue(offer.format);

    auto *dialog = new QFileDialog(window(), tr("Export"));
    dialog->setObjectName(QStringLiteral("exportDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setMimeTypeFilters({offer.document.contentType});
    dialog->setDefaultSuffix(extension);
    dialog->setDirectory(folder);
    dialog->selectFile(offer.fileName + QLatin1Char('.') + extension);
    // The dialog deletes itself when closed; the callback runs only when a file is picked.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, this,
            [chosen = std::move(chosen)](const QString &path) { chosen(path); });
    dialog->open();
}

} // namespace velmora
