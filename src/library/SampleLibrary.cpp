/*
 * Builds the example codes that are added to the library on request. makeSamples first gathers a
 * name, payload and style for each sample, using rgb, styled and ofKind to keep each one short. It
 * then turns each sample into a SavedCode with a new random id and a timestamp that steps back one
 * minute per position. The first sample carries the bundled logo from sampleLogoData, which
 * registers the compiled-in resources once per process before it opens the file.
 */
#include "library/SampleLibrary.h"

#include <QCoreApplication>
#include <QFile>

#include <mutex>

// Resources compiled into a static library must be registered by hand, and
// the macro only works outside any namespace.
static void registerVelmoraResources()
{
    Q_INIT_RESOURCE(velmora);
}

namespace velmora {

namespace {

// This file's messages, in the "SampleLibrary" translation context.
struct SampleLibraryText {
    Q_DECLARE_TR_FUNCTIONS(SampleLibrary)
};

RGBAColor rgb(double red, double green, double blue)
{
    // Alpha is always 1, so every colour built this way is opaque.
    return RGBAColor{red, green, blue, 1.0};
}

QRStyle styled(RGBAColor foreground, RGBAColor background, std::optional<RGBAColor> gradientEnd,
               ModuleShape modules, EyeShape eyes, Correction correction = Correction::medium)
{
    QRStyle style;
    style.foreground = foreground;
    style.background = background;
    // The gradient is switched on only when an end colour is given. With nullopt, gradientEnabled
    // and foregroundEnd keep the QRStyle defaults.
    if (gradientEnd) {
        style.gradientEnabled = true;
        style.foregroundEnd = *gradientEnd;
    }
    style.moduleShape = modules;
    style.eyeShape = eyes;
    style.correction = correction;
    return style;
}

// Only the kind is set. The caller then fills the member that matches it, and the other members
// keep their defaults.
QRPayload ofKind(PayloadKind kind)
{
    QRPayload payload;
    payload.kind = kind;
    return payload;
}

} // namespace

std::optional<QByteArray> sampleLogoData()
{
    static std::once_flag registered;
    // call_once makes sure the resources are registered once, even when several threads ask for
    // the logo at the same time. Later calls only read the file.
    std::call_once(registered, registerVelmoraResources);
    QFile file(QStringLiteral(":/SampleQuilloLogo.png"));
    // A resource that cannot be opened and an empty one both give nullopt, so no sample ever
    // carries an empty logo.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

QList<SavedCode> makeSamples(const QDateTime &now)
{
    // Components run from 0 to 1, as white = rgb(1, 1, 1) shows.
    const RGBAColor ink = rgb(0.07, 0.07, 0.09);
    const RGBAColor white = rgb(1, 1, 1);
    // Dark enough for a ratio of at least 2.2 on their light backgrounds in
    // the grey a camera records: lighter inks are not read by every reader.
    const RGBAColor teal = rgb(0.048, 0.532, 0.485);
    const RGBAColor indigo = rgb(0.353, 0.361, 0.902);
    const RGBAColor violet = rgb(0.552, 0.247, 0.631);

    // The samples are gathered first so that ids and stamps can be added in one loop, with k equal
    // to each sample's position.
    struct Sample {
        QString name;
        QRPayload payload;
        QRStyle style;
    };
    QList<Sample> samples;

    {
        QRPayload payload = ofKind(PayloadKind::link);
        payload.link.url = QStringLiteral("https://velmora.example/");
        // The first colour is the foreground, it runs to the third as a gradient, and the second
        // is the background.
        QRStyle style = styled(rgb(0.6581473214285714, 0.286487657563025, 0),
                               rgb(0.9921568627450981, 0.9019607843137254, 0.5411764705882353),
                               rgb(0.26780133928571426, 0.10971594759398413, 0), ModuleShape::square,
                               EyeShape::square, Correction::quartile);
        // When the resource is missing, logoData stays empty and this sample simply has no logo.
        style.logoData = sampleLogoData();
        // The largest logo whose plate leaves every Reed-Solomon block of this
        // quartile-level symbol within what it can correct (0.34 did not).
        style.logoScale = 0.26;
        // This name and the contact card's name are not passed to tr, so they read the same in
        // every language.
        samples.append({QStringLiteral("My Quillo"), payload, style});
    }
    {
        QRPayload payload = ofKind(PayloadKind::link);
        payload.link.url = QStringLiteral("portfolio.example");
        samples.append({SampleLibraryText::tr("Portfolio"), payload,
                        styled(indigo, rgb(0.929, 0.918, 1), violet, ModuleShape::rounded, EyeShape::circle)});
    }
    {
        QRPayload payload = ofKind(PayloadKind::wifi);
        payload.wifi.ssid = QStringLiteral("Northwind Studio");
        payload.wifi.password = QStringLiteral("bake-crumbs-later");
        samples.append({SampleLibraryText::tr("Studio Wi-Fi"), payload,
                        styled(teal, rgb(0.89, 0.961, 0.937), std::nullopt, ModuleShape::dot, EyeShape::rounded)});
    }
    {
        QRPayload payload = ofKind(PayloadKind::contact);
        payload.contact.firstName = QStringLiteral("Zezora");
        payload.contact.lastName = QStringLiteral("Zuzar");
        payload.contact.organization = QStringLiteral("Northwind Studio");
        // Only the job title on the contact card is translated. Names, phone, address and website
        // stay as written.
        payload.contact.jobTitle = SampleLibraryText::tr("Product Designer");
        payload.contact.phone = QStringLiteral("+1 555 0142");
        payload.contact.email = QStringLiteral("zezora@northwind.example");
        payload.contact.website = QStringLiteral("northwind.example");
        // Medium: at quartile the card is so dense that jsQR misses it at 256 pixels.
        samples.append({QStringLiteral("Zezora Zuzar"), payload,
                        styled(ink, white, std::nullopt, ModuleShape::square, EyeShape::leaf, Correction::medium)});
    }
    {
        QRPayload payload = ofKind(PayloadKind::email);
        payload.email.address = QStringLiteral("hello@northwind.example");
        payload.email.subject = SampleLibraryText::tr("Found your poster");
        payload.email.body = SampleLibraryText::tr("Scanned the code and wanted to get in touch.");
        samples.append({SampleLibraryText::tr("Say hello"), payload,
                        styled(rgb(0.711, 0.27, 0.204), rgb(1, 0.945, 0.89), std::nullopt, ModuleShape::rounded,
                               EyeShape::rounded)});
    }
    {
        QRPayload payload = ofKind(PayloadKind::text);
        payload.text.body = SampleLibraryText::tr("Table 12 — you're all set. Show this to your server to reorder.");
        QRStyle style = styled(ink, white, std::nullopt, ModuleShape::diamond, EyeShape::square);
        // Transparency is set on top of the white background passed to styled.
        style.transparentBackground = true;
        samples.append({SampleLibraryText::tr("Table 12"), payload, style});
    }
    {
        QRPayload payload = ofKind(PayloadKind::location);
        // The coordinates are stored as text, because these location fields are strings.
        payload.location.latitude = QStringLiteral("38.8977");
        payload.location.longitude = QStringLiteral("-77.0365");
        payload.location.label = QStringLiteral("Northwind Studio");
        samples.append({SampleLibraryText::tr("The Studio"), payload,
                        styled(teal, rgb(0.902, 0.933, 0.976), indigo, ModuleShape::dot, EyeShape::circle)});
    }
    {
        QRPayload payload = ofKind(PayloadKind::phone);
        payload.phone.number = QStringLiteral("+1 555 0199");
        samples.append({SampleLibraryText::tr("Support line"), payload,
                        styled(rgb(0.106, 0.165, 0.29), rgb(0.914, 0.925, 0.945), std::nullopt, ModuleShape::square,
                               EyeShape::rounded)});
    }
    {
        QRPayload payload = ofKind(PayloadKind::sms);
        payload.sms.number = QStringLiteral("+1 555 0123");
        payload.sms.message = SampleLibraryText::tr("I'd like to book a slot.");
        samples.append({SampleLibraryText::tr("Text the desk"), payload,
                        styled(violet, rgb(0.992, 0.925, 0.937), std::nullopt, ModuleShape::rounded,
                               EyeShape::rounded)});
    }

    QList<SavedCode> codes;
    codes.reserve(samples.size());
    for (qsizetype k = 0; k < samples.size(); ++k) {
        // k = 0 is stamped at now and k = 2 at now minus 120 seconds, so sorting newest first
        // keeps the sample order.
        const QDateTime stamp = now.addSecs(-60 * k);
        // The same stamp fills both createdAt and updatedAt. createUuid runs on every call, so
        // adding the samples twice gives distinct records.
        codes.append(SavedCode(QUuid::createUuid(), samples[k].name, samples[k].payload, samples[k].style,
                               stamp, stamp));
    }
    return codes;
}

} // namespace velmora
