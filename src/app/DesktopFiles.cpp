#include "app/DesktopFiles.h"

#include "app/ContentView.h"
#include "app/DraftState.h"
#include "library/CodeStore.h"
#include "library/ItemFiles.h"
#include "library/SavedStyle.h"
#include "library/StyleStore.h"
#include "content/PayloadEncoding.h"
#include "render/StyleChecks.h"
#include "symbol/MatrixGenerator.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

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
        auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Velmora"), message,
                                    QMessageBox::Ok, m_window);
        box->setObjectName(QStringLiteral("fileAlert"));
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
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
    for (const QString &path : paths)
        openOne(path, StyleUse::offerAsPreset);
}

void DesktopFiles::drop(const QStringList &paths)
{
    for (const QString &path : paths)
        openOne(path, StyleUse::applyToDraft);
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

void DesktopFiles::openOne(const QString &path, StyleUse styleUse)
{
    const QFileInfo info(path);
    const auto refuse = [&](const QString &why) {
        m_presentAlert(tr("“%1” could not be opened: %2").arg(info.fileName(), why));
    };
    // Only regular files, and none so large that reading it would hurt:
    // a named pipe or a device would otherwise hang or flood the window.
    if (!info.exists())
        return refuse(tr("the file does not exist."));
    if (!info.isFile())
        return refuse(tr("it is not a regular file."));
    if (info.size() > maxFileBytes)
        return refuse(tr("it is larger than %1 MiB.").arg(maxFileBytes / (1024 * 1024)));
    const std::optional<QByteArray> bytes = readRecordFile(path, nullptr, maxFileBytes);
    if (!bytes)
        return refuse(tr("it cannot be read."));

    const QString extension = info.suffix().toLower();
    QString why;
    if (extension == codeExtension) {
        const std::optional<SavedCode> code = decodeItem<SavedCode>(*bytes, &why);
        if (!code)
            return refuse(tr("it is not a valid Velmora code (%1).").arg(why));
        // The library's own copy wins: it may be newer than a file sent around.
        // Unsaved work in the window is asked about first; Cancel keeps it.
        if (code->id != m_content->draft().id && !m_content->mayLeaveDraft())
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
            m_content->openCode(draft);
            return;
        }
        if (!m_styleStore)
            return refuse(tr("there are no style presets here."));
        if (m_askAddStyle(style->name))
            m_styleStore->saveStyle(freePresetName(m_styleStore->styles(), style->name), style->style);
        return;
    }
    // Anything else is taken as a logo when it is an image.
    if (QImage::fromData(*bytes).isNull())
        return refuse(tr("it is neither a Velmora code or style nor an image."));
    SavedCode draft = m_content->draft();
    // A first logo starts as large as the symbol's correction allows (at
    // most the usual size), as one added in the style editor does.
    if (!draft.style.hasLogo())
        if (const std::optional<QRMatrix> matrix = generateMatrix(encodedText(draft.payload), draft.style.correction))
            draft.style.logoScale = std::max(0.08, newLogoScale(draft.style, *matrix));
    draft.style.logoData = *bytes;
    m_content->openCode(draft);
}

} // namespace velmora
