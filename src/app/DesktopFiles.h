#pragma once

// Files that reach the window from outside: given on the command line, handed
// over by a second start, or dropped on the window. A saved code opens as the
// draft (the library's copy when the library holds its id, else as a new
// unsaved code), a saved style is offered as a preset (or, when a preset
// already is that style, the preset is shown) or, when dropped, applied to
// the draft, and an image becomes the draft's logo; either is an edit of the
// draft, unsaved until saved. A file that cannot be read or is not a valid
// record gets one clear message and changes nothing.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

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

    /// Opens files given on the command line or by another start: codes open,
    /// styles are offered as presets, images become the logo.
    void open(const QStringList &paths);
    /// Opens files dropped on the window: like open, but a style is applied
    /// to the draft.
    void drop(const QStringList &paths);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class StyleUse {
        offerAsPreset,
        applyToDraft,
    };
    void openOne(const QString &path, StyleUse styleUse);

    ContentView *m_content;
    CodeStore *m_store;
    StyleStore *m_styleStore;
    QWidget *m_window;
    AddStyleQuestion m_askAddStyle;
    AlertPresenter m_presentAlert;
};

} // namespace velmora
