/*
 * Edits a QRPayload through a kind picker and one form per payload kind, with each form built from
 * the payloadFields table the first time its kind is shown. Text, flag and security widgets are
 * bound to accessors into m_payload. Their change signals write straight into m_payload and call
 * edited, which refreshes the hints and emits payloadChanged. Writes made by code, in setPayload
 * and when a new page is filled, run with m_updating set so those signals do not echo back as
 * edits. showFields shows only the current page, hides secured-only rows for open networks and
 * updates the link and coordinate hints.
 */
#include "widgets/PayloadEditor.h"

#include "kit/Accessibility.h"
#include "kit/PanelHeader.h"
#include "kit/SymbolIcons.h"
#include "content/PayloadEncoding.h"
#include "content/PayloadFields.h"
#include "content/PayloadKind.h"
#include "kit/WrappingLabel.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <ranges>
#include <utility>
#include <variant>

namespace velmora {

namespace {

// Multi-line text that grows with its content between two heights, measured in
// lines of its own font, and scrolls beyond the larger one.
class GrowingTextEdit : public QPlainTextEdit {
public:
    GrowingTextEdit(int minLines, int maxLines, QWidget *parent)
        : QPlainTextEdit(parent)
        , m_minLines(minLines)
        , m_maxLines(maxLines)
    {
        // Tab moves focus instead of inserting a tab character, and fitHeight, not the layout,
        // decides the height.
        setTabChangesFocus(true);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The document size changes as lines wrap or are added, and each change refits the height;
        // the first call gives an empty edit its minimum height.
        connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
                this, &GrowingTextEdit::fitHeight);
        fitHeight();
    }

protected:
    void changeEvent(QEvent *event) override
    {
        QPlainTextEdit::changeEvent(event);
        // Font and style changes alter the line spacing and margins the height is built from.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            fitHeight();
    }

private:
    void fitHeight()
    {
        // The plain-text layout measures its height in laid-out lines.
        const int content = qRound(document()->documentLayout()->documentSize().height());
        // With limits 3 and 6, a 9-line document shows 6 lines and a scroll bar, and a 1-line
        // document still shows 3 lines.
        const int lines = std::clamp(content, m_minLines, m_maxLines);
        const QMargins margins = contentsMargins();
        // Lines times line spacing, plus the document margin above and below, plus the widget's
        // contents margins.
        const int height = lines * fontMetrics().lineSpacing()
                           + qCeil(2 * document()->documentMargin()) + margins.top() + margins.bottom();
        setVerticalScrollBarPolicy(content > m_maxLines ? Qt::ScrollBarAsNeeded
                                                        : Qt::ScrollBarAlwaysOff);
        // The fixed height is reset only when it changed, so typing within one line causes no
        // relayout.
        if (height != this->height() || minimumHeight() != height)
            setFixedHeight(height);
    }

    int m_minLines;
    int m_maxLines;
};

} // namespace

PayloadEditor::PayloadEditor(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("payloadEditor"));
    installAccessibleControls();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    auto *typeForm = new QFormLayout;
    m_kindPicker = new QComboBox(this);
    m_kindPicker->setObjectName(QStringLiteral("kindPicker"));
    // The combo's row order is the order of allPayloadKinds, which the index handler below relies
    // on.
    for (PayloadKind kind : allPayloadKinds)
        m_kindPicker->addItem(symbolIcon(symbolName(kind)), title(kind), static_cast<int>(kind));
    typeForm->addRow(tr("Type"), m_kindPicker);
    column->addLayout(typeForm);

    column->addWidget(new PanelHeader(tr("Content"), nullptr, this));
    // One form per kind, only the shown one visible, each built when its kind
    // is first shown (most codes never leave their first kind, and the window
    // shows sooner). A stacked layout would not do: it sizes by every page's
    // height for the width, so once a wrapped hint appears under one form, the
    // column takes the longest form's height and shows a band of empty space.
    m_pages = new QWidget(this);
    m_pages->setObjectName(QStringLiteral("contentPages"));
    auto *pagesColumn = new QVBoxLayout(m_pages);
    pagesColumn->setContentsMargins(0, 0, 0, 0);
    // One slot per kind, indexed by the kind's value and null until that page is built.
    m_kindPages.assign(std::size(allPayloadKinds), nullptr);
    column->addWidget(m_pages);
    column->addStretch(1);

    connect(m_kindPicker, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index −1 appears when the combo has no current item, and m_updating skips the index
        // change that setPayload makes.
        if (m_updating || index < 0)
            return;
        m_payload.kind = allPayloadKinds[static_cast<std::size_t>(index)];
        showFields();
        edited();
    });

    // Builds and shows the page for the default payload's kind and fills its widgets.
    setPayload(m_payload);
}

QWidget *PayloadEditor::page(PayloadKind kind)
{
    // A reference into m_kindPages, so assigning page below stores the new page in its slot.
    QWidget *&page = m_kindPages[static_cast<std::size_t>(kind)];
    if (!page) {
        // buildPage appends its bindings after these indexes, so only the new page's widgets are
        // filled.
        const std::size_t firstNewText = m_texts.size();
        const std::size_t firstNewFlag = m_flags.size();
        page = buildPage(kind);
        // Kept in the order of the kinds, whatever the order they were built in.
        const auto before = std::count_if(m_kindPages.begin(), m_kindPages.begin() + static_cast<std::ptrdiff_t>(kind),
                                          [](const QWidget *built) { return built != nullptr; });
        static_cast<QVBoxLayout *>(m_pages->layout())->insertWidget(static_cast<int>(before), page);
        {
            // m_updating stays set while filling, so the widgets' change signals neither write
            // back nor emit edits.
            const QScopedValueRollback updating(m_updating, true);
            for (std::size_t i = firstNewText; i < m_texts.size(); ++i)
                fill(m_texts[i]);
            for (std::size_t i = firstNewFlag; i < m_flags.size(); ++i)
                m_flags[i].box->setChecked(m_flags[i].field(m_payload));
            // The security picker lives on the Wi-Fi page, so it is set only when that page is the
            // one just built.
            if (m_security && kind == PayloadKind::wifi)
                m_security->setCurrentIndex(static_cast<int>(m_securityField(m_payload)));
        }
        linkTabOrder();
        emit formBuilt(static_cast<QFormLayout *>(page->layout()));
    }
    return page;
}

void PayloadEditor::linkTabOrder()
{
    // Qt puts widgets made after the window at the end of its Tab chain, so a
    // form built on first use would come after the style editor and the
    // export bar. Its fields belong right after the kind picker, in the order
    // the form shows them.
    QWidget *previous = m_kindPicker;
    // Walks pages in kind order and rows in form order, chaining each Tab-focusable widget after
    // the previous one.
    for (QWidget *built : m_kindPages) {
        if (!built)
            continue;
        const auto *form = static_cast<QFormLayout *>(built->layout());
        for (int row = 0; row < form->rowCount(); ++row) {
            for (QFormLayout::ItemRole role : {QFormLayout::LabelRole, QFormLayout::FieldRole, QFormLayout::SpanningRole}) {
                QLayoutItem *item = form->itemAt(row, role);
                QWidget *field = item ? item->widget() : nullptr;
                // Labels and other widgets without Tab focus are left out of the chain.
                if (!field || !(field->focusPolicy() & Qt::TabFocus))
                    continue;
                QWidget::setTabOrder(previous, field);
                previous = field;
            }
        }
    }
}

// Translated labels of every field, in the order of the payloadFields table.
QStringList PayloadEditor::fieldLabels()
{
    QStringList labels;
    for (const PayloadField &field : payloadFields())
        labels.append(tr(field.label));
    return labels;
}

QWidget *PayloadEditor::buildPage(PayloadKind kind)
{
    auto *page = new QWidget(m_pages);
    // Hidden until showFields makes it the current page.
    page->setVisible(false);
    page->setObjectName(QStringLiteral("page.") + storedValue(kind));
    auto *form = new QFormLayout(page);
    form->setContentsMargins(0, 0, 0, 0);

    // A field asked for only while the network is secured follows the security picker.
    const auto fieldsOfKind = [kind](bool securedOnly) {
        return std::views::filter(payloadFields(), [=](const PayloadField &field) {
            return field.kind == kind && field.securedOnly == securedOnly;
        });
    };
    // Fields that do not depend on security are added in table order.
    for (const PayloadField &field : fieldsOfKind(false)) {
        addField(form, field);
        // The secured-only fields are inserted directly after the security picker row.
        if (std::holds_alternative<SecurityAccess>(field.access))
            for (const PayloadField &secret : fieldsOfKind(true))
                addField(form, secret);
    }

    if (kind == PayloadKind::link) {
        m_linkHint = new WrappingLabel(page);
        m_linkHint->setObjectName(QStringLiteral("link.hint"));
        // The hint repeats what was typed; "<b>" in a link is text, not markup.
        m_linkHint->setTextFormat(Qt::PlainText);
        m_linkHint->setFont(captionFont(m_linkHint->font()));
        useSecondaryTextColor(m_linkHint);
        form->addRow(m_linkHint);
    } else if (kind == PayloadKind::location) {
        m_coordinateWarning = new WrappingLabel(tr("Enter both coordinates as decimal numbers."), page);
        m_coordinateWarning->setObjectName(QStringLiteral("location.warning"));
        m_coordinateWarning->setFont(captionFont(m_coordinateWarning->font()));
        // A light orange would not read on a light window.
        useDangerTextColor(m_coordinateWarning);
        form->addRow(m_coordinateWarning);
    }
    return page;
}

// An access that is neither text nor flag is treated as the security picker.
void PayloadEditor::addField(QFormLayout *form, const PayloadField &field)
{
    std::visit(
        [&](auto access) {
            if constexpr (std::is_same_v<decltype(access), TextAccess>)
                addTextField(form, field, access);
            else if constexpr (std::is_same_v<decltype(access), FlagAccess>)
                addFlag(form, field, access);
            else
                addSecurityPicker(form, field, access);
        },
        field.access);
}

void PayloadEditor::addTextField(QFormLayout *form, const PayloadField &field,
                                 QString &(*access)(QRPayload &))
{
    QWidget *parent = form->parentWidget();
    const QString label = tr(field.label);
    const QString objectName = storedValue(field.kind) + u'.' + QLatin1String(field.key);
    TextBinding binding{access};
    QWidget *widget = nullptr;
    // A maxLines of 0 means a single-line edit; otherwise a GrowingTextEdit grows between minLines
    // and maxLines.
    if (field.maxLines == 0) {
        binding.line = new QLineEdit(parent);
        binding.line->setObjectName(objectName);
        if (field.placeholder)
            binding.line->setPlaceholderText(tr(field.placeholder));
        form->addRow(label, binding.line);
        // Each change writes through the field's accessor into m_payload.
        connect(binding.line, &QLineEdit::textChanged, this, [this, access](const QString &text) {
            if (m_updating)
                return;
            access(m_payload) = text;
            edited();
        });
        widget = binding.line;
    } else {
        binding.multi = new GrowingTextEdit(field.minLines, field.maxLines, parent);
        binding.multi->setObjectName(objectName);
        form->addRow(label, binding.multi);
        QPlainTextEdit *edit = binding.multi;
        // QPlainTextEdit::textChanged carries no text, so the edit is captured and read.
        connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, access] {
            if (m_updating)
                return;
            access(m_payload) = edit->toPlainText();
            edited();
        });
        widget = binding.multi;
    }
    // Secured-only rows are recorded so showFields can hide them for open networks.
    if (field.securedOnly)
        m_securedOnly.emplace_back(form, widget);
    m_texts.push_back(binding);
}

void PayloadEditor::addFlag(QFormLayout *form, const PayloadField &field, bool &(*access)(QRPayload &))
{
    auto *box = new QCheckBox(form->parentWidget());
    box->setObjectName(storedValue(field.kind) + u'.' + QLatin1String(field.key));
    box->setAccessibleName(tr(field.label));
    form->addRow(tr(field.label), box);
    connect(box, &QCheckBox::toggled, this, [this, access](bool on) {
        if (m_updating)
            return;
        access(m_payload) = on;
        edited();
    });
    m_flags.push_back({access, box});
}

void PayloadEditor::addSecurityPicker(QFormLayout *form, const PayloadField &field,
                                      WiFiFields::Security &(*access)(QRPayload &))
{
    // There is one security picker; m_security and m_securityField stay null until the Wi-Fi page
    // is built, and other methods test them for that.
    m_security = new QComboBox(form->parentWidget());
    m_security->setObjectName(storedValue(field.kind) + u'.' + QLatin1String(field.key));
    m_securityField = access;
    for (WiFiFields::Security security : allSecurities) {
        // The protocol names read the same in every language.
        const QString text = security == WiFiFields::Security::wpa   ? QStringLiteral("WPA/WPA2/WPA3")
                             : security == WiFiFields::Security::wep ? QStringLiteral("WEP")
                                                                     : tr("Open");
        // Rows follow allSecurities, so a combo index maps straight back to a security value.
        m_security->addItem(text, static_cast<int>(security));
    }
    form->addRow(tr(field.label), m_security);
    connect(m_security, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_updating || index < 0)
            return;
        m_securityField(m_payload) = allSecurities[static_cast<std::size_t>(index)];
        showFields();
        edited();
    });
}

// Replaces the whole payload; only widgets already built are filled here, and unbuilt pages are
// filled from m_payload when page() builds them.
void PayloadEditor::setPayload(const QRPayload &payload)
{
    m_payload = payload;
    {
        const QScopedValueRollback updating(m_updating, true);
        for (const TextBinding &binding : m_texts)
            fill(binding);
        // The index handler returns early under m_updating, so showFields is called explicitly
        // after the block.
        m_kindPicker->setCurrentIndex(static_cast<int>(m_payload.kind));
        if (m_security)
            m_security->setCurrentIndex(static_cast<int>(m_securityField(m_payload)));
        for (const FlagBinding &flag : m_flags)
            flag.box->setChecked(flag.field(m_payload));
    }
    showFields();
}

void PayloadEditor::fill(const TextBinding &binding)
{
    const QString &value = binding.field(m_payload);
    // Setting text only when it differs keeps the caret and avoids a change signal.
    if (binding.line && binding.line->text() != value)
        binding.line->setText(value);
    if (binding.multi && binding.multi->toPlainText() != value)
        binding.multi->setPlainText(value);
}

void PayloadEditor::showFields()
{
    // Builds the current kind's page if needed.
    QWidget *current = page(m_payload.kind);
    for (QWidget *other : m_kindPages)
        if (other && other != current)
            other->setVisible(false);
    current->setVisible(true);
    // Open networks have no password; the text stays in the payload for when
    // the user switches back.
    if (m_securityField) {
        // Rows stay hidden only while a Wi-Fi security picker exists and reports no security.
        const bool secured = m_securityField(m_payload) != WiFiFields::Security::none;
        for (const auto &[form, widget] : m_securedOnly)
            form->setRowVisible(widget, secured);
    }
    refreshHints();
}

// Runs on every edit, whatever kind is shown, and updates only hints whose pages have been built.
void PayloadEditor::refreshHints()
{
    const QString &url = m_payload.link.url;
    const QString normalized = normalizedLink(url);
    // Blank input encodes nothing, so there is no link to announce.
    const bool showLink = !normalized.isEmpty() && normalized != url;
    if (m_linkHint) {
        m_linkHint->setText(showLink ? tr("Encodes as %1").arg(normalized) : QString());
        m_linkHint->setVisible(showLink);
    }

    // A copy forced to the location kind lets encodedText test the coordinates; an empty result
    // means they do not encode.
    QRPayload location = m_payload;
    location.kind = PayloadKind::location;
    const LocationFields &place = m_payload.location;
    // The warning waits until at least one coordinate has been typed.
    const bool typed = !place.latitude.isEmpty() || !place.longitude.isEmpty();
    if (m_coordinateWarning)
        m_coordinateWarning->setVisible(typed && encodedText(location).isEmpty());
}

// Called after each user edit; the hints are refreshed before listeners see the new payload.
void PayloadEditor::edited()
{
    refreshHints();
    emit payloadChanged(m_payload);
}

} // namespace velmora
