/*
 * Table-driven tests of how a payload becomes the text a symbol carries, and of the text helpers
 * underneath. Each row fills a default QRPayload through a lambda and compares encodedText with
 * the expected string. The same row also requires hasContent to be true exactly when that string
 * is non-empty, so the two functions cannot disagree about what counts as content. Rows that set
 * only link fields rely on the default kind being link. The Summary test reuses the same rows to
 * check the title shown for a payload. Further tests pin the percent-encoding sets, coordinate
 * acceptance, vCard and Wi-Fi escaping, and the blank, white-space and line-splitting rules.
 */
#include "content/PayloadEncoding.h"
#include "content/PayloadSummary.h"
#include "content/TextClasses.h"

#include <gtest/gtest.h>

#include <functional>

using namespace velmora;

namespace {

// Also used by the Summary test, where expected holds the summary title instead of the encoded
// text.
struct EncodingRow {
    const char *name;
    std::function<void(QRPayload &)> fill;
    QString expected;
};

// Starts from a default payload, so any field the fill lambda leaves alone keeps its default, kind
// included.
QRPayload make(const std::function<void(QRPayload &)> &fill)
{
    QRPayload p;
    fill(p);
    return p;
}

// Brace assignment fills ssid, password, security and hidden in that member order.
void wifi(QRPayload &p, const QString &ssid, WiFiFields::Security security,
          const QString &password = {}, bool hidden = false)
{
    p.kind = PayloadKind::wifi;
    p.wifi = {ssid, password, security, hidden};
}

// Brace assignment fills latitude, longitude and label in that order; all three stay raw text.
void location(QRPayload &p, const QString &lat, const QString &lon, const QString &label = {})
{
    p.kind = PayloadKind::location;
    p.location = {lat, lon, label};
}

// Expected cards are joined with LF only; a raw CR inside a value shows up as it is, as in the
// full-contact row.
QString vcard(const QStringList &lines)
{
    return lines.join(u'\n');
}

using S = WiFiFields::Security;

} // namespace

TEST(PayloadEncoding, EncodedTextPerKind)
{
    const EncodingRow rows[] = {
        // Links
        {"link without scheme, spaces around", [](QRPayload &p) { p.link.url = u"  example.com/a \n"_qs; },
         u"https://example.com/a"_qs},
        {"link with upper-case scheme", [](QRPayload &p) { p.link.url = u"HTTPS://Example.com"_qs; },
         u"HTTPS://Example.com"_qs},
        {"host and port read as scheme", [](QRPayload &p) { p.link.url = u"localhost:8080"_qs; },
         u"localhost:8080"_qs},
        {"scheme must start with a letter", [](QRPayload &p) { p.link.url = u"1password.com:443"_qs; },
         u"https://1password.com:443"_qs},
        {"link of spaces and unicode white space",
         [](QRPayload &p) { p.link.url = u" \u00A0\u2028\t "_qs; }, QString()},
        // Text
        {"text of three spaces", [](QRPayload &p) { p.kind = PayloadKind::text; p.text.body = u"   "_qs; },
         u"   "_qs},
        {"empty text", [](QRPayload &p) { p.kind = PayloadKind::text; }, QString()},
        // Wi-Fi
        {"wifi WPA with semicolon in ssid", [](QRPayload &p) { wifi(p, u"Cafe;Bar"_qs, S::wpa); },
         u"WIFI:T:WPA;S:Cafe\\;Bar;;"_qs},
        {"wifi open network drops typed password",
         [](QRPayload &p) { wifi(p, u"Home"_qs, S::none, u"secret"_qs); }, u"WIFI:T:nopass;S:Home;;"_qs},
        {"wifi WEP hidden", [](QRPayload &p) { wifi(p, u"Home"_qs, S::wep, {}, true); },
         u"WIFI:T:WEP;S:Home;H:true;;"_qs},
        {"wifi ssid of three spaces", [](QRPayload &p) { wifi(p, u"   "_qs, S::wpa, u"pw"_qs); }, QString()},
        {"wifi password escaped and untrimmed, ssid trimmed",
         [](QRPayload &p) { wifi(p, u"  Home "_qs, S::wpa, u" p:a;ss "_qs, true); },
         u"WIFI:T:WPA;S:Home;P: p\\:a\\;ss ;H:true;;"_qs},
        {"wifi escapes quotes and separators, not the apostrophe",
         [](QRPayload &p) { wifi(p, u"\u201CJo\u2019s\u201D \"a\\b\",c:d"_qs, S::wep, u"x"_qs); },
         u"WIFI:T:WEP;S:\\\u201CJo\u2019s\\\u201D \\\"a\\\\b\\\"\\,c\\:d;P:x;;"_qs},
        // Contact
        {"contact with only a first name", [](QRPayload &p) { p.kind = PayloadKind::contact; p.contact.firstName = u"Ann"_qs; },
         vcard({u"BEGIN:VCARD"_qs, u"VERSION:3.0"_qs, u"N:;Ann;;;"_qs, u"FN:Ann"_qs, u"END:VCARD"_qs})},
        {"contact with only a phone", [](QRPayload &p) { p.kind = PayloadKind::contact; p.contact.phone = u"555"_qs; },
         vcard({u"BEGIN:VCARD"_qs, u"VERSION:3.0"_qs, u"N:;;;;"_qs, u"TEL;TYPE=CELL:555"_qs, u"END:VCARD"_qs})},
        {"contact with only a note, title and address",
         [](QRPayload &p) {
             // Note, job title and address alone are not content, and the last name is only tab
             // and ideographic space, so the card encodes to nothing.
             p.kind = PayloadKind::contact;
             p.contact.note = u"n"_qs;
             p.contact.jobTitle = u"t"_qs;
             p.contact.address = u"a"_qs;
             p.contact.lastName = u" \t\u3000"_qs;
         },
         QString()},
        {"contact first name keeps spaces in N only",
         [](QRPayload &p) { p.kind = PayloadKind::contact; p.contact.firstName = u" Ann "_qs; p.contact.lastName = u"Lee"_qs; },
         vcard({u"BEGIN:VCARD"_qs, u"VERSION:3.0"_qs, u"N:Lee; Ann ;;;"_qs, u"FN:Ann Lee"_qs, u"END:VCARD"_qs})},
        {"contact line break alone is content",
         [](QRPayload &p) { p.kind = PayloadKind::contact; p.contact.email = u"\n"_qs; },
         vcard({u"BEGIN:VCARD"_qs, u"VERSION:3.0"_qs, u"N:;;;;"_qs, u"EMAIL;TYPE=INTERNET:\\n"_qs, u"END:VCARD"_qs})},
        {"contact website of white space still gives its line",
         [](QRPayload &p) { p.kind = PayloadKind::contact; p.contact.firstName = u"Ann"_qs; p.contact.website = u" \n"_qs; },
         vcard({u"BEGIN:VCARD"_qs, u"VERSION:3.0"_qs, u"N:;Ann;;;"_qs, u"FN:Ann"_qs, u"URL:"_qs, u"END:VCARD"_qs})},
        {"contact every field, in order",
         [](QRPayload &p) {
             p.kind = PayloadKind::contact;
             p.contact = {u"Ann"_qs, u"Lee, Jr"_qs, u"Acme; Inc"_qs, u"CEO"_qs, u"+1 555"_qs,
                          u"ann@acme.test"_qs, u" acme.test/a,b "_qs, u"1 Main St\\2"_qs, u";\n\r"_qs};
         },
         vcard({u"BEGIN:VCARD"_qs, u"VERSION:3.0"_qs, u"N:Lee\\, Jr;Ann;;;"_qs, u"FN:Ann Lee\\, Jr"_qs,
                u"ORG:Acme\\; Inc"_qs, u"TITLE:CEO"_qs, u"TEL;TYPE=CELL:+1 555"_qs,
                u"EMAIL;TYPE=INTERNET:ann@acme.test"_qs, u"URL:https://acme.test/a\\,b"_qs,
                u"ADR;TYPE=HOME:;;1 Main St\\\\2;;;;"_qs, u"NOTE:\\;\\n\r"_qs, u"END:VCARD"_qs})},
        // E-mail
        {"email subject and body encoded",
         [](QRPayload &p) { p.kind = PayloadKind::email; p.email = {u"x"_qs, u"Hi there"_qs, u"a&b"_qs}; },
         u"mailto:x?subject=Hi%20there&body=a%26b"_qs},
        {"email subject of one space", [](QRPayload &p) { p.kind = PayloadKind::email; p.email = {u"x"_qs, u" "_qs, {}}; },
         u"mailto:x?subject=%20"_qs},
        {"email body only, address trimmed, emoji as four bytes",
         [](QRPayload &p) { p.kind = PayloadKind::email; p.email = {u" a@b.test\n"_qs, {}, u"ok? \U0001F600\n"_qs}; },
         u"mailto:a@b.test?body=ok%3F%20%F0%9F%98%80%0A"_qs},
        {"email without address", [](QRPayload &p) { p.kind = PayloadKind::email; p.email = {u" "_qs, u"s"_qs, u"b"_qs}; },
         QString()},
        // SMS and phone
        {"sms without message", [](QRPayload &p) { p.kind = PayloadKind::sms; p.sms.number = u"555"_qs; }, u"SMSTO:555"_qs},
        {"sms message copied as typed",
         [](QRPayload &p) { p.kind = PayloadKind::sms; p.sms = {u" 555 "_qs, u" hi: there; "_qs}; },
         u"SMSTO:555: hi: there; "_qs},
        {"sms without number", [](QRPayload &p) { p.kind = PayloadKind::sms; p.sms = {u"\t"_qs, u"hi"_qs}; }, QString()},
        {"phone keeps inner spaces", [](QRPayload &p) { p.kind = PayloadKind::phone; p.phone.number = u" +44 20 7946 \n"_qs; },
         u"tel:+44 20 7946"_qs},
        {"phone of spaces", [](QRPayload &p) { p.kind = PayloadKind::phone; p.phone.number = u"  "_qs; }, QString()},
        // Location
        {"location with label", [](QRPayload &p) { location(p, u"38.8977"_qs, u"-77.0365"_qs, u"The Studio"_qs); },
         u"geo:38.8977,-77.0365?q=38.8977,-77.0365(The%20Studio)"_qs},
        {"location with decimal comma", [](QRPayload &p) { location(p, u"38,8977"_qs, u"-77.0365"_qs); }, QString()},
        {"location trims blanks, keeps text as typed",
         [](QRPayload &p) { location(p, u" \t+38.90\u00A0"_qs, u"-7.7e1 "_qs); }, u"geo:+38.90,-7.7e1"_qs},
        {"location label keeps accents, encodes ampersand",
         [](QRPayload &p) { location(p, u"1"_qs, u"2"_qs, u"Café & Ørsted_1~\u0301"_qs); },
         u"geo:1,2?q=1,2(Café%20%26%20Ørsted_1~\u0301)"_qs},
        {"location label emoji as four bytes", [](QRPayload &p) { location(p, u"1"_qs, u"2"_qs, u"\U0001F3E0"_qs); },
         u"geo:1,2?q=1,2(%F0%9F%8F%A0)"_qs},
        {"latitude out of range still encodes", [](QRPayload &p) { location(p, u"200"_qs, u"0"_qs); }, u"geo:200,0"_qs},
        {"line break around a coordinate is not trimmed", [](QRPayload &p) { location(p, u"1\n"_qs, u"2"_qs); }, QString()},
        {"one coordinate missing", [](QRPayload &p) { location(p, u"1"_qs, u""_qs, u"x"_qs); }, QString()},
        {"non-finite coordinate", [](QRPayload &p) { location(p, u"nan"_qs, u"inf"_qs); }, QString()},
    };
    for (const EncodingRow &row : rows) {
        SCOPED_TRACE(row.name);
        const QRPayload payload = make(row.fill);
        EXPECT_EQ(encodedText(payload), row.expected);
        // hasContent must agree with the encoder row by row, including rows whose only content is
        // white space that is kept.
        EXPECT_EQ(hasContent(payload), !row.expected.isEmpty());
    }
}

// Fields of other kinds stay in the payload, but only the current kind is encoded. With the kind
// switched to phone and no number, the result is empty despite the filled link and text.
TEST(PayloadEncoding, OnlyTheCurrentKindIsEncoded)
{
    QRPayload p;
    p.text.body = u"typed under text"_qs;
    p.link.url = u"example.com"_qs;
    EXPECT_EQ(encodedText(p), u"https://example.com"_qs);
    p.kind = PayloadKind::phone;
    EXPECT_EQ(encodedText(p), QString());
    p.kind = PayloadKind::text;
    EXPECT_EQ(encodedText(p), u"typed under text"_qs);
}

// Titles come from stored text without encoding. A link is shown untrimmed, and text shows its
// first non-empty line. A contact uses its names, then its organisation, then a fixed label. A
// location uses its label, or both coordinates joined by ", ", so "1,5" and " 2" give "1,5,  2".
// Each blank kind falls back to its own fixed label.
TEST(PayloadEncoding, Summary)
{
    const EncodingRow rows[] = {
        {"empty link", [](QRPayload &) {}, u"Empty link"_qs},
        {"link as stored", [](QRPayload &p) { p.link.url = u" x.org "_qs; }, u" x.org "_qs},
        {"empty text", [](QRPayload &p) { p.kind = PayloadKind::text; }, u"Empty text"_qs},
        {"text after two empty lines", [](QRPayload &p) { p.kind = PayloadKind::text; p.text.body = u"\n\r\nthird\nfourth"_qs; },
         u"third"_qs},
        {"text split at unicode line breaks", [](QRPayload &p) { p.kind = PayloadKind::text; p.text.body = u"\u2028\u0085 a \u2029b"_qs; },
         u" a "_qs},
        {"text of line breaks only", [](QRPayload &p) { p.kind = PayloadKind::text; p.text.body = u"\r\n\n"_qs; },
         u"\r\n\n"_qs},
        {"wifi", [](QRPayload &p) { p.kind = PayloadKind::wifi; p.wifi.ssid = u"Home"_qs; }, u"Home"_qs},
        {"wifi blank", [](QRPayload &p) { p.kind = PayloadKind::wifi; }, u"Wi-Fi network"_qs},
        {"contact names", [](QRPayload &p) { p.kind = PayloadKind::contact; p.contact.lastName = u"Lee"_qs; p.contact.organization = u"Acme"_qs; },
         u"Lee"_qs},
        {"contact both names", [](QRPayload &p) { p.kind = PayloadKind::contact; p.contact.firstName = u"Ann"_qs; p.contact.lastName = u"Lee"_qs; },
         u"Ann Lee"_qs},
        {"contact organisation", [](QRPayload &p) { p.kind = PayloadKind::contact; p.contact.organization = u"Acme"_qs; }, u"Acme"_qs},
        {"contact blank", [](QRPayload &p) { p.kind = PayloadKind::contact; p.contact.phone = u"555"_qs; }, u"Contact card"_qs},
        {"email blank", [](QRPayload &p) { p.kind = PayloadKind::email; }, u"Email"_qs},
        {"sms blank", [](QRPayload &p) { p.kind = PayloadKind::sms; }, u"Message"_qs},
        {"phone", [](QRPayload &p) { p.kind = PayloadKind::phone; p.phone.number = u"555"_qs; }, u"555"_qs},
        {"phone blank", [](QRPayload &p) { p.kind = PayloadKind::phone; }, u"Phone"_qs},
        {"location label", [](QRPayload &p) { location(p, u"1"_qs, u"2"_qs, u"Home"_qs); }, u"Home"_qs},
        {"location coordinates as typed", [](QRPayload &p) { location(p, u"1,5"_qs, u" 2"_qs); }, u"1,5,  2"_qs},
        {"location one coordinate", [](QRPayload &p) { location(p, u"1"_qs, {}); }, u"Location"_qs},
    };
    for (const EncodingRow &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(summary(make(row.fill)), row.expected);
    }
}

// Encoding works per Unicode scalar on its UTF-8 bytes. An emoji stays one four-byte sequence, and
// a lone surrogate becomes the replacement character's three bytes.
TEST(PayloadEncoding, PercentEncodingWorksOnScalars)
{
    struct Row {
        const char *name;
        QString value;
        PercentEncodingSet set;
        QString expected;
    };
    // The email query set keeps URI punctuation but encodes space and the query syntax (&, +, =,
    // ?, #, %), plus CR and LF. The label set keeps letters, marks and digits of any script and
    // encodes ASCII punctuation.
    const Row rows[] = {
        {"email set keeps its punctuation", u"aZ9-._~!$'()*,;:@/"_qs, PercentEncodingSet::emailQuery,
         u"aZ9-._~!$'()*,;:@/"_qs},
        {"email set encodes query syntax", u" &+=?#%\r\n"_qs, PercentEncodingSet::emailQuery,
         u"%20%26%2B%3D%3F%23%25%0D%0A"_qs},
        {"email set encodes non-ASCII", u"é€\U0001F600"_qs, PercentEncodingSet::emailQuery,
         u"%C3%A9%E2%82%AC%F0%9F%98%80"_qs},
        {"label set keeps letters, marks, digits", u"日本e\u0301٣²"_qs, PercentEncodingSet::locationLabel,
         u"日本e\u0301٣²"_qs},
        {"label set encodes punctuation", u"a/b(c)'!,"_qs, PercentEncodingSet::locationLabel,
         u"a%2Fb%28c%29%27%21%2C"_qs},
        {"supplementary letter stays whole", u"\U00010400"_qs, PercentEncodingSet::locationLabel,
         u"\U00010400"_qs},
        {"unpaired surrogate as replacement character", QString(QChar(0xD83D)) + u"a"_qs,
         PercentEncodingSet::locationLabel, u"%EF%BF%BDa"_qs},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(percentEncoded(row.value, row.set), row.expected);
    }
}

TEST(PayloadEncoding, CoordinateCheck)
{
    struct Row {
        QString text;
        bool accepted;
    };
    // clang-format off
    const Row rows[] = {
        {u"0"_qs, true},       {u"-77.0365"_qs, true},  {u"+.5"_qs, true},      {u"5."_qs, true},
        {u"1e5"_qs, true},     {u"1.5E-3"_qs, true},    {u"200"_qs, true},      {u""_qs, false},
        {u" 1"_qs, false},     {u"\t1"_qs, false},      {u"\n1"_qs, false},     {u"1 "_qs, false},
        {u"38,8977"_qs, false}, {u"38.9°"_qs, false},   {u"38.9N"_qs, false},   {u"1e"_qs, false},
        {u"."_qs, false},      {u"--1"_qs, false},      {u"nan"_qs, false},     {u"-inf"_qs, false},
        {u"infinity"_qs, false}, {u"0x1p3"_qs, false},  {QString(QChar(0)) + u"1"_qs, false},
        {u"1"_qs + QChar(0) + u"2"_qs, false},          {u"١٢"_qs, false},
    };
    // clang-format on
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(isValidCoordinate(row.text), row.accepted);
    }
}

TEST(PayloadEncoding, VCardAndWiFiEscapes)
{
    // Backslash, semicolon, comma and LF are escaped in vCard values, while CR passes through.
    // Text that already reads "\n" gets its backslash doubled, so it cannot turn into a line
    // break.
    EXPECT_EQ(escapeVCardValue(u"a\\;b,c\nd\r"_qs), u"a\\\\\\;b\\,c\\nd\r"_qs);
    EXPECT_EQ(escapeVCardValue(u"\\n"_qs), u"\\\\n"_qs);
    // Wi-Fi values escape backslash, semicolon, comma, colon, and both the straight and curly
    // double quotes; apostrophes, curly or straight, stay as they are.
    EXPECT_EQ(escapeWiFiValue(u"\\;,:\"\u201C\u201D'\u2019 x"_qs),
              u"\\\\\\;\\,\\:\\\"\\\u201C\\\u201D'\u2019 x"_qs);
}

TEST(TextClasses, BlanksWhiteSpaceAndLines)
{
    // Zs and tab are blanks; line breaks are white space but not blanks;
    // format characters such as the zero-width space are neither.
    for (char32_t c : {U' ', U'\t', U'\u00A0', U'\u2003', U'\u3000', U'\u202F'}) {
        EXPECT_TRUE(isBlank(c)) << unsigned(c);
        EXPECT_TRUE(isWhiteSpace(c)) << unsigned(c);
    }
    for (char32_t c : {U'\n', U'\v', U'\f', U'\r', U'\u0085', U'\u2028', U'\u2029'}) {
        EXPECT_FALSE(isBlank(c)) << unsigned(c);
        EXPECT_TRUE(isWhiteSpace(c)) << unsigned(c);
    }
    // U+180E and the byte order mark count as neither blank nor white space.
    for (char32_t c : {U'\u200B', U'\uFEFF', U'\u001F', U'x', U'\u180E'}) {
        EXPECT_FALSE(isWhiteSpace(c)) << unsigned(c);
    }

    // Blank trimming stops at line breaks: the trailing space and no-break space go, the "\n"
    // before them stays.
    EXPECT_EQ(trimmedBlanks(u"\t \u3000a \nb\n \u00A0"_qs), u"a \nb\n"_qs);
    // White-space trimming also removes line breaks, including CRLF and U+2029, but inner ones
    // stay.
    EXPECT_EQ(trimmedWhiteSpace(u"\u2029\t a \nb\r\n"_qs), u"a \nb"_qs);
    EXPECT_EQ(trimmedWhiteSpace(u" \n "_qs), QString());

    // CRLF is one break and "\r\r" gives an empty line between. A trailing U+2028 adds a final
    // empty element, and an empty string gives one empty line rather than none.
    EXPECT_EQ(splitLines(u"a\r\nb\r\rc\u2028"_qs), (QStringList{u"a"_qs, u"b"_qs, u""_qs, u"c"_qs, u""_qs}));
    EXPECT_EQ(splitLines(QString()), QStringList{QString()});
}
