#pragma once

// The line under the preview that says whether the code scans, in plain
// words: "Scans well", or "May not scan: contrast too low — darken the ink".
// What each reader did is in its tooltip. The check runs on a worker thread
// once typing or styling pauses, so it never delays the preview; from the
// moment the code changes until its own check is done the line says
// "Checking…", never the verdict of the code before. Screen readers hear the
// verdict: it is the line's accessible name (the reader details its
// description), announced when it changes.

#include "render/QRStyle.h"
#include "scan/ScanCheck.h"

#include <QString>
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>

class QLabel;
class QTimer;

namespace velmora {

class ScanStatusLine : public QWidget {
    Q_OBJECT
public:
    explicit ScanStatusLine(QWidget *parent = nullptr);
    ~ScanStatusLine() override;

    /// What to check: the encoded text, the style it is drawn in and the side
    /// in pixels of the export. Empty text clears the line. An input equal to
    /// the current one changes nothing; any other shows "Checking…" and
    /// restarts the pause.
    void setCode(const QString &text, const QRStyle &style, int exportPixels);

    /// For tests: how long input must stay unchanged before a check starts
    /// (default 400 ms).
    void setPause(int milliseconds);

    /// The sentence shown: the verdict, "Checking…", or empty without a code.
    QString text() const;
    /// One line per reader, as the tooltip shows them; empty without a result.
    QString details() const { return m_details; }
    /// "checkmark" when every reader reads the code, "exclamationmark.triangle"
    /// when one does not; empty while there is no result.
    QString symbolName() const { return m_symbolName; }
    /// The result shown; absent while checking and without a code.
    const std::optional<ScanCheckResult> &result() const { return m_result; }
    /// True from a change of code until its check has finished.
    bool isChecking() const { return m_checking; }
    /// For tests: checks started on the worker so far (cancelled ones included).
    int checksStarted() const { return m_started; }

signals:
    /// A check finished for the current input and its result is shown.
    void resultChanged();

private:
    struct Input {
        QString text;
        QRStyle style;
        int exportPixels = 0;
        bool operator==(const Input &) const = default;
    };
    struct Outcome {
        std::optional<ScanCheckResult> result;
        QString verdict;
    };

    void startCheck();
    void showChecking();
    void showOutcome(const Outcome &outcome);
    void showText(const QString &text, const QString &details, const QString &symbolName);

    Input m_input;
    std::optional<ScanCheckResult> m_result;
    QString m_symbolName;
    QString m_details;
    bool m_checking = false;
    QTimer *m_pause = nullptr;
    std::shared_ptr<std::atomic<bool>> m_cancel; // of the check running, if any
    quint64 m_generation = 0;
    int m_started = 0;
    QLabel *m_icon = nullptr;
    QLabel *m_label = nullptr;
};

} // namespace velmora
