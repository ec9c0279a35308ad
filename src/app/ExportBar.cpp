/*
 * Builds the export panel: a segmented format control, size, unit and resolution pickers, a
 * two-line format description, Export, Copy and Share buttons, and a busy bar that appears after a
 * delay. User choices go through chooseFormat and chooseSize, which ignore choices that change
 * nothing, update the controls through setFormat and setExportSize, and then emit formatChosen or
 * sizeChosen. The owner calls those setters directly to sync the controls without any signal.
 * refreshSizes refills the size list for the unit, refreshFormat relabels entries and syncs
 * selections, and refreshEnabled gates the buttons on m_actionsEnabled and m_exporting. Share can
 * rebuild the share file through m_makeShareFile, then pops up a menu that opens, copies, reveals
 * or emails that file.
 */
#include "app/ExportBar.h"

#include "kit/Accessibility.h"
#include "kit/CopyConfirmation.h"
#include "kit/FittedComboBox.h"
#include "kit/PanelHeader.h"
#include "kit/SymbolIcons.h"
#include "kit/WrappingLabel.h"

#include <QBoxLayout>
#include <QMimeDatabase>
#include <QMimeData>
#include <QGuiApplication>
#include <QFile>
#include <QClipboard>
#include <QButtonGroup>
#include <QComboBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace velmora {
namespace {

constexpr int actionButtonHeight = 32; // the larger control size

QPushButton *actionButton(const QString &text, const QString &symbol, const char *name,
                          QWidget *parent)
{
    auto *button = new QPushButton(symbolIcon(symbol), text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Expanding horizontally lets the action buttons share the row width; vertically they keep a
    // fixed height.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setMinimumHeight(actionButtonHeight);
    return button;
}

} // namespace

ExportBar::ExportBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("exportBar"));
    installAccessibleControls();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new PanelHeader(tr("Export"), nullptr, this));

    auto *pickers = new QBoxLayout(QBoxLayout::LeftToRight);
    // Kept so that setStacksActions can switch this row's direction.
    m_pickers = pickers;
    pickers->setSpacing(10);
    pickers->addWidget(buildFormatPicker(), 0, Qt::AlignLeft);
    // The stretch pushes the size pickers to the far edge while the row runs left to right.
    pickers->addStretch(1);
    m_sizePicker = new FittedComboBox(this);
    m_sizePicker->setObjectName(QStringLiteral("sizePicker"));
    m_sizePicker->setAccessibleName(tr("Size"));
    // Size, unit and resolution share a row; stacked, they go one under
    // another too, so that a narrow column never cuts them off.
    auto *sizeBox = new QWidget(this);
    auto *sizeRow = new QBoxLayout(QBoxLayout::LeftToRight, sizeBox);
    m_sizeRow = sizeRow;
    sizeRow->setContentsMargins(0, 0, 0, 0);
    sizeRow->setSpacing(6);
    sizeRow->addWidget(m_sizePicker);
    m_unitPicker = new FittedComboBox(this);
    m_unitPicker->setObjectName(QStringLiteral("unitPicker"));
    m_unitPicker->setAccessibleName(tr("Unit"));
    // Pixels must stay the first entry, because refreshFormat relabels item 0 with the format's
    // unit label. The item data is the unit's int value, which the unit handler casts back.
    for (SizeUnit unit : {SizeUnit::pixels, SizeUnit::millimetres, SizeUnit::inches})
        m_unitPicker->addItem(storedValue(unit), static_cast<int>(unit));
    sizeRow->addWidget(m_unitPicker);
    m_dpiPicker = new FittedComboBox(this);
    m_dpiPicker->setObjectName(QStringLiteral("dpiPicker"));
    m_dpiPicker->setAccessibleName(tr("Resolution"));
    for (double dpi : printResolutions)
        m_dpiPicker->addItem(tr("%1 dpi").arg(dpi), dpi);
    sizeRow->addWidget(m_dpiPicker);
    pickers->addWidget(sizeBox, 0, Qt::AlignLeft);
    column->addLayout(pickers);

    m_description = new WrappingLabel(this);
    m_description->setObjectName(QStringLiteral("formatDescription"));
    m_description->setFont(captionFont(m_description->font()));
    m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Two lines are always reserved so the buttons stay put when the format changes.
    m_description->setFixedHeight(2 * QFontMetrics(m_description->font()).lineSpacing());
    useSecondaryTextColor(m_description);
    column->addWidget(m_description);

    m_actions = new QBoxLayout(QBoxLayout::LeftToRight);
    m_actions->setSpacing(8);
    m_export = actionButton(tr("Export…"), QStringLiteral("square.and.arrow.down"),
                            "exportButton", this);
    m_copy = actionButton(tr("Copy"), QStringLiteral("doc.on.doc"), "copyButton", this);
    // Told apart from the encoded text's "Copy" by what it puts on the clipboard.
    m_copy->setAccessibleName(tr("Copy Code"));
    m_share = actionButton(tr("Share"), QStringLiteral("square.and.arrow.up"), "shareButton", this);
    m_actions->addWidget(m_export);
    m_actions->addWidget(m_copy);
    m_actions->addWidget(m_share);
    column->addLayout(m_actions);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("exportProgress"));
    m_progress->setAccessibleName(tr("Export progress"));
    m_progress->setRange(0, 0); // busy: the renderer reports no fraction
    m_progress->setFormat(tr("Exporting…"));
    m_progress->setVisible(false);
    column->addWidget(m_progress);
    m_progressDelay = new QTimer(this);
    m_progressDelay->setObjectName(QStringLiteral("exportProgressDelay"));
    m_progressDelay->setSingleShot(true);
    // With a 500 ms delay, exports that finish sooner never flash the bar. The timeout shows the
    // bar only if an export is still running.
    m_progressDelay->setInterval(500);
    connect(m_progressDelay, &QTimer::timeout, this, [this] { m_progress->setVisible(m_exporting); });

    m_copied = new CopyConfirmation(QStringLiteral("copyResetTimer"), this);
    connect(m_copied, &CopyConfirmation::showingChanged, this, &ExportBar::setJustCopied);

    // activated is emitted only for a user's choice, not for setCurrentIndex, so the syncing done
    // by the refresh methods never loops back into chooseSize.
    connect(m_sizePicker, &QComboBox::activated, this, [this](int index) {
        ExportSize size = exportSize();
        // Only the value changes; the unit and resolution stay as they are.
        size.value = m_sizePicker->itemData(index).toDouble();
        chooseSize(size);
    });
    connect(m_unitPicker, &QComboBox::activated, this, [this](int index) {
        const auto unit = static_cast<SizeUnit>(m_unitPicker->itemData(index).toInt());
        // Picking the current unit again is ignored, so the chosen value is not reset.
        if (unit == m_unit)
            return;
        switch (unit) {
        // A new unit starts from a default of 1024 px, 30 mm or 1.5 in; the printed units keep the
        // last resolution used.
        case SizeUnit::pixels: chooseSize(ExportSize{1024, unit, 0}); break;
        case SizeUnit::millimetres: chooseSize(ExportSize{30, unit, m_dotsPerInch}); break;
        case SizeUnit::inches: chooseSize(ExportSize{1.5, unit, m_dotsPerInch}); break;
        }
    });
    connect(m_dpiPicker, &QComboBox::activated, this, [this](int index) {
        ExportSize size = exportSize();
        // Only the resolution changes; the value and unit stay as they are.
        size.dotsPerInch = m_dpiPicker->itemData(index).toDouble();
        chooseSize(size);
    });
    connect(m_export, &QPushButton::clicked, this, &ExportBar::exportRequested);
    connect(m_copy, &QPushButton::clicked, this, &ExportBar::copyClicked);
    connect(m_share, &QPushButton::clicked, this, &ExportBar::shareClicked);

    // Share stays hidden until setShareFile gives a path.
    m_share->setVisible(false);
    // The size list must be filled before refreshFormat relabels and selects its entries.
    refreshSizes();
    refreshFormat();
    refreshEnabled();
}

QWidget *ExportBar::buildFormatPicker()
{
    // A segmented control: adjacent checkable buttons, exactly one checked.
    auto *picker = new QWidget(this);
    picker->setObjectName(QStringLiteral("formatPicker"));
    picker->setAccessibleName(tr("Format"));
    setAccessibleRole(picker, QAccessible::Grouping);
    auto *row = new QHBoxLayout(picker);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Each segment's id is its format's int value, which idClicked maps back. Programmatic
    // setChecked calls do not emit idClicked.
    m_formats = new QButtonGroup(picker);
    m_formats->setExclusive(true);
    for (ExportFormat format : allExportFormats) {
        auto *segment = new QToolButton(picker);
        segment->setObjectName(QStringLiteral("format.") + storedValue(format));
        segment->setText(title(format));
        segment->setCheckable(true);
        markAsRadioChoice(segment);
        segment->setToolButtonStyle(Qt::ToolButtonTextOnly);
        segment->setMinimumWidth(48);
        m_formats->addButton(segment, static_cast<int>(format));
        row->addWidget(segment);
    }
    connect(m_formats, &QButtonGroup::idClicked, this,
            [this](int id) { chooseFormat(static_cast<ExportFormat>(id)); });
    return picker;
}

void ExportBar::setActionsEnabled(bool enabled)
{
    m_actionsEnabled = enabled;
    refreshEnabled();
}

void ExportBar::setShareFile(const std::optional<QString> &path)
{
    m_shareFile = path;
    // The Share button is visible only while there is a path to share.
    m_share->setVisible(m_shareFile.has_value());
}

void ExportBar::setFormat(ExportFormat format)
{
    // Unlike chooseFormat, this emits nothing, so the owner can use it to sync the control.
    m_format = format;
    refreshFormat();
}

void ExportBar::chooseFormat(ExportFormat format)
{
    if (format == m_format)
        return;
    setFormat(format);
    emit formatChosen(format);
}

ExportSize ExportBar::exportSize() const
{
    // Pixels report 0 dpi while m_dotsPerInch is kept. For example, after 300 dpi in mm, switching
    // to px gives {1024, px, 0}, and switching back to mm gives {30, mm, 300}.
    return ExportSize{m_value, m_unit, m_unit == SizeUnit::pixels ? 0 : m_dotsPerInch};
}

void ExportBar::setExportSize(const ExportSize &size)
{
    const bool unitChanged = size.unit != m_unit;
    m_unit = size.unit;
    m_value = size.value;
    // Only a printed size with a positive resolution replaces the remembered one; pixels or 0 dpi
    // leave it as it was.
    if (size.isPrinted() && size.dotsPerInch > 0)
        m_dotsPerInch = size.dotsPerInch;
    // The size list is refilled only when the unit changes; otherwise the existing entry is just
    // selected.
    if (unitChanged)
        refreshSizes();
    // A value missing from the list makes findData return -1, which leaves no entry selected.
    m_sizePicker->setCurrentIndex(m_sizePicker->findData(m_value));
    // This runs last because the pixel labels and the resolution picker's visibility depend on the
    // unit just set.
    refreshFormat();
}

void ExportBar::chooseSize(const ExportSize &size)
{
    // Compares against the normalised exportSize, so a request with no real change emits nothing.
    if (size == exportSize())
        return;
    setExportSize(size);
    emit sizeChosen(size);
}

void ExportBar::setStacksActions(bool stacks)
{
    m_stacksActions = stacks;
    // Stacking turns every row into a column, so a narrow panel cannot cut off any control.
    m_actions->setDirection(stacks ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // The format and size pickers go one under the other as well.
    m_pickers->setDirection(stacks ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_sizeRow->setDirection(stacks ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // Until the layouts run, the widgets report their old sizes to the
    // layouts they sit in; the new ones count at once.
    m_sizeRow->parentWidget()->updateGeometry();
    layout()->invalidate();
    updateGeometry();
}

void ExportBar::setCopiedDuration(std::chrono::milliseconds duration)
{
    m_copied->setDuration(duration);
}

void ExportBar::refreshFormat()
{
    // The segment is looked up by the format's id; a format without a button leaves the segments
    // as they were.
    if (QAbstractButton *segment = m_formats->button(static_cast<int>(m_format)))
        segment->setChecked(true);
    // Relabel in place: the chosen entry, and so the size, stays as it is.
    if (m_unit == SizeUnit::pixels)
        for (int i = 0; i < m_sizePicker->count(); ++i)
            m_sizePicker->setItemText(i, sizeLabel(m_format, m_sizePicker->itemData(i).toDouble()));
    // Item 0 is pixels, following the order in which the constructor added the units.
    m_unitPicker->setItemText(0, unitLabel(m_format));
    m_unitPicker->setCurrentIndex(m_unitPicker->findData(static_cast<int>(m_unit)));
    // Only a bitmap has a resolution; a vector page is the printed size itself.
    m_dpiPicker->setVisible(m_format == ExportFormat::png && m_unit != SizeUnit::pixels);
    m_dpiPicker->setCurrentIndex(m_dpiPicker->findData(m_dotsPerInch));
    m_description->setText(description(m_format));
}

void ExportBar::refreshSizes()
{
    m_sizePicker->clear();
    // Labels each printed size as "value unit"; for example, 30 with "mm" gives "30 mm".
    const auto add = [this](const auto &sizes, const QString &unit) {
        for (double size : sizes)
            m_sizePicker->addItem(QStringLiteral("%1 %2").arg(size).arg(unit), size);
    };
    switch (m_unit) {
    case SizeUnit::pixels:
        // Pixel entries are labelled through sizeLabel with the current format, which
        // refreshFormat repeats whenever the format changes.
        for (double size : exportSizes)
            m_sizePicker->addItem(sizeLabel(m_format, size), size);
        break;
    case SizeUnit::millimetres: add(printedMillimetreSizes, tr("mm")); break;
    case SizeUnit::inches: add(printedInchSizes, tr("in")); break;
    }
    // clear() dropped the selection, so the current value is selected again in the new list.
    m_sizePicker->setCurrentIndex(m_sizePicker->findData(m_value));
}

void ExportBar::refreshEnabled()
{
    // Export is disabled while an export runs, so a second one cannot start; Copy and Share stay
    // available.
    m_export->setEnabled(m_actionsEnabled && !m_exporting);
    m_copy->setEnabled(m_actionsEnabled);
    m_share->setEnabled(m_actionsEnabled);
}

void ExportBar::setExporting(bool exporting)
{
    m_exporting = exporting;
    refreshEnabled();
    if (!exporting) {
        m_progressDelay->stop();
        m_progress->setVisible(false);
    } else if (m_progressDelay->interval() > 0) {
        m_progressDelay->start();
    } else {
        m_progress->setVisible(true);
    }
}

void ExportBar::setProgressDelay(std::chrono::milliseconds delay)
{
    m_progressDelay->setInterval(delay);
}

void ExportBar::copyClicked()
{
    // While actions are off, there is neither a copy request nor a confirmation.
    if (!m_actionsEnabled)
        return;
    emit copyRequested();
    m_copied->confirm();
}

bool ExportBar::justCopied() const
{
    return m_copied->isShowing();
}

void ExportBar::setJustCopied(bool copied)
{
    m_copy->setText(copied ? tr("Copied") : tr("Copy"));
    m_copy->setAccessibleDescription(copied ? tr("Copied") : QString());
    // The icon turns into a checkmark for as long as "Copied" shows.
    m_copy->setIcon(
        symbolIcon(copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc")));
}

QMenu *ExportBar::createShareMenu()
{
    // Without a share file there is no menu, and shareClicked then shows nothing.
    if (!m_shareFile)
        return nullptr;
    // Absolute, so the path can never be read as an option by the tools below.
    const QString file = QFileInfo(*m_shareFile).absoluteFilePath();
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("shareMenu"));
    // Each action captures the path by value, so it uses the file the menu was built for.
    connect(menu->addAction(tr("Open")), &QAction::triggered, this, [this, file] {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
            emit shareProblem(tr("Couldn't open “%1”: no application on this system opens it.")
                                  .arg(QFileInfo(file).fileName()));
    });
    connect(menu->addAction(tr("Copy File")), &QAction::triggered, this, [file] {
        // As file managers and chat apps take a copied file: its location, and
        // the file itself for those that paste contents.
        auto *data = new QMimeData;
        const QUrl url = QUrl::fromLocalFile(file);
        data->setUrls({url});
        // This format is the action word "copy", a newline, then the encoded file URL.
        data->setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + url.toEncoded());
        QFile contents(file);
        // The contents are added only when the file can be opened, and they are read whole into
        // memory; otherwise only the location is offered.
        if (contents.open(QIODevice::ReadOnly))
            data->setData(QMimeDatabase().mimeTypeForFile(file).name(), contents.readAll());
        // The clipboard takes ownership of the mime data.
        QGuiApplication::clipboard()->setMimeData(data);
    });
    connect(menu->addAction(tr("Show in Files")), &QAction::triggered, this,
            [this, file] { showInFiles(file); });
    // Email is offered only when xdg-email is found on the search path.
    const QString mailer = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (!mailer.isEmpty()) {
        // Using the menu as the context ties this connection to the menu's lifetime.
        connect(menu->addAction(tr("Email…")), &QAction::triggered, menu, [mailer, file] {
            // The file is passed as its own argument to a detached process, and the result is not
            // awaited.
            QProcess::startDetached(mailer, {QStringLiteral("--attach"), file});
        });
    }
    return menu;
}

void ExportBar::showInFiles(const QString &file)
{
    const QString folder = QFileInfo(file).absolutePath();
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus, the folder is opened directly.
    if (!bus.isConnected()) {
        openFolder(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of item URIs and a startup id, which is left empty here.
    call << QStringList{QUrl::fromLocalFile(file).toString()} << QString();
    // Asynchronous: a file manager that is started for the call may take a while.
    auto *reply = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(reply, &QDBusPendingCallWatcher::finished, this,
            [this, folder](QDBusPendingCallWatcher *finished) {
                // The watcher frees itself once its reply has arrived.
                finished->deleteLater();
                // If no file manager answers the call, the folder is opened instead.
                if (finished->isError())
                    openFolder(folder);
            });
}

void ExportBar::openFolder(const QString &folder)
{
    // If no application opens the folder, a shareProblem names it.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        emit shareProblem(tr("Couldn't show “%1”: no application on this system opens folders.")
                              .arg(QFileInfo(folder).fileName()));
}

void ExportBar::shareClicked()
{
    // When a maker is set, the share file is rebuilt before every menu. On failure, the message
    // names the previous file and no menu appears.
    if (m_shareFile && m_makeShareFile) {
        const std::optional<QString> made = m_makeShareFile();
        if (!made) {
            emit shareProblem(
                tr("Couldn't make “%1” to share.").arg(QFileInfo(*m_shareFile).fileName()));
            return;
        }
        // The new path replaces the old one, so the menu built next shares the fresh file.
        m_shareFile = made;
    }
    QMenu *menu = createShareMenu();
    if (!menu)
        return;
    // Each click builds a new menu, which is deleted when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu opens at the button's bottom-left corner, mapped to screen coordinates.
    menu->popup(m_share->mapToGlobal(QPoint(0, m_share->height())));
}

} // namespace velmora
