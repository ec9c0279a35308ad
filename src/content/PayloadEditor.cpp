/*
 * Builds the form for editing a QR payload: a type picker above a stack with one page per payload
 * kind. Each page holds the text fields that fieldRows lists for its kind, plus extra controls for
 * links, Wi-Fi and locations. Every widget writes straight into the editor's own payload copy and
 * then calls edited(), which refreshes the hints and emits payloadChanged. setPayload works the
 * other way, pushing a payload into all widgets with m_updating set, so those writes do not come
 * back as edits. showFields then chooses the visible page and rows for the current kind and Wi-Fi
 * security.
 */
#include "content/PayloadEditor.h"

#include "app/PanelHeader.h"
#include "app/SymbolIcons.h"
#include "content/PayloadEncoding.h"
#include "content/PayloadKind.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTextDocument>
#include <QVBoxLayout>

namespace velmora {

// A field of the content section: label and placeholder are translation keys
// (placeholder may be null); maxLines 0 means a one-line field, else the
// multi-line field grows from minLines to maxLines.
struct PayloadFieldRow {
    PayloadKind kind;
    const char *label;
    const char *objectName;
    const char *placeholder;
    // Returns a reference to the payload member this row edits; setPayload reads through it and
    // the change handlers write through it.
    QString &(*field)(QRPayload &);
    // Used only when maxLines is nonzero, as the bounds in lines of the GrowingTextEdit height.
    int minLines = 0;
    int maxLines = 0;
};

namespace {

// Multi-line text that grows with its content between two heights, measured in
// lines of its own font, and scrolls beyond the larger one.
class GrowingTextEdit : public QPlainTextEdit {
public:
    GrowingTextEdit(int minLines, int maxLines, QWidget *parent)
        : QPlainTextEdit(parent), m_minLines(minLines), m_maxLines(maxLines)
    {
        // Tab moves focus to the next field instead of inserting a tab, as it does in the one-line
        // fields.
        setTabChangesFocus(true);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        // Fixed vertical policy, so the height comes from fitHeight alone.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Refitting whenever the laid-out document size changes makes the box grow and shrink as
        // text is typed or rewrapped.
        connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
                this, &GrowingTextEdit::fitHeight);
        // The first fit gives an empty field its minLines height.
        fitHeight();
    }

protected:
    void changeEvent(QEvent *event) override
    {
        QPlainTextEdit::changeEvent(event);
        // A font or style change alters the line spacing and margins, so the pixel height is
        // computed again.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            fitHeight();
    }

private:
    void fitHeight()
    {
        // The plain-text layout measures its height in laid-out lines.
        const int content = qRound(document()->documentLayout()->documentSize().height());
        // E.g. with bounds 4..12, content of 2 lines gives 4, 7 gives 7, and 20 gives 12 with
        // scrolling.
        const int lines = std::clamp(content, m_minLines, m_maxLines);
        const QMargins margins = contentsMargins();
        // Pixel height is lines times line spacing, plus the document margin top and bottom, plus
        // the widget's contents margins; e.g. 4 lines at 17 px, a 4 px document margin and no
        // contents margins give 68 + 8 = 76.
        const int height = lines * fontMetrics().lineSpacing()
            + qCeil(2 * document()->documentMargin()) + margins.top() + margins.bottom();
        // The scroll bar appears only once the content outgrows maxLines; below that every line is
        // shown.
        setVerticalScrollBarPolicy(content > m_maxLines ? Qt::ScrollBarAsNeeded
                                                        : Qt::ScrollBarAlwaysOff);
        // setFixedHeight is called only when the height or the minimum height differs from the
        // target.
        if (height != this->height() || minimumHeight() != height)
            setFixedHeight(height);
    }

    int m_minLines;
    int m_maxLines;
};

// The content fields of every kind, in display order within each kind.
const PayloadFieldRow fieldRows[] = {
    {PayloadKind::link, QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Address"), "link.url",
     QT_TRANSLATE_NOOP("velmora::PayloadEditor", "example.com"),
     [](QRPayload &p) -> QString & { return p.link.url; }},
    {PayloadKind::text, QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Text"), "text.body", nullptr,
     [](QRPayload &p) -> QString & { return p.text.body; }, 4, 12},
    {PayloadKind::wifi, QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Network name"), "wifi.ssid",
     QT_TRANSLATE_NOOP("velmora::PayloadEditor", "SSID"),
     [](QRPayload &p) -> QString & { return p.wifi.ssid; }},
    {PayloadKind::contact, QT_TRANSLATE_NOOP("velmora::PayloadEditor", "First name"),
     "contact.firstName", nullptr, [](QRPayload &p) -> QString & { return p.contact.firstName; }},
    {PayloadKind::contact, QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Last name"),
     "contact.lastName", nullptr, [](QRPayload &p) -> QString & { return p.contact.lastName; }},
    {PayloadKind::contact, QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Organization"),
     "contact.organization", nullptr,
     [](QRPayload &p) -> QString & { return p.contact.organization; }},
    {PayloadKind::contact, QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Job title"),
     "contact.jobTitle", nullptr, [](QRPayload &p) -> QString & { return p.contact.jobTitle; }},
    {PayloadKind::contact, QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Phone"), "contact.phone",
     nullptr, [](QRPayload &p) -> QString & { return p.contact.phone; }},
    {PayloadKind::contact, QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Email"), "contact.email",
     nullptr, [](QRPayload &p) -> QString & { return p.contact.email; }},
    {PayloadKind::contact, QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Website"),
     "contact.website", nullptr, [](QRPayload &p) -> QString & { return p.contact.website; }},
    {PayloadKind::contact, QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Postal address"),
     "contact.address", nullptr, [](QRPayload &p) -> QString & { return p.contact.address; }, 2,
     4},
    {PayloadKind::contact, QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Note"), "contact.note",
     nullptr, [](QRPayload &p) -> QString & { return p.contact.note; }, 2, 4},
    {PayloadKind::email, QT_TRANSLATE_NOOP("velmora::PayloadEditor", "To"), "email.address",
     QT_TRANSLATE_NOOP("velmora::PayloadEditor", "name@example.com"),
     [](QRPayload &p) -> QString & { return p.email.address; }},
    {PayloadKind::email, QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Subject"), "email.subject",
     nullptr, [](QRPayload &p) -> QString & { return p.email.subject; }},
    {PayloadKind::email, QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Message"), "email.body",
     nullptr, [](QRPayload &p) -> QString & { return p.email.body; }, 3, 8},
    {PayloadKind::sms, QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Number"), "sms.number",
     QT_TRANSLATE_NOOP("velmora::PayloadEditor", "+1 555 0100"),
     [](QRPayload &p) -> QString & { return p.sms.number; }},
    {PayloadKind::sms, QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Message"), "sms.message",
     nullptr, [](QRPayload &p) -> QString & { return p.sms.message; }, 3, 8},
    {PayloadKind::phone, QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Number"), "phone.number",
     QT_TRANSLATE_NOOP("velmora::PayloadEditor", "+1 555 0100"),
     [](QRPayload &p) -> QString & { return p.phone.number; }},
    {PayloadKind::location, QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Latitude"),
     "location.latitude", QT_TRANSLATE_NOOP("velmora::PayloadEditor", "38.8977"),
     [](QRPayload &p) -> QString & { return p.location.latitude; }},
    {PayloadKind::location, QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Longitude"),
     "location.longitude", QT_TRANSLATE_NOOP("velmora::PayloadEditor", "-77.0365"),
     [](QRPayload &p) -> QString & { return p.location.longitude; }},
    {PayloadKind::location, QT_TRANSLATE_NOOP("velmora::PayloadEditor", "Label"),
     "location.label", nullptr, [](QRPayload &p) -> QString & { return p.location.label; }},
};

} // namespace

PayloadEditor::PayloadEditor(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("payloadEditor"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    auto *typeForm = new QFormLayout;
    m_kindPicker = new QComboBox(this);
    m_kindPicker->setObjectName(QStringLiteral("kindPicker"));
    // The item index must equal the enum value: the handler maps index to kind through
    // allPayloadKinds, and setPayload sets the index from the cast kind.
    for (PayloadKind kind : allPayloadKinds)
        m_kindPicker->addItem(symbolIcon(symbolName(kind)), title(kind), static_cast<int>(kind));
    typeForm->addRow(tr("Type"), m_kindPicker);
    column->addLayout(typeForm);

    column->addWidget(new PanelHeader(tr("Content"), nullptr, this));
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("contentPages"));
    // Pages are added in the same order, so page i belongs to the kind at index i, which
    // showFields relies on.
    for (PayloadKind kind : allPayloadKinds)
        m_pages->addWidget(buildPage(kind));
    column->addWidget(m_pages);
    column->addStretch(1);

    connect(m_kindPicker, &QComboBox::currentIndexChanged, this, [this](int index) {
        // m_updating silences this handler while setPayload moves the picker; index -1 (no
        // selection) is ignored.
        if (m_updating || index < 0)
            return;
        m_payload.kind = allPayloadKinds[static_cast<std::size_t>(index)];
        showFields();
        edited();
    });

    // Must come after every page is built, because setPayload and showFields use the Wi-Fi and
    // location widgets created there; it emits no payloadChanged.
    setPayload(m_payload);
}

QWidget *PayloadEditor::buildPage(PayloadKind kind)
{
    auto *page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("page.") + storedValue(kind));
    auto *form = new QFormLayout(page);
    form->setContentsMargins(0, 0, 0, 0);

    // Table text fields come first, in table order, and the kind's extra controls are appended
    // after them.
    for (const PayloadFieldRow &row : fieldRows) {
        if (row.kind == kind)
            addTextField(form, row);
    }

    // The hint, the Wi-Fi widgets and the coordinate warning exist only on their own pages, yet
    // showFields and refreshHints use them unconditionally, so every kind's page has to be built.
    if (kind == PayloadKind::link) {
        m_linkHint = new QLabel(page);
        m_linkHint->setObjectName(QStringLiteral("link.hint"));
        // The hint repeats what was typed; "<b>" in a link is text, not markup.
        m_linkHint->setTextFormat(Qt::PlainText);
        m_linkHint->setFont(captionFont(m_linkHint->font()));
        m_linkHint->setWordWrap(true);
        useSecondaryTextColor(m_linkHint);
        form->addRow(m_linkHint);
    } else if (kind == PayloadKind::wifi) {
        m_wifiForm = form;
        m_security = new QComboBox(page);
        m_security->setObjectName(QStringLiteral("wifi.security"));
        // Items follow allSecurities, which has to match the enum order for the index arithmetic
        // in setPayload and in the handler below.
        for (WiFiFields::Security security : allSecurities) {
            // The protocol names read the same in every language.
            const QString text = security == WiFiFields::Security::wpa
                ? QStringLiteral("WPA/WPA2/WPA3")
                : security == WiFiFields::Security::wep ? QStringLiteral("WEP")
                                                        : tr("Open");
            m_security->addItem(text, static_cast<int>(security));
        }
        form->addRow(tr("Security"), m_security);

        m_password = new QLineEdit(page);
        m_password->setObjectName(QStringLiteral("wifi.password"));
        form->addRow(tr("Password"), m_password);
        // The password joins m_texts so setPayload fills it like a table field; its own handler
        // below writes edits back.
        m_texts.push_back({[](QRPayload &p) -> QString & { return p.wifi.password; }, m_password,
                           nullptr});
        connect(m_password, &QLineEdit::textChanged, this, [this](const QString &text) {
            if (m_updating)
                return;
            m_payload.wifi.password = text;
            edited();
        });

        m_hidden = new QCheckBox(page);
        m_hidden->setObjectName(QStringLiteral("wifi.isHidden"));
        m_hidden->setAccessibleName(tr("Hidden network"));
        form->addRow(tr("Hidden network"), m_hidden);

        // A security change calls showFields, which shows or hides the password row.
        connect(m_security, &QComboBox::currentIndexChanged, this, [this](int index) {
            if (m_updating || index < 0)
                return;
            m_payload.wifi.security = allSecurities[static_cast<std::size_t>(index)];
            showFields();
            edited();
        });
        connect(m_hidden, &QCheckBox::toggled, this, [this](bool on) {
            if (m_updating)
                return;
            m_payload.wifi.isHidden = on;
            edited();
        });
    } else if (kind == PayloadKind::location) {
        m_coordinateWarning = new QLabel(tr("Enter both coordinates as decimal numbers."), page);
        m_coordinateWarning->setObjectName(QStringLiteral("location.warning"));
        m_coordinateWarning->setFont(captionFont(m_coordinateWarning->font()));
        m_coordinateWarning->setWordWrap(true);
        QPalette palette = m_coordinateWarning->palette();
        palette.setColor(QPalette::WindowText, QColor(255, 149, 0));
        m_coordinateWarning->setPalette(palette);
        form->addRow(m_coordinateWarning);
    }
    return page;
}

void PayloadEditor::addTextField(QFormLayout *form, const PayloadFieldRow &row)
{
    QWidget *parent = form->parentWidget();
    // The label was only marked with QT_TRANSLATE_NOOP in the velmora::PayloadEditor context; tr
    // does the lookup here.
    const QString label = tr(row.label);
    TextBinding binding{row.field};
    // maxLines 0 selects a QLineEdit; any other value selects a GrowingTextEdit.
    if (row.maxLines == 0) {
        binding.line = new QLineEdit(parent);
        binding.line->setObjectName(QString::fromLatin1(row.objectName));
        if (row.placeholder)
            binding.line->setPlaceholderText(tr(row.placeholder));
        form->addRow(label, binding.line);
        connect(binding.line, &QLineEdit::textChanged, this,
                [this, field = row.field](const QString &text) {
                    if (m_updating)
                        return;
                    field(m_payload) = text;
                    edited();
                });
    } else {
        binding.multi = new GrowingTextEdit(row.minLines, row.maxLines, parent);
        binding.multi->setObjectName(QString::fromLatin1(row.objectName));
        form->addRow(label, binding.multi);
        QPlainTextEdit *edit = binding.multi;
        // QPlainTextEdit::textChanged carries no text, so the lambda captures the edit to read it.
        connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, field = row.field] {
            if (m_updating)
                return;
            field(m_payload) = edit->toPlainText();
            edited();
        });
    }
    // Each binding has exactly one of line and multi set.
    m_texts.push_back(binding);
}

void PayloadEditor::setPayload(const QRPayload &payload)
{
    m_payload = payload;
    // The previous flag is restored rather than cleared, so a call made during another update
    // keeps the outer guard in place.
    const bool wasUpdating = m_updating;
    m_updating = true;
    for (const TextBinding &binding : m_texts) {
        const QString &value = binding.field(m_payload);
        // Only differing text is set, so fields that already match keep their cursor position.
        if (binding.line && binding.line->text() != value)
            binding.line->setText(value);
        if (binding.multi && binding.multi->toPlainText() != value)
            binding.multi->setPlainText(value);
    }
    // Kind and security become combo indexes directly, relying on the item orders set up in the
    // constructor and buildPage.
    m_kindPicker->setCurrentIndex(static_cast<int>(m_payload.kind));
    m_security->setCurrentIndex(static_cast<int>(m_payload.wifi.security));
    m_hidden->setChecked(m_payload.wifi.isHidden);
    m_updating = wasUpdating;
    // showFields runs after the guard is restored; it emits nothing, so setPayload never triggers
    // payloadChanged.
    showFields();
}

void PayloadEditor::showFields()
{
    const int current = static_cast<int>(m_payload.kind);
    m_pages->setCurrentIndex(current);
    // The stack takes the height of the shown kind only, not of the longest form.
    for (int i = 0; i < m_pages->count(); ++i) {
        const auto policy = i == current ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        m_pages->widget(i)->setSizePolicy(policy, policy);
    }
    // Asks the layout to reread the stack's size hint after the policies change.
    m_pages->updateGeometry();
    // Open networks have no password; the text stays in the payload for when
    // the user switches back.
    m_wifiForm->setRowVisible(m_password, m_payload.wifi.security != WiFiFields::Security::none);
    // Hints depend on the payload, so they are refreshed on every page switch as well as on edits.
    refreshHints();
}

void PayloadEditor::refreshHints()
{
    const QString &url = m_payload.link.url;
    const QString normalized = normalizedLink(url);
    // Blank input encodes nothing, so there is no link to announce.
    const bool showLink = !normalized.isEmpty() && normalized != url;
    m_linkHint->setText(showLink ? tr("Encodes as %1").arg(normalized) : QString());
    m_linkHint->setVisible(showLink);

    // A copy forced to the location kind lets encodedText judge the coordinates whatever kind is
    // current.
    QRPayload location = m_payload;
    location.kind = PayloadKind::location;
    const LocationFields &place = m_payload.location;
    const bool typed = !place.latitude.isEmpty() || !place.longitude.isEmpty();
    // The warning shows only once something is typed and the coordinates still encode to nothing,
    // i.e. one is blank or is not a decimal number.
    m_coordinateWarning->setVisible(typed && encodedText(location).isEmpty());
}

void PayloadEditor::edited()
{
    // Every user edit ends here: hints first, then the signal carrying the updated copy.
    refreshHints();
    emit payloadChanged(m_payload);
}

} // namespace velmora
