// Drives the real payload editor: typing, kind and security switches, hints.

#include "support/ChildWidget.h"
#include "widgets/PayloadEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace velmora;

namespace {

using test::child;

QRPayload lastEmitted(const QSignalSpy &spy)
{
    // An empty spy gives a default QRPayload, so checks made before any emission compare against
    // default values.
    return spy.isEmpty() ? QRPayload{} : spy.last().at(0).value<QRPayload>();
}

void chooseKind(PayloadEditor &editor, PayloadKind kind)
{
    // Relies on the combo's item order matching PayloadKind's enum values.
    child<QComboBox>(editor, "kindPicker")->setCurrentIndex(static_cast<int>(kind));
}

void chooseSecurity(PayloadEditor &editor, WiFiFields::Security security)
{
    // Relies on the security combo's order matching WiFiFields::Security.
    child<QComboBox>(editor, "wifi.security")->setCurrentIndex(static_cast<int>(security));
}

void retype(QLineEdit *field, const QString &text)
{
    // Select all then Backspace empties the field before typing; with empty text only the clearing
    // keystroke happens.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

} // namespace

TEST(PayloadEditorWidget, TypingANetworkNameEmitsOnEveryKeystroke)
{
    PayloadEditor editor;
    QSignalSpy spy(&editor, &PayloadEditor::payloadChanged);
    // Switching kind emits once on its own.
    chooseKind(editor, PayloadKind::wifi);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(lastEmitted(spy).kind, PayloadKind::wifi);

    QTest::keyClicks(child<QLineEdit>(editor, "wifi.ssid"), QStringLiteral("Home"));
    // One emission from the kind switch plus one for each of the four letters of "Home" gives 5.
    EXPECT_EQ(spy.count(), 5);
    EXPECT_EQ(lastEmitted(spy).wifi.ssid, QStringLiteral("Home"));
    EXPECT_EQ(editor.payload().wifi.ssid, QStringLiteral("Home"));

    // A click toggles the hidden-network box and emits a payload with isHidden set.
    child<QCheckBox>(editor, "wifi.isHidden")->click();
    EXPECT_TRUE(lastEmitted(spy).wifi.isHidden);
}

TEST(PayloadEditorWidget, KindPickerListsEveryKindWithIcon)
{
    PayloadEditor editor;
    auto *picker = child<QComboBox>(editor, "kindPicker");
    // Eight kinds, each needing both an icon and a text.
    ASSERT_EQ(picker->count(), 8);
    for (int i = 0; i < picker->count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(picker->itemIcon(i).isNull());
        EXPECT_FALSE(picker->itemText(i).isEmpty());
    }
}

TEST(PayloadEditorWidget, SwitchingKindsKeepsWhatWasTyped)
{
    PayloadEditor editor;
    // The editor is shown so isVisible reflects which form is current.
    editor.show();
    chooseKind(editor, PayloadKind::contact);
    QTest::keyClicks(child<QLineEdit>(editor, "contact.firstName"), QStringLiteral("Ada"));
    chooseKind(editor, PayloadKind::link);
    // Only the current kind's form is visible; the hidden contact form keeps its text.
    EXPECT_FALSE(child<QLineEdit>(editor, "contact.firstName")->isVisible());
    EXPECT_TRUE(child<QLineEdit>(editor, "link.url")->isVisible());
    chooseKind(editor, PayloadKind::contact);

    EXPECT_EQ(child<QLineEdit>(editor, "contact.firstName")->text(), QStringLiteral("Ada"));
    EXPECT_EQ(editor.payload().contact.firstName, QStringLiteral("Ada"));
    EXPECT_EQ(editor.payload().kind, PayloadKind::contact);
}

TEST(PayloadEditorWidget, OpenNetworkHidesThePasswordButKeepsIt)
{
    PayloadEditor editor;
    editor.show();
    chooseKind(editor, PayloadKind::wifi);
    auto *password = child<QLineEdit>(editor, "wifi.password");
    QTest::keyClicks(password, QStringLiteral("secret"));
    ASSERT_TRUE(password->isVisible());

    // Choosing no security hides the password field, but the payload still carries the typed
    // password.
    chooseSecurity(editor, WiFiFields::Security::none);
    EXPECT_FALSE(password->isVisible());
    EXPECT_EQ(editor.payload().wifi.security, WiFiFields::Security::none);
    EXPECT_EQ(editor.payload().wifi.password, QStringLiteral("secret"));

    chooseSecurity(editor, WiFiFields::Security::wep);
    EXPECT_TRUE(password->isVisible());
    EXPECT_EQ(password->text(), QStringLiteral("secret"));
    // The WEP index shows "WEP" as its text.
    EXPECT_EQ(child<QComboBox>(editor, "wifi.security")->currentText(), QStringLiteral("WEP"));
}

TEST(PayloadEditorWidget, LinkHintShowsTheNormalisedLinkOnlyWhenItDiffers)
{
    struct Row {
        const char *name;
        QString typed;
        QString hint; // empty: no hint shown
    };
    const Row rows[] = {
        {"bare host", QStringLiteral("example.com"),
         QStringLiteral("Encodes as https://example.com")},
        {"trailing space", QStringLiteral("https://example.com "),
         QStringLiteral("Encodes as https://example.com")},
        {"already a link", QStringLiteral("https://example.com"), QString()},
        {"other scheme", QStringLiteral("ftp://files.example.com"), QString()},
        {"only spaces encode nothing", QStringLiteral("   "), QString()},
        {"markup in the link is shown as typed", QStringLiteral("<b>shop</b>.example"),
         QStringLiteral("Encodes as https://<b>shop</b>.example")},
    };
    PayloadEditor editor;
    editor.show();
    auto *url = child<QLineEdit>(editor, "link.url");
    auto *hint = child<QLabel>(editor, "link.hint");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The payload keeps the URL exactly as typed; only the hint shows the normalised form.
        retype(url, row.typed);
        EXPECT_EQ(editor.payload().link.url, row.typed);
        EXPECT_EQ(hint->isVisible(), !row.hint.isEmpty());
        if (!row.hint.isEmpty()) {
            EXPECT_EQ(hint->text(), row.hint);
            // QLabel reads automatic text as rich text when it looks like markup.
            EXPECT_TRUE(hint->textFormat() == Qt::PlainText
                        || (hint->textFormat() == Qt::AutoText && !Qt::mightBeRichText(hint->text())));
        }
    }
    // Clearing the field hides the hint again.
    retype(url, QString());
    EXPECT_FALSE(hint->isVisible());
}

TEST(PayloadEditorWidget, CoordinateWarningFollowsBothCoordinates)
{
    struct Row {
        const char *name;
        QString latitude;
        QString longitude;
        QString label;
        bool warning;
    };
    // The warning shows when only one coordinate is given or when either fails to read as a
    // decimal with a dot; a label alone or both fields empty shows none, and surrounding spaces
    // are trimmed first.
    const Row rows[] = {
        {"latitude only", QStringLiteral("38.8977"), QString(), QString(), true},
        {"longitude only", QString(), QStringLiteral("-77.0365"), QString(), true},
        {"both valid", QStringLiteral("38.8977"), QStringLiteral("-77.0365"), QString(), false},
        {"decimal comma", QStringLiteral("38,8977"), QStringLiteral("-77.0365"), QString(), true},
        {"label alone", QString(), QString(), QStringLiteral("White House"), false},
        {"label with valid pair", QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("Here"),
         false},
        {"spaces around are trimmed", QStringLiteral(" 38.8977 "), QStringLiteral("-77.0365"),
         QString(), false},
        {"degree sign", QStringLiteral("38.8977°"), QStringLiteral("-77.0365"), QString(), true},
        {"both cleared", QString(), QString(), QString(), false},
    };
    PayloadEditor editor;
    editor.show();
    chooseKind(editor, PayloadKind::location);
    auto *warning = child<QLabel>(editor, "location.warning");
    EXPECT_FALSE(warning->isVisible());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // All three fields are retyped before the check, so the warning reflects the row's full
        // state.
        retype(child<QLineEdit>(editor, "location.latitude"), row.latitude);
        retype(child<QLineEdit>(editor, "location.longitude"), row.longitude);
        retype(child<QLineEdit>(editor, "location.label"), row.label);
        EXPECT_EQ(warning->isVisible(), row.warning);
    }
    // After the loop the warning text is still set, even though the last row hid it.
    EXPECT_EQ(warning->text(), QStringLiteral("Enter both coordinates as decimal numbers."));
}

TEST(PayloadEditorWidget, SetPayloadFillsFieldsSilentlyAndKeepsTheCursor)
{
    PayloadEditor editor;
    QSignalSpy spy(&editor, &PayloadEditor::payloadChanged);
    // The payload holds values for several kinds while sms is the current one.
    QRPayload payload;
    payload.kind = PayloadKind::sms;
    payload.link.url = QStringLiteral("example.org");
    payload.sms.number = QStringLiteral("+1 555 0100");
    payload.sms.message = QStringLiteral("Line one\nLine two");
    payload.wifi.security = WiFiFields::Security::none;
    payload.wifi.isHidden = true;
    editor.setPayload(payload);

    // setPayload fills fields without emitting payloadChanged.
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(editor.payload(), payload);
    EXPECT_EQ(child<QComboBox>(editor, "kindPicker")->currentIndex(),
              static_cast<int>(PayloadKind::sms));
    // The line break in the message survives into the plain text editor.
    EXPECT_EQ(child<QPlainTextEdit>(editor, "sms.message")->toPlainText(), payload.sms.message);

    // A kind's form is built when the kind is first shown, and then shows
    // what the payload already holds for it, as silently.
    payload.kind = PayloadKind::wifi;
    // Switching to wifi builds its form, which then shows the stored security and hidden flag.
    editor.setPayload(payload);
    EXPECT_TRUE(child<QCheckBox>(editor, "wifi.isHidden")->isChecked());
    EXPECT_EQ(child<QComboBox>(editor, "wifi.security")->currentIndex(),
              static_cast<int>(WiFiFields::Security::none));
    payload.kind = PayloadKind::link;
    editor.setPayload(payload);
    auto *url = child<QLineEdit>(editor, "link.url");
    EXPECT_EQ(url->text(), payload.link.url);

    // Only sms.number changes next, so the link field's text stays equal and its cursor must not
    // move.
    url->setCursorPosition(3);
    payload.sms.number = QStringLiteral("+1 555 0199");
    editor.setPayload(payload);
    EXPECT_EQ(url->cursorPosition(), 3);
    // The sms form, built earlier, updates even while hidden.
    EXPECT_EQ(child<QLineEdit>(editor, "sms.number")->text(), payload.sms.number)
        << "a form already built follows the payload while hidden";
    EXPECT_EQ(editor.payload(), payload);
    EXPECT_EQ(spy.count(), 0);
}

TEST(PayloadEditorWidget, MultiLineFieldsGrowBetweenTheirLimits)
{
    PayloadEditor editor;
    editor.show();
    chooseKind(editor, PayloadKind::text);
    auto *body = child<QPlainTextEdit>(editor, "text.body");
    // heightFor fills the body with a given number of lines and returns the editor's height.
    auto heightFor = [&](int lines) {
        QStringList text;
        for (int i = 0; i < lines; ++i)
            text << QStringLiteral("line");
        body->setPlainText(text.join(QLatin1Char('\n')));
        return body->height();
    };
    // 1 and 4 lines give the same height, the lower limit; 8 and 12 grow it; 30 stops at the
    // height of 12, the upper limit.
    const int four = heightFor(4);
    EXPECT_EQ(heightFor(1), four);
    const int eight = heightFor(8);
    EXPECT_GT(eight, four);
    const int twelve = heightFor(12);
    EXPECT_GT(twelve, eight);
    EXPECT_EQ(heightFor(30), twelve);
    // 30 lines hold 29 newlines: the text is kept whole even beyond the height limit.
    EXPECT_EQ(editor.payload().text.body.count(QLatin1Char('\n')), 29);
}
