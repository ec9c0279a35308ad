#include "app/DesktopFiles.h"

#include "app/CodeEditorView.h"
#include "app/ContentView.h"
#include "app/DraftState.h"
#include "kit/Alert.h"
#include "library/CodeStore.h"
#include "library/ItemFiles.h"
#include "library/SavedStyle.h"
#include "library/StyleStore.h"
#include "content/PayloadEncoding.h"
#include "render/LogoImport.h"
#include "widgets/StyleEditor.h"
#include "scan/StyleChecks.h"
#include "symbol/MatrixGenerator.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <utility>

namespace velmora {

namespace {

const QString codeExtension = QStringLiteral("velmoracode");
const QString styleExtension = QStringLiteral("velmorastyle");

QStringList localFiles(const QMimeData *data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    return paths;
}

/// A preset name not yet taken (ignoring case), so adding never replaces one.
QString freePresetName(const QList<SavedStyle> &styles, const QString &name)
{
    const auto taken = [&](const QString &candidate) {
        for (const SavedStyle &style : styles)
            if (style.name.compare(candidate, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    QString candidate = name;
    for (int copy = 2; taken(candidate); ++copy)
        candidate = QStringLiteral("%1 %2").arg(name).arg(copy);
    return candidate;
}

/// The preset that `style` is a copy of: the same look under the same id or
/// the same name (ignoring case); nothing when there is none.
std::optional<SavedStyle> presetLike(const QList<SavedStyle> &styles, const SavedStyle &style)
{
    for (const SavedStyle &preset : styles) {
        if (preset.style == style.style
            && (preset.id == style.id
                || preset.effectiveName().compare(style.effectiveName(), Qt::CaseInsensitive) == 0))
            return preset;
    }
    return std::nullopt;
}

} // namespace

DesktopFiles::DesktopFiles(ContentView *content, CodeStore *store, StyleStore *styleStore,
                           QWidget *window, QObject *parent)
    : QObject(parent)
    , m_content(content)
    , m_store(store)
    , m_styleStore(styleStore)
    , m_window(window)
{
    m_askAddStyle = [this](const QString &name) {
        return QMessageBox::question(m_window, QStringLiteral("Velmora"),
                                     tr("Add the style “%1” to your presets?").arg(name),
                                     QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Yes)
               == QMessageBox::Yes;
    };
    m_presentAlert = [this](const QString &message) {
        // A long list shows its start; the whole of it is under Details.
        constexpr qsizetype shownLines = 12;
        const QStringList lines = message.split(u'\n');
        const QString shown = lines.size() <= shownLines
                                  ? message
                                  : QStringList(lines.first(shownLines - 1)).join(u'\n') + QStringLiteral("\n…");
        QMessageBox *box = makeAlert(QMessageBox::Warning, shown, QStringLiteral("fileAlert"), m_window);
        if (lines.size() > shownLines)
            box->setDetailedText(message);
        box->open();
    };
    m_window->setAcceptDrops(true);
    m_window->installEventFilter(this);
}

void DesktopFiles::setAddStyleQuestion(AddStyleQuestion question)
{
    m_askAddStyle = std::move(question);
}

void DesktopFiles::setAlertPresenter(AlertPresenter presenter)
{
    m_presentAlert = std::move(presenter);
}

void DesktopFiles::open(const QStringList &paths)
{
    for (const QString &path : paths.first(std::min<qsizetype>(paths.size(), maxFilesAtOnce)))
        openOne(readFile(path), StyleUse::offerAsPreset);
    m_notOpened += int(std::max<qsizetype>(0, paths.size() - maxFilesAtOnce));
    if (!m_working)
        reportRefusals();
}

void DesktopFiles::drop(const QStringList &paths)
{
    for (const QString &path : paths.first(std::min<qsizetype>(paths.size(), maxFilesAtOnce)))
        openOne(readFile(path), StyleUse::applyToDraft);
    m_notOpened += int(std::max<qsizetype>(0, paths.size() - maxFilesAtOnce));
    if (!m_working)
        reportRefusals();
}

void DesktopFiles::openInBatches(const QStringList &paths, int notSent)
{
    const qsizetype room = std::max<qsizetype>(0, maxFilesAtOnce - m_pending.size());
    m_pending.append(paths.first(std::min(room, paths.size())));
    m_notOpened += notSent + int(paths.size() - std::min(room, paths.size()));
    if (!m_working)
        openNextBatch();
}

bool DesktopFiles::isOpeningInBatches() const
{
    return m_working;
}

void DesktopFiles::openNextBatch()
{
    if (m_pending.isEmpty()) {
        m_working = false;
        reportRefusals();
        emit batchesDone();
        return;
    }
    m_working = true;
    // The files are read on a worker; what they hold is applied here, a few
    // at a time, so the window keeps answering however many files came.
    const QStringList batch = m_pending.first(std::min<qsizetype>(m_pending.size(), filesPerBatch));
    m_pending.remove(0, batch.size());
    QtConcurrent::run([batch] {
        QList<FileToOpen> read;
        qint64 bytes = 0;
        for (const QString &path : batch) {
            // A batch holds at most a few large files in memory; the rest
            // of it is read on its turn.
            if (bytes > maxBatchBytes) {
                read.append({path, std::nullopt, QString()});
                continue;
            }
            read.append(readFile(path));
            bytes += read.last().bytes ? read.last().bytes->size() : 0;
        }
        return read;
    }).then(this, [this](const QList<FileToOpen> &read) {
        QStringList unread;
        for (const FileToOpen &file : read) {
            if (file.bytes || !file.refusal.isEmpty())
                openOne(file, StyleUse::offerAsPreset);
            else
                unread << file.path;
        }
        m_pending = unread + m_pending;
        openNextBatch();
    });
}

void DesktopFiles::reportRefusals()
{
    const QList<Refusal> refusals = std::exchange(m_refusals, {});
    const int notOpened = std::exchange(m_notOpened, 0);
    if (refusals.isEmpty() && notOpened == 0)
        return;
    if (refusals.size() == 1 && notOpened == 0)
        return m_presentAlert(tr("“%1” could not be opened: %2").arg(refusals[0].name, refusals[0].why));
    // One alert for them all, however many there are.
    QStringList lines;
    if (refusals.size() == 1)
        lines << tr("One file could not be opened:");
    else if (refusals.size() > 1)
        lines << tr("%1 files could not be opened:").arg(refusals.size());
    // The files never read come before the long list, where a short alert
    // still shows them.
    if (notOpened == 1)
        lines << tr("One more file was not opened: at most %1 files are opened at once.").arg(maxFilesAtOnce);
    else if (notOpened > 1)
        lines << tr("%1 more files were not opened: at most %2 files are opened at once.").arg(notOpened).arg(maxFilesAtOnce);
    for (const Refusal &refusal : refusals)
        lines << tr("“%1”: %2").arg(refusal.name, refusal.why);
    m_presentAlert(lines.join(u'\n'));
}

bool DesktopFiles::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::DragEnter) {
        auto *enter = static_cast<QDragEnterEvent *>(event);
        if (!localFiles(enter->mimeData()).isEmpty()) {
            enter->acceptProposedAction();
            return true;
        }
    } else if (watched == m_window && event->type() == QEvent::Drop) {
        auto *dropEvent = static_cast<QDropEvent *>(event);
        const QStringList paths = localFiles(dropEvent->mimeData());
        if (!paths.isEmpty()) {
            dropEvent->acceptProposedAction();
            drop(paths);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

DesktopFiles::FileToOpen DesktopFiles::readFile(const QString &path)
{
    FileToOpen file{path, std::nullopt, {}};
    const QFileInfo info(path);
    // Only regular files, and none so large that reading it would hurt:
    // a named pipe or a device would otherwise hang or flood the window.
    // Anything but a code or a style can only become the logo, which is held
    // to the logo's own size limit, so that the record keeping it can always
    // be read back.
    const QString extension = info.suffix().toLower();
    const bool isRecord = extension == codeExtension || extension == styleExtension;
    const qint64 maxBytes = isRecord ? maxFileBytes : maxLogoFileBytes;
    if (!info.exists())
        file.refusal = tr("the file does not exist.");
    else if (!info.isFile())
        file.refusal = tr("it is not a regular file.");
    else if (info.size() > maxBytes)
        file.refusal = isRecord ? tr("it is larger than %1 MiB.").arg(maxFileBytes / (1024 * 1024))
                                : tr("the image is larger than 20 MB, the most a logo may have.");
    else if (!(file.bytes = readRecordFile(path, nullptr, maxBytes)))
        file.refusal = tr("it cannot be read.");
    return file;
}

void DesktopFiles::openOne(const FileToOpen &file, StyleUse styleUse)
{
    const QFileInfo info(file.path);
    const auto refuse = [&](const QString &why) { m_refusals.append({info.fileName(), why}); };
    const std::optional<QByteArray> &bytes = file.bytes;
    if (!bytes)
        return refuse(file.refusal);

    const QString extension = info.suffix().toLower();
    QString why;
    if (extension == codeExtension) {
        const std::optional<SavedCode> code = decodeItem<SavedCode>(*bytes, &why);
        if (!code)
            return refuse(tr("it is not a valid Velmora code (%1).").arg(why));
        // The library's own copy wins: it may be newer than a file sent around.
        // Unsaved work in the window is asked about first, even when it is the
        // same code; Cancel keeps it.
        if (storedVersion(m_store->codes(), code->id).value_or(*code) != m_content->draft()
            && !m_content->mayLeaveDraft())
            return;
        const std::optional<SavedCode> stored = storedVersion(m_store->codes(), code->id);
        m_content->openCode(stored.value_or(*code));
        return;
    }
    if (extension == styleExtension) {
        const std::optional<SavedStyle> style = decodeItem<SavedStyle>(*bytes, &why);
        if (!style)
            return refuse(tr("it is not a valid Velmora style (%1).").arg(why));
        if (styleUse == StyleUse::applyToDraft) {
            SavedCode draft = m_content->draft();
            draft.style = style->style;
            m_content->editDraft(draft);
            return;
        }
        if (!m_styleStore)
            return refuse(tr("there are no style presets here."));
        // A style sent back and forth is not added twice: the preset it
        // copies is shown instead.
        if (const std::optional<SavedStyle> preset = presetLike(m_styleStore->styles(), *style)) {
            m_content->editor()->styleEditor()->showPreset(preset->id);
            return;
        }
        if (m_askAddStyle(style->name))
            m_styleStore->saveStyle(freePresetName(m_styleStore->styles(), style->name), style->style);
        return;
    }
    // Anything else is taken as a logo when it is an image within the
    // limits every logo is held to, judged as the file picker judges it.
    if (const std::optional<LogoRefusal> refusal = logoRefusal(*bytes)) {
        switch (refusal->reason) {
        case LogoRefusal::Reason::notAnImage:
            return refuse(tr("it is neither a Velmora code or style nor an image."));
        case LogoRefusal::Reason::tooManyPixels:
            return refuse(tr("the image is %1 pixels, more than the %2 megapixels a logo may have.")
                              .arg(pixelSizeText(refusal->size))
                              .arg(maxLogoMegapixels()));
        case LogoRefusal::Reason::tooMuchMemory:
            return refuse(tr("reading the image (a progressive JPEG of %1 pixels) would take more "
                             "than %2 MB of memory.")
                              .arg(pixelSizeText(refusal->size))
                              .arg(maxLogoDecoderBytes / (1024 * 1024)));
        case LogoRefusal::Reason::tooManyScans:
            return refuse(tr("reading the image (a progressive JPEG of %1 pixels in %2 scans) would "
                             "take too long.")
                              .arg(pixelSizeText(refusal->size), QLocale().toString(refusal->scans)));
        }
    }
    SavedCode draft = m_content->draft();
    // A first logo starts as large as the symbol's correction allows (at
    // most the usual size), as one added in the style editor does.
    if (!draft.style.hasLogo())
        if (const std::optional<QRMatrix> matrix = generateMatrix(encodedText(draft.payload), draft.style.correction))
            draft.style.logoScale = std::max(0.08, newLogoScale(draft.style, *matrix));
    draft.style.logoData = *bytes;
    m_content->editDraft(draft);
}

} // namespace velmora
