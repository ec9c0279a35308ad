#pragma once

// The exact text a scanner reads out of the current code, shown selectable in
// a monospaced font, with a button that copies it. The button reads "Copied"
// until 1.4 s after the last copy.

#include <QString>
#include <QWidget>

#include <chrono>

class QLabel;
class QTextEdit;
class QToolButton;

namespace velmora {

class CopyConfirmation;

class EncodedTextBlock : public QWidget {
    Q_OBJECT
public:
    explicit EncodedTextBlock(QWidget *parent = nullptr);

    /// The encoded text shown; empty shows nothing (the owner hides the block).
    QString text() const { return m_text; }
    void setText(const QString &text);

    /// True from a copy until the reset delay has passed since the last one.
    bool isShowingCopied() const;

    /// How long "Copied" stays after the last copy; 1.4 s by default.
    void setCopiedDuration(std::chrono::milliseconds duration);

    /// Puts the text on the clipboard as plain text and shows "Copied".
    void copy();

protected:
    void paintEvent(QPaintEvent *event) override;

    void resizeEvent(QResizeEvent *event) override;

private:
    void showCopied(bool copied);
    void fitTextHeight();

    QString m_text;
    QToolButton *m_copyButton = nullptr;
    QTextEdit *m_textView = nullptr;
    CopyConfirmation *m_copied = nullptr;
};

} // namespace velmora
