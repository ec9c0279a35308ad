/*
 * Pins down the nine samples that makeSamples builds. It checks names, kinds, colours, shapes and
 * correction per row, and timestamps one minute apart. It also checks each kind's encoded text,
 * fresh ids on every call, and that the bundled logo is optional. The last test unregisters the
 * application's resources to show that the samples still build without the logo, then registers
 * them again.
 */
#include "LibraryTestSupport.h"

#include "content/PayloadEncoding.h"
#include "library/SampleLibrary.h"

#include <QImage>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

// Resource registration works only outside any namespace.
static void dropResources() { Q_CLEANUP_RESOURCE(velmora); }
// Registers the resources again after the logo-less check, so later tests in the same process
// still find them.
static void restoreResources() { Q_INIT_RESOURCE(velmora); }

namespace velmora {
namespace {

// The rows follow makeSamples' output order. A null gradientEnd means the gradient is off and the
// end colour keeps the default.
TEST(SampleLibrary, NineSamplesAsTabled)
{
    struct Row {
        const char *name;
        PayloadKind kind;
        RGBAColor foreground;
        RGBAColor background;
        std::optional<RGBAColor> gradientEnd;
        ModuleShape modules;
        EyeShape eyes;
        Correction correction;
    };
    const RGBAColor white{1, 1, 1, 1};
    const RGBAColor ink{0.07, 0.07, 0.09, 1};
    // clang-format off
    const Row rows[] = {
        {"My Quillo", PayloadKind::link, {0.6581473214285714, 0.286487657563025, 0, 1},
         {0.9921568627450981, 0.9019607843137254, 0.5411764705882353, 1},
         RGBAColor{0.26780133928571426, 0.10971594759398413, 0, 1}, ModuleShape::square, EyeShape::square,
         Correction::quartile},
        {"Portfolio", PayloadKind::link, {0.353, 0.361, 0.902, 1}, {0.929, 0.918, 1, 1}, RGBAColor{0.552, 0.247, 0.631, 1},
         ModuleShape::rounded, EyeShape::circle, Correction::medium},
        {"Studio Wi-Fi", PayloadKind::wifi, {0.048, 0.532, 0.485, 1}, {0.89, 0.961, 0.937, 1}, std::nullopt,
         ModuleShape::dot, EyeShape::rounded, Correction::medium},
        {"Zezora Zuzar", PayloadKind::contact, ink, white, std::nullopt, ModuleShape::square, EyeShape::leaf,
         Correction::medium},
        {"Say hello", PayloadKind::email, {0.711, 0.27, 0.204, 1}, {1, 0.945, 0.89, 1}, std::nullopt,
         ModuleShape::rounded, EyeShape::rounded, Correction::medium},
        {"Table 12", PayloadKind::text, ink, white, std::nullopt, ModuleShape::diamond, EyeShape::square,
         Correction::medium},
        {"The Studio", PayloadKind::location, {0.048, 0.532, 0.485, 1}, {0.902, 0.933, 0.976, 1},
         RGBAColor{0.353, 0.361, 0.902, 1}, ModuleShape::dot, EyeShape::circle, Correction::medium},
        {"Support line", PayloadKind::phone, {0.106, 0.165, 0.29, 1}, {0.914, 0.925, 0.945, 1}, std::nullopt,
         ModuleShape::square, EyeShape::rounded, Correction::medium},
        {"Text the desk", PayloadKind::sms, {0.552, 0.247, 0.631, 1}, {0.992, 0.925, 0.937, 1}, std::nullopt,
         ModuleShape::rounded, EyeShape::rounded, Correction::medium},
    };
    // clang-format on
    const QDateTime now = testing::utc("2025-05-05T10:00:00Z");
    const QList<SavedCode> samples = makeSamples(now);
    ASSERT_EQ(samples.size(), 9);
    const QRStyle plain;
    for (int k = 0; k < 9; ++k) {
        const Row &row = rows[k];
        const SavedCode &sample = samples.at(k);
        SCOPED_TRACE(row.name);
        EXPECT_EQ(sample.name, QString::fromUtf8(row.name));
        EXPECT_EQ(sample.payload.kind, row.kind);
        // Sample k is k minutes older than now: sample 3 is stamped 09:57 against 10:00.
        EXPECT_EQ(sample.createdAt, now.addSecs(-60 * k));
        EXPECT_EQ(sample.updatedAt, sample.createdAt);
        const QRStyle &style = sample.style;
        EXPECT_EQ(style.foreground, row.foreground);
        EXPECT_EQ(style.background, row.background);
        EXPECT_EQ(style.gradientEnabled, row.gradientEnd.has_value());
        EXPECT_EQ(style.foregroundEnd, row.gradientEnd.value_or(plain.foregroundEnd));
        EXPECT_EQ(style.moduleShape, row.modules);
        EXPECT_EQ(style.eyeShape, row.eyes);
        EXPECT_EQ(style.correction, row.correction);
        // Only sample 5 ("Table 12") has a transparent background. Only sample 0 carries a logo,
        // with scale 0.26 against 0.22 for the rest.
        EXPECT_EQ(style.transparentBackground, k == 5);
        EXPECT_EQ(style.hasLogo(), k == 0);
        EXPECT_EQ(style.logoScale, k == 0 ? 0.26 : 0.22);
        EXPECT_EQ(style.gradientAngle, 45);
        EXPECT_EQ(style.quietZone, 4);
        EXPECT_EQ(style.logoPadding, 0.02);
        EXPECT_EQ(style.logoCornerRadius, 0.22);
        // Fields of other kinds keep their defaults.
        QRPayload others = sample.payload;
        others.kind = PayloadKind::link;
        QRPayload blank;
        switch (row.kind) {
        case PayloadKind::link: blank.link = others.link; break;
        case PayloadKind::text: blank.text = others.text; break;
        case PayloadKind::wifi: blank.wifi = others.wifi; break;
        case PayloadKind::contact: blank.contact = others.contact; break;
        case PayloadKind::email: blank.email = others.email; break;
        case PayloadKind::sms: blank.sms = others.sms; break;
        case PayloadKind::phone: blank.phone = others.phone; break;
        case PayloadKind::location: blank.location = others.location; break;
        }
        EXPECT_EQ(others, blank);
    }
}

TEST(SampleLibrary, EncodingsShowWhatEachKindDoes)
{
    const QList<SavedCode> samples = makeSamples(QDateTime::currentDateTimeUtc());
    EXPECT_EQ(encodedText(samples[0].payload), samples[0].payload.link.url);
    EXPECT_TRUE(samples[0].payload.link.url.startsWith(QStringLiteral("https://")));
    EXPECT_EQ(encodedText(samples[1].payload), QStringLiteral("https://") + samples[1].payload.link.url);

    // The vCard is split into lines. Each prefix must start some line, in any order, and the EMAIL
    // and URL lines are checked only by their start.
    const QStringList card = encodedText(samples[3].payload).split(u'\n');
    const char *prefixes[] = {"N:Zuzar;Zezora;", "FN:Zezora Zuzar", "ORG:Northwind Studio", "TITLE:Product Designer",
                              "TEL;TYPE=CELL:+1 555 0142", "EMAIL;TYPE=INTERNET:", "URL:https://"};
    for (const char *prefix : prefixes) {
        SCOPED_TRACE(prefix);
        EXPECT_TRUE(std::any_of(card.cbegin(), card.cend(),
                                [&](const QString &line) { return line.startsWith(QLatin1String(prefix)); }));
    }
    // The location encodes as a geo URI with the label percent-encoded, so the space becomes %20.
    EXPECT_EQ(encodedText(samples[6].payload), QStringLiteral("geo:38.8977,-77.0365?q=38.8977,-77.0365(Northwind%20Studio)"));

    // Both numbers must have the +1 555 and four-digit form, must differ from each other, and must
    // appear verbatim after tel: and SMSTO:.
    const QRegularExpression phoneForm(QStringLiteral("^\\+1 555 \\d{4}$"));
    const QString support = samples[7].payload.phone.number;
    const QString desk = samples[8].payload.sms.number;
    EXPECT_TRUE(phoneForm.match(support).hasMatch());
    EXPECT_TRUE(phoneForm.match(desk).hasMatch());
    EXPECT_NE(support, desk);
    EXPECT_EQ(encodedText(samples[7].payload), QStringLiteral("tel:") + support);
    EXPECT_EQ(encodedText(samples[8].payload), QStringLiteral("SMSTO:") + desk + QStringLiteral(":I'd like to book a slot."));
}

TEST(SampleLibrary, EveryCallGivesFreshIdentities)
{
    QSet<QUuid> ids;
    for (int call = 0; call < 2; ++call) {
        for (const SavedCode &sample : makeSamples(QDateTime::currentDateTimeUtc()))
            ids.insert(sample.id);
    }
    // Two calls of nine samples each must give 18 distinct ids, so no id is reused within or
    // across calls.
    EXPECT_EQ(ids.size(), 18);
}

TEST(SampleLibrary, TheLogoIsTheBundledPngAndOptional)
{
    // The expected logo is read straight from the resources folder next to the fixtures, so the
    // sample must embed exactly that file's bytes.
    const QByteArray bundled = testing::readBytes(QStringLiteral(VELMORA_FIXTURES_DIR "/../../resources/SampleQuilloLogo.png"));
    ASSERT_FALSE(bundled.isEmpty());
    const QRStyle withLogo = makeSamples(QDateTime::currentDateTimeUtc()).first().style;
    EXPECT_EQ(withLogo.logoData, bundled);
    EXPECT_FALSE(QImage::fromData(bundled, "PNG").isNull());

    dropResources();
    // With the resources unregistered, makeSamples must still succeed and only leave out the logo.
    const QRStyle withoutLogo = makeSamples(QDateTime::currentDateTimeUtc()).first().style;
    restoreResources();
    EXPECT_FALSE(withoutLogo.hasLogo());
    // The logo scale stays 0.26 without a logo, and apart from logoData the style equals the one
    // with the logo.
    EXPECT_EQ(withoutLogo.logoScale, 0.26);
    QRStyle same = withLogo;
    same.logoData.reset();
    EXPECT_EQ(withoutLogo, same);
}

} // namespace
} // namespace velmora
