/*
 * Shows whether scanners would read the current code: each new text, style or export size is
 * checked after a short pause on a worker thread, and the verdict appears here with one detail
 * line per reader in the tooltip and accessible description. setCode debounces through a
 * single-shot timer, startCheck runs generateMatrix, scanCheck and scanVerdict off the UI thread,
 * and a continuation on this object's thread shows the outcome. A generation counter and a shared
 * cancel flag tie each run to the input it was started for: a newer setCode bumps the counter and
 * raises the old flag, so a stale result is dropped and a running check can stop early. An empty
 * text or an export size below one hides the line.
 */
#include "widgets/ScanStatusLine.h"

#include "kit/SymbolIcons.h"
#include "kit/WrappingLabel.h"
#include "symbol/MatrixGenerator.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace velmora {

namespace {

// Wait after the last setCode before a check starts; setPause replaces it.
constexpr int defaultPauseMs = 400;
constexpr int iconSide = 16;

// The line is a status bar to assistive technology: its name is the verdict,
// its description the readers' details, and it takes no focus.
QAccessibleInterface *statusLineAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("velmora::ScanStatusLine") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::StatusBar);
    return nullptr;
}

} // namespace

ScanStatusLine::ScanStatusLine(QWidget *parent)
    : QWidget(parent)
{
    // A function-local static is initialised once per process, so the factory is installed only
    // once however many lines are created.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(statusLineAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    setObjectName(QStringLiteral("scanStatus"));
    setFocusPolicy(Qt::NoFocus);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(iconSide, iconSide);
    m_label = new WrappingLabel(this);
    m_label->setObjectName(QStringLiteral("scanStatus.text"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_icon, 0, Qt::AlignTop);
    layout->addWidget(m_label, 1);

    // Each setCode restarts this timer, so a burst of keystrokes leads to one check, run a pause
    // after the last keystroke.
    m_pause = new QTimer(this);
    m_pause->setSingleShot(true);
    m_pause->setInterval(defaultPauseMs);
    connect(m_pause, &QTimer::timeout, this, &ScanStatusLine::startCheck);
    // Starts hidden: an empty outcome gives empty text, and showText hides the widget when its
    // text is empty.
    showOutcome({});
}

ScanStatusLine::~ScanStatusLine()
{
    // Lets a check still running on the worker see the flag and stop early.
    if (m_cancel)
        m_cancel->store(true);
}

void ScanStatusLine::setPause(int milliseconds)
{
    // Negative values become 0; a zero interval still fires from the event loop, not inside
    // setCode.
    m_pause->setInterval(std::max(0, milliseconds));
}

void ScanStatusLine::setCode(const QString &text, const QRStyle &style, int exportPixels)
{
    const Input input{text, style, exportPixels};
    // The same text, style and size keep the running check or the shown result and do not restart
    // the pause.
    if (input == m_input)
        return;
    m_input = input;
    // Whatever runs now answers an older question.
    if (m_cancel)
        m_cancel->store(true);
    // Only this object's share of the flag goes; the worker keeps its own copy and can still read
    // it.
    m_cancel.reset();
    // A continuation from an earlier generation compares unequal to this value and is discarded.
    ++m_generation;
    // Nothing to check: the pending pause is stopped so startCheck does not run, and the line is
    // hidden.
    if (text.isEmpty() || exportPixels < 1) {
        m_pause->stop();
        showOutcome({});
        return;
    }
    showChecking();
    m_pause->start();
}

void ScanStatusLine::startCheck()
{
    // Shared because the worker lambda holds it too; being atomic lets the UI thread raise it
    // while the worker reads it.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_cancel = cancel;
    const quint64 generation = m_generation;
    const Input input = m_input;
    // Counts the checks that actually started, one per elapsed pause.
    ++m_started;
    // The whole check off the UI thread: the matrix from the text, the
    // rendering at the export size, the readings, the verdict's words.
    QtConcurrent::run([input, cancel] {
        Outcome outcome;
        // Raised before the work began: an empty outcome, which the continuation drops because
        // every raise in this code comes with a new generation or with destruction.
        if (cancel->load())
            return outcome;
        // Text the generator cannot encode yields no matrix; the empty outcome then hides the
        // line.
        const std::optional<QRMatrix> matrix = generateMatrix(input.text, input.style.correction);
        if (!matrix)
            return outcome;
        // The flag is passed down so scanCheck can see a cancel between its own steps.
        outcome.result = scanCheck(*matrix, input.style, input.text.toUtf8(), input.exportPixels, cancel.get());
        if (outcome.result)
            outcome.verdict = scanVerdict(*outcome.result, *matrix, input.style);
        return outcome;
    }).then(this, [this, generation](const Outcome &outcome) {
        // Compared on the UI thread, the only place m_generation changes, so no lock is needed.
        if (generation != m_generation)
            return; // a newer edit arrived meanwhile
        // This run is finished; a later setCode then has no flag to raise.
        m_cancel.reset();
        showOutcome(outcome);
        emit resultChanged();
    });
}

void ScanStatusLine::showChecking()
{
    m_result.reset();
    m_checking = true;
    // Non-empty text keeps the line visible during the pause and the check, and the cleared result
    // marks nothing as known yet.
    showText(tr("Checking…"), QString(), QString());
}

void ScanStatusLine::showOutcome(const Outcome &outcome)
{
    m_result = outcome.result;
    m_checking = false;
    if (!outcome.result) {
        showText(QString(), QString(), QString());
        return;
    }
    QStringList lines;
    for (const ReaderScan &scan : outcome.result->readers)
        lines << readerLine(scan, *outcome.result);
    // A checkmark when every reader read the code, a warning triangle otherwise.
    showText(outcome.verdict, lines.join(u'\n'),
             outcome.result->allRead() ? QStringLiteral("checkmark") : QStringLiteral("exclamationmark.triangle"));
}

void ScanStatusLine::showText(const QString &text, const QString &details, const QString &symbolName)
{
    m_symbolName = symbolName;
    m_details = details;
    m_label->setText(text);
    if (symbolName.isEmpty())
        m_icon->clear();
    else
        m_icon->setPixmap(symbolIcon(symbolName).pixmap(iconSide, iconSide));
    setToolTip(details);
    m_label->setToolTip(details);
    // Setting them sends NameChanged and DescriptionChanged to assistive
    // technology, which announces the new verdict.
    setAccessibleDescription(details);
    setAccessibleName(text);
    // An empty verdict hides the whole line, icon included.
    setVisible(!text.isEmpty());
}

QString ScanStatusLine::text() const
{
    return m_label->text();
}

} // namespace velmora
