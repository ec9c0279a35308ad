#include "content/PayloadKind.h"

#include <gtest/gtest.h>

using namespace velmora;

TEST(PayloadKind, VocabularyInPickerOrder)
{
    struct Row {
        QString raw, title, symbol;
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
    ASSERT_EQ(std::size(rows), allPayloadKinds.size());
    for (std::size_t i = 0; i < allPayloadKinds.size(); ++i) {
        const PayloadKind kind = allPayloadKinds[i];
        SCOPED_TRACE(rows[i].raw.toStdString());
        EXPECT_EQ(rawValue(kind), rows[i].raw);
        EXPECT_EQ(title(kind), rows[i].title);
        EXPECT_EQ(symbolName(kind), rows[i].symbol);
        EXPECT_EQ(payloadKindFromRawValue(rows[i].raw), kind);
    }
}

TEST(PayloadKind, RawValuesAreExact)
{
    for (const QString &raw : {u"Link"_qs, u" link"_qs, u""_qs, u"url"_qs})
        EXPECT_FALSE(payloadKindFromRawValue(raw).has_value()) << raw.toStdString();

    EXPECT_EQ(rawValue(WiFiFields::Security::wpa), u"WPA"_qs);
    EXPECT_EQ(rawValue(WiFiFields::Security::wep), u"WEP"_qs);
    EXPECT_EQ(rawValue(WiFiFields::Security::none), u"nopass"_qs);
    for (WiFiFields::Security s : allSecurities)
        EXPECT_EQ(securityFromRawValue(rawValue(s)), s);
    for (const QString &raw : {u"wpa"_qs, u"none"_qs, u"WPA2"_qs, u""_qs})
        EXPECT_FALSE(securityFromRawValue(raw).has_value()) << raw.toStdString();
}
