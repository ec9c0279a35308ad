/*
 * Checks the fixed vocabulary of PayloadKind: the stored value, display title and symbol name of
 * each kind, in the order of allPayloadKinds. It also checks that fromStoredValue accepts only
 * exact stored strings, both for kinds and for the Wi-Fi security type.
 */
#include "content/PayloadKind.h"

#include <gtest/gtest.h>

using namespace velmora;

TEST(PayloadKind, VocabularyInPickerOrder)
{
    struct Row {
        QString stored, title, symbol;
    };
    const Row rows[] = {
        {u"link"_qs, u"Link"_qs, u"link"_qs},
        {u"text"_qs, u"Text"_qs, u"text.alignleft"_qs},
        {u"wifi"_qs, u"Wi-Fi"_qs, u"wifi"_qs},
        {u"contact"_qs, u"Contact"_qs, u"person.crop.square"_qs},
        {u"email"_qs, u"Email"_qs, u"envelope"_qs},
        {u"sms"_qs, u"Message"_qs, u"message"_qs},
        {u"phone"_qs, u"Phone"_qs, u"phone"_qs},
        {u"location"_qs, u"Location"_qs, u"mappin.and.ellipse"_qs},
    };
    // The row count must match allPayloadKinds, so a newly added kind fails here until it gets a
    // row. Rows are compared by position, which fixes the order.
    ASSERT_EQ(std::size(rows), allPayloadKinds.size());
    for (std::size_t i = 0; i < allPayloadKinds.size(); ++i) {
        const PayloadKind kind = allPayloadKinds[i];
        SCOPED_TRACE(rows[i].stored.toStdString());
        EXPECT_EQ(storedValue(kind), rows[i].stored);
        EXPECT_EQ(title(kind), rows[i].title);
        EXPECT_EQ(symbolName(kind), rows[i].symbol);
        // Reading the stored value back must give the same kind, which makes storedValue and
        // fromStoredValue inverses for each kind.
        EXPECT_EQ(fromStoredValue<PayloadKind>(rows[i].stored), kind);
    }
}

TEST(PayloadKind, StoredValuesAreExact)
{
    // A different case, a leading space, an empty string and another word for a link are all
    // rejected: there is no trimming or folding.
    for (const QString &text : {u"Link"_qs, u" link"_qs, u""_qs, u"url"_qs})
        EXPECT_FALSE(fromStoredValue<PayloadKind>(text).has_value()) << text.toStdString();

    EXPECT_EQ(storedValue(WiFiFields::Security::wpa), u"WPA"_qs);
    EXPECT_EQ(storedValue(WiFiFields::Security::wep), u"WEP"_qs);
    EXPECT_EQ(storedValue(WiFiFields::Security::none), u"nopass"_qs);
    // Each security type must round trip through its stored value.
    for (WiFiFields::Security s : allSecurities)
        EXPECT_EQ(fromStoredValue<WiFiFields::Security>(storedValue(s)), s);
    // The lower-case, alternative and empty spellings are rejected, so "WPA" is accepted but "wpa"
    // is not.
    for (const QString &text : {u"wpa"_qs, u"none"_qs, u"WPA2"_qs, u""_qs})
        EXPECT_FALSE(fromStoredValue<WiFiFields::Security>(text).has_value()) << text.toStdString();
}
