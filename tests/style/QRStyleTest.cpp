/*
 * Tests the style model's value semantics: hexString's channel formatting, equality and qHash
 * across QRStyle's fields, LogoBytes's content comparison and its deferred Base64 decoding, signed
 * zeros, and the stored and display names of the shape enums. Equality and hashing are checked
 * together throughout, since styles that compare equal must hash alike.
 */
#include "style/QRStyle.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace velmora {
namespace {

TEST(StyleModel, HexStringClampsAndRoundsEachChannel)
{
    struct Row {
        const char *name;
        RGBAColor color;
        const char *hex;
    };
    // Each channel is clamped to 0…1, scaled by 255 and rounded: 127.49 stays 7F, NaN gives 00,
    // infinity FF, and alpha is not written.
    const Row rows[] = {
        {"default foreground", {0.07, 0.07, 0.09, 1}, "#121217"},
        {"out of range clamps, half rounds up", {1.2, 0.5, -0.1, 1}, "#FF8000"},
        {"alpha is left out", {1, 1, 1, 0}, "#FFFFFF"},
        {"just under a half rounds down", {127.49 / 255, 0, 0, 1}, "#7F0000"},
        {"NaN reads as nothing", {std::numeric_limits<double>::quiet_NaN(), 1, 0, 1}, "#00FF00"},
        {"infinity clamps to full", {std::numeric_limits<double>::infinity(), 0, 0, 1}, "#FF0000"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(hexString(row.color), QString::fromLatin1(row.hex));
    }
}

TEST(StyleModel, EqualityAndHashCoverEveryField)
{
    // Each row changes one field from the default; a new QRStyle field needs a row here and must
    // take part in both operator== and qHash.
    const QRStyle base;
    struct Row {
        const char *name;
        std::function<void(QRStyle &)> change;
    };
    const Row rows[] = {
        {"foreground", [](QRStyle &s) { s.foreground.blue = 0.1; }},
        {"background alpha", [](QRStyle &s) { s.background.alpha = 0.5; }},
        {"transparentBackground", [](QRStyle &s) { s.transparentBackground = true; }},
        {"gradientEnabled", [](QRStyle &s) { s.gradientEnabled = true; }},
        {"foregroundEnd", [](QRStyle &s) { s.foregroundEnd.red = 0; }},
        {"gradientAngle", [](QRStyle &s) { s.gradientAngle = 90; }},
        {"moduleShape", [](QRStyle &s) { s.moduleShape = ModuleShape::dot; }},
        {"eyeShape", [](QRStyle &s) { s.eyeShape = EyeShape::leaf; }},
        {"correction", [](QRStyle &s) { s.correction = Correction::high; }},
        {"quietZone", [](QRStyle &s) { s.quietZone = 2; }},
        {"empty logo is still a logo", [](QRStyle &s) { s.logoData = QByteArray(); }},
        {"logoScale", [](QRStyle &s) { s.logoScale = 0.3; }},
        {"logoPadding", [](QRStyle &s) { s.logoPadding = 0.03; }},
        {"logoCornerRadius", [](QRStyle &s) { s.logoCornerRadius = 0; }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QRStyle changed = base;
        row.change(changed);
        EXPECT_NE(changed, base);
        EXPECT_NE(qHash(changed), qHash(base));
    }
}

TEST(StyleModel, LogoBytesCompareByContent)
{
    QRStyle a;
    QRStyle b;
    // The explicit length 8 keeps all eight bytes of the literal.
    a.logoData = QByteArray("\x89PNG-one", 8);
    QByteArray bytes("\x89PNG", 4);
    bytes.append("-one");
    b.logoData = bytes; // built another way, same bytes
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));

    (*b.logoData)[7] = 'f';
    // The edit through the dereference changed the last byte, so content now differs.
    EXPECT_NE(a, b);

    QRStyle empty;
    empty.logoData = QByteArray();
    // An empty byte array still counts as a logo; only the default has none.
    EXPECT_TRUE(empty.hasLogo());
    EXPECT_FALSE(QRStyle().hasLogo());
}

// A logo read from a record keeps its Base64 text until drawn; it must accept,
// refuse, decode and write back exactly as decoding it at once did.
TEST(StyleModel, LogoTextDecodesLaterAsStrictBase64Would)
{
    // Padded, unpadded, wrongly padded, non-alphabet, trailing-newline and joined texts; each must
    // be accepted or refused exactly as Qt's strict decoder does.
    const char *texts[] = {
        "",
        "QUI=",
        "QUJD",
        "+/+/",
        "iVBORw0KGgoA/w==",
        "QUJ=",
        "QR==",
        "QUI",
        "QQ",
        "@@@@",
        "QUI=\n",
        "Q===",
        "QU=I",
        "====",
        "QUJDRA==QUI=",
    };
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        const auto strict = QByteArray::fromBase64Encoding(QByteArray(text), QByteArray::AbortOnBase64DecodingErrors);
        const std::optional<LogoBytes> logo = LogoBytes::fromBase64(QByteArray(text));
        ASSERT_EQ(logo.has_value(), bool(strict));
        if (!logo)
            continue;
        // Bytes, re-encoded text, equality and hash must all match a LogoBytes built from the
        // decoded bytes.
        EXPECT_EQ(**logo, strict.decoded);
        EXPECT_EQ(logo->toBase64(), strict.decoded.toBase64());
        EXPECT_EQ(*logo, LogoBytes(strict.decoded));
        EXPECT_EQ(qHash(*logo), qHash(LogoBytes(strict.decoded)));
    }

    // Copies share the text; changing one copy's bytes leaves the others.
    QRStyle read;
    read.logoData = *LogoBytes::fromBase64("QUJD");
    QRStyle copy = read;
    (*copy.logoData)[0] = 'X';
    // Writing through one copy leaves the other's bytes and text as they were.
    EXPECT_EQ(*read.logoData, QByteArray("ABC"));
    EXPECT_EQ(*copy.logoData, QByteArray("XBC"));
    // The edited copy re-encodes from its new bytes.
    EXPECT_EQ(copy.logoData.toBase64(), QByteArray("WEJD"));
    EXPECT_NE(read, copy);
    // No logo differs from an empty logo and equals an empty optional.
    EXPECT_NE(LogoBytes(), LogoBytes(QByteArray()));
    EXPECT_EQ(LogoBytes(), std::optional<QByteArray>());
}

TEST(StyleModel, SignedZeroesAreEqualAndHashAlike)
{
    QRStyle a;
    QRStyle b;
    a.gradientAngle = 0.0;
    b.gradientAngle = -0.0;
    a.foreground.red = 0.0;
    b.foreground.red = -0.0;
    // -0.0 == 0.0 holds for doubles, and the hashes must agree too, though the two zeros differ in
    // their bit patterns.
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
}

TEST(StyleModel, ShapeNamesRoundTripAndRejectOtherText)
{
    const char *moduleNames[] = {"square", "rounded", "dot", "diamond"};
    const char *moduleTitles[] = {"Square", "Rounded", "Dot", "Diamond"};
    // Name arrays are matched by position, so allModuleShapes must list the shapes in this order.
    for (std::size_t i = 0; i < allModuleShapes.size(); ++i) {
        SCOPED_TRACE(moduleNames[i]);
        EXPECT_EQ(storedValue(allModuleShapes[i]), QLatin1String(moduleNames[i]));
        EXPECT_EQ(displayName(allModuleShapes[i]), QLatin1String(moduleTitles[i]));
        EXPECT_EQ(fromStoredValue<ModuleShape>(QLatin1String(moduleNames[i])), allModuleShapes[i]);
    }
    const char *eyeNames[] = {"square", "rounded", "circle", "leaf"};
    const char *eyeTitles[] = {"Square", "Rounded", "Circle", "Leaf"};
    for (std::size_t i = 0; i < allEyeShapes.size(); ++i) {
        SCOPED_TRACE(eyeNames[i]);
        EXPECT_EQ(storedValue(allEyeShapes[i]), QLatin1String(eyeNames[i]));
        EXPECT_EQ(displayName(allEyeShapes[i]), QLatin1String(eyeTitles[i]));
        EXPECT_EQ(fromStoredValue<EyeShape>(QLatin1String(eyeNames[i])), allEyeShapes[i]);
    }
    // Parsing is exact: another case, a trailing space, empty text and an unknown name are
    // refused.
    for (const char *bad : {"Square", "circle ", "", "hexagon"})
        EXPECT_FALSE(fromStoredValue<ModuleShape>(QLatin1String(bad))) << bad;
    // A name from the other enum is refused too.
    EXPECT_FALSE(fromStoredValue<EyeShape>(QStringLiteral("dot")));
    EXPECT_FALSE(fromStoredValue<ModuleShape>(QStringLiteral("leaf")));
}

} // namespace
} // namespace velmora
