#pragma once

// The form in which the user picks a code's kind and types its content. It
// edits one QRPayload: every keystroke or toggle updates the payload and is
// reported at once; nothing is trimmed, converted or validated here (that
// happens when the encoded text is built). All eight kinds keep their fields,
// so switching kinds never loses what was typed.

#include "content/QRPayload.h"

#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace velmora {

struct PayloadField; // one row of the payload's field table

class PayloadEditor : public QWidget {
    Q_OBJECT
public:
    explicit PayloadEditor(QWidget *parent = nullptr);

    /// The payload as currently edited.
    QRPayload payload() const { return m_payload; }

    /// Shows `payload` in the fields without emitting payloadChanged. A field
    /// whose text is already equal is left alone, so its cursor stays put.
    void setPayload(const QRPayload &payload);

    /// The labels of every kind's fields, as the forms show them: a form is
    /// built only when its kind is first shown, and its labels may still
    /// decide how wide a label column around the editor must be.
    static QStringList fieldLabels();

signals:
    /// A kind's form was just built, the first time the kind is shown.
    void formBuilt(QFormLayout *form);

    /// After every user edit: a keystroke, a picker choice or a toggle.
    void payloadChanged(const velmora::QRPayload &payload);

private:
    // One text field bound to one QString of the payload.
    struct TextBinding {
        QString &(*field)(QRPayload &);
        QLineEdit *line = nullptr;
        QPlainTextEdit *multi = nullptr;
    };
    // One switch bound to one flag of the payload.
    struct FlagBinding {
        bool &(*field)(QRPayload &);
        QCheckBox *box = nullptr;
    };

    /// The form of `kind`, built and filled from the payload on first use.
    QWidget *page(PayloadKind kind);
    QWidget *buildPage(PayloadKind kind);
    void fill(const TextBinding &binding);
    void addField(QFormLayout *form, const PayloadField &field);
    void addTextField(QFormLayout *form, const PayloadField &field, QString &(*access)(QRPayload &));
    void addFlag(QFormLayout *form, const PayloadField &field, bool &(*access)(QRPayload &));
    void addSecurityPicker(QFormLayout *form, const PayloadField &field,
                           WiFiFields::Security &(*access)(QRPayload &));
    void showFields();
    /// Puts the fields of the built forms right after the kind picker in the
    /// Tab chain.
    void linkTabOrder();
    void refreshHints();
    void edited();

    QRPayload m_payload;
    // Set while the fields are filled from m_payload: line edits, text areas
    // and pickers report a text or index set here just as they report the
    // user's, and a field need not hand back the payload's text to the letter
    // (a text area turns "\r\n" into "\n"), so a fill must not count as an edit.
    bool m_updating = false;

    QComboBox *m_kindPicker = nullptr;
    QWidget *m_pages = nullptr;
    std::vector<QWidget *> m_kindPages; // by kind, in the order of allPayloadKinds; null until built
    std::vector<TextBinding> m_texts;
    std::vector<FlagBinding> m_flags;
    QComboBox *m_security = nullptr;
    WiFiFields::Security &(*m_securityField)(QRPayload &) = nullptr;
    // Rows asked for only while the network is secured, with their form.
    std::vector<std::pair<QFormLayout *, QWidget *>> m_securedOnly;
    QLabel *m_linkHint = nullptr;
    QLabel *m_coordinateWarning = nullptr;
};

} // namespace velmora
