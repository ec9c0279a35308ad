/*
 * Runs the scan check once input stops changing and shows its outcome in an icon and a wrapping
 * label. setCode records the input and restarts a single-shot timer. The timer's timeout starts
 * the check on a thread-pool thread, and the continuation, run back on this widget's thread, shows
 * the result only if no newer setCode has happened since. Each check gets its own cancel flag,
 * which is set when the input changes or the widget is destroyed, and which the worker reads
 * between steps.
 */
#include "render/ScanStatusLine.h"

#include "kit/SymbolIcons.h"
#include "symbol/MatrixGenerator.h"
#include "kit/WrappingLabel.h"

#include <QFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace velmora {

namespace {

constexpr int defaultPauseMs = 400;
constexpr int iconSide = 16;

// The whole check off the UI thread: the matrix from the text, the rendering
// at the export size, the readings.
std::optional<ScanCheckResult> checkOnWorker(const QString &text, const QRStyle &style, int pixels,
                                             const std::shared_ptr<std::atomic<bool>> &cancel)
{
    // The flag is checked once before the matrix is generated; after that, scanCheck checks it
    // between readings.
    if (cancel->load())
        return std::nullopt;
    const std::optional<QRMatrix> matrix = generateMatrix(text, style.correction);
    if (!matrix)
        return std::nullopt;
    // A reader counts as reading only when it returns exactly the text's UTF-8 bytes.
    return scanCheck(*matrix, style, text.toUtf8(), pixels, cancel.get());
}

} // namespace

ScanStatusLine::ScanStatusLine(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("scanStatus"));
    setAccessibleName(tr("Scan check"));
    m_icon = new QLabel(this);
    m_icon->setFixedSize(iconSide, iconSide);
    m_label = new WrappingLabel(this);
    m_label->setAccessibleName(tr("Scan check result"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // The icon is aligned to the top so it stays beside the first line when the label wraps.
    layout->addWidget(m_icon, 0, Qt::AlignTop);
    layout->addWidget(m_label, 1);

    m_pause = new QTimer(this);
    m_pause->setSingleShot(true);
    m_pause->setInterval(defaultPauseMs);
    connect(m_pause, &QTimer::timeout, this, &ScanStatusLine::startCheck);
    // The line starts hidden and stays so until a first result arrives.
    showResult(std::nullopt);
}

ScanStatusLine::~ScanStatusLine()
{
    if (m_cancel)
        m_cancel->store(true);
}

void ScanStatusLine::setPause(int milliseconds)
{
    // A negative pause is treated as 0.
    m_pause->setInterval(std::max(0, milliseconds));
}

void ScanStatusLine::setCode(const QString &text, const QRStyle &style, int exportPixels)
{
    const Input input{text, style, exportPixels};
    if (input == m_input)
        return;
    m_input = input;
    // Whatever runs now answers an older question.
    if (m_cancel)
        m_cancel->store(true);
    // The worker holds its own copy of the flag, so dropping this one leaves it readable; the next
    // check gets a fresh flag.
    m_cancel.reset();
    // The generation lets a result that arrives later be told apart from the current input's
    // result.
    ++m_generation;
    if (text.isEmpty() || exportPixels < 1) {
        m_pause->stop();
        showResult(std::nullopt);
        return;
    }
    m_pause->start();
}

void ScanStatusLine::startCheck()
{
    // The copies captured here are what the worker sees, so later changes to m_input cannot reach
    // it.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_cancel = cancel;
    const quint64 generation = m_generation;
    const Input input = m_input;
    ++m_started;
    QtConcurrent::run([input, cancel] {
        return checkOnWorker(input.text, input.style, input.exportPixels, cancel);
    }).then(this, [this, generation](const std::optional<ScanCheckResult> &result) {
        if (generation != m_generation)
            return; // a newer edit arrived meanwhile
        // The generation matches, so m_cancel is still this check's flag, and that check is over.
        m_cancel.reset();
        showResult(result);
        emit resultChanged();
    });
}

void ScanStatusLine::showResult(const std::optional<ScanCheckResult> &result)
{
    m_result = result;
    if (!result) {
        m_symbolName.clear();
        m_label->clear();
        m_icon->clear();
        setVisible(false);
        return;
    }
    const int total = int(result->readers.size());
    // A failed check reads, for example, "Scans in 1 of 2 readers: ZBar: does not read far away
    // (195 px)", with each failing reader's line joined by "; ".
    QString sentence = tr("Scans in %1 of %2 readers").arg(result->readersPassing()).arg(total);
    if (result->allRead()) {
        m_symbolName = QStringLiteral("checkmark");
    } else {
        m_symbolName = QStringLiteral("exclamationmark.triangle");
        QStringList failures;
        for (const ReaderScan &scan : result->readers)
            if (!scan.reads())
                failures << readerLine(scan, *result);
        sentence += QStringLiteral(": ") + failures.join(QStringLiteral("; "));
    }
    m_label->setText(sentence);
    m_icon->setPixmap(symbolIcon(m_symbolName).pixmap(iconSide, iconSide));
    setVisible(true);
}

QString ScanStatusLine::text() const
{
    return m_label->text();
}

} // namespace velmora
