#pragma once

// Files that reach the window from outside: given on the command line, handed
// over by a second start, or dropped on the window. A saved code opens as the
// draft (the library's copy when the library holds its id, else as a new
// unsaved code), a saved style is offered as a preset or, when dropped,
// applied to the draft, and an image becomes the draft's logo. A file that
// cannot be read or is not a valid record gets one clear message and changes
// nothing.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace velmora {

class CodeStore;
class ContentView;
class StyleStore;

class DesktopFiles : public QObject {
    Q_OBJECT
public:
    /// Asks whether to add a preset named `name`; the default asks in a
    /// message box over the window and returns the answer.
    using AddStyleQuestion = std::function<bool(const QString &name)>;
    /// Shows a message; the default opens a message box over the window.
    using AlertPresenter = std::function<void(const QString &message)>;

    /// The most bytes a file handed to the window may have; more is refused
    /// before it is read.
    static constexpr qint64 maxFileBytes = 32 * 1024 * 1024;

    /// Everything given must outlive this; `styleStore` may be null (style
    /// files are then only applied, never added). Drops on `window` are
    /// accepted from now on.
    DesktopFiles(ContentView *content, CodeStore *store, StyleStore *styleStore, QWidget *window,
                 QObject *parent = nullptr);

    void setAddStyleQuestion(AddStyleQuestion question);
    void setAlertPresenter(AlertPresenter presenter);

    /// The most files one open, drop or run of batches takes; the rest are
    /// named as not opened. Opening a code replaces the draft, so more than
    /// this is never what a user means, and each file costs a read.
    static constexpr int maxFilesAtOnce = 1000;

    /// Opens files given on the command line or by another start: codes open,
    /// styles are offered as presets, images become the logo. Every file that
    /// cannot be used is named in one alert.
    void open(const QStringList &paths);
    /// Opens files dropped on the window: like open, but a style is applied
    /// to the draft.
    void drop(const QStringList &paths);
    /// Like open, for files from the command line and other starts, which may
    /// be many: they are read on a worker thread a batch at a time and
    /// applied between batches, so the window keeps answering. Files handed
    /// over meanwhile join the same run, and its end names every file that
    /// could not be used, and the `notSent` ones another start could not
    /// send, in one alert.
    void openInBatches(const QStringList &paths, int notSent = 0);
    bool isOpeningInBatches() const;

signals:
    /// A run of openInBatches has ended and its alert, if any, is shown.
    void batchesDone();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class StyleUse {
        offerAsPreset,
        applyToDraft,
    };
    /// A file as read for opening: its bytes, or why it cannot be used.
    struct FileToOpen {
        QString path;
        std::optional<QByteArray> bytes;
        QString refusal;
    };
    struct Refusal {
        QString name;
        QString why;
    };
    /// Files read on the worker per batch, and the bytes after which a
    /// batch's remaining files wait for the next one.
    static constexpr int filesPerBatch = 16;
    static constexpr qint64 maxBatchBytes = 64 * 1024 * 1024;

    /// Any thread.
    static FileToOpen readFile(const QString &path);
    void openOne(const FileToOpen &file, StyleUse styleUse);
    void openNextBatch();
    /// Shows the refusals gathered so far in one alert.
    void reportRefusals();

    ContentView *m_content;
    CodeStore *m_store;
    StyleStore *m_styleStore;
    QWidget *m_window;
    AddStyleQuestion m_askAddStyle;
    AlertPresenter m_presentAlert;
    QList<Refusal> m_refusals;
    int m_notOpened = 0;
    QStringList m_pending;
    bool m_working = false;
};

} // namespace velmora
