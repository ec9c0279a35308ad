#pragma once

// The line under the preview that says whether the code scans: "Scans in 2
// of 2 readers", or which reader failed and at which size. The check runs on
// a worker thread once typing or styling pauses, so it never delays the
// preview; an edit that arrives meanwhile cancels it and starts over.

#include "render/QRStyle.h"
#include "render/ScanCheck.h"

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
    /// the current one changes nothing; any other restarts the pause.
    void setCode(const QString &text, const QRStyle &style, int exportPixels);

    /// For tests: how long input must stay unchanged before a check starts
    /// (default 400 ms).
    void setPause(int milliseconds);

    /// The sentence shown; empty while there is no result to show.
    QString text() const;
    /// "checkmark" when every reader reads the code, "exclamationmark.triangle"
    /// when one does not; empty while there is no result.
    QString symbolName() const { return m_symbolName; }
    /// The result shown; absent before the first result and without a code.
    const std::optional<ScanCheckResult> &result() const { return m_result; }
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

    void startCheck();
    void showResult(const std::optional<ScanCheckResult> &result);

    Input m_input;
    std::optional<ScanCheckResult> m_result;
    QString m_symbolName;
    QTimer *m_pause = nullptr;
    std::shared_ptr<std::atomic<bool>> m_cancel; // of the check running, if any
    quint64 m_generation = 0;
    int m_started = 0;
    QLabel *m_icon = nullptr;
    QLabel *m_label = nullptr;
};

} // namespace velmora
