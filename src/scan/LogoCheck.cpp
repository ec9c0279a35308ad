/*
 * Turns a decoder's refusal of a style's logo into a translated warning, and drops a refused logo
 * from a copy of the style. logoUnreadable asks logoRefusal about the raw logo bytes and picks one
 * message per refusal reason, filling in the image size and the limit it broke. styleAsDrawn
 * relies on that same verdict, so a logo is removed exactly when the warning fires.
 */
#include "scan/LogoCheck.h"

#include "render/LogoImport.h"

#include <QCoreApplication>
#include <QLocale>

namespace velmora {

std::optional<StyleWarning> logoUnreadable(const QRStyle &style)
{
    // The logo bytes are dereferenced only after hasLogo confirms the style carries some.
    if (!style.hasLogo())
        return std::nullopt;
    const std::optional<LogoRefusal> refusal = logoRefusal(*style.logoData);
    if (!refusal)
        return std::nullopt;
    QString message;
    switch (refusal->reason) {
    case LogoRefusal::Reason::notAnImage:
        message = QCoreApplication::translate(
            "StyleChecks", "The logo can't be read as an image, so the code is drawn without it.");
        break;
    case LogoRefusal::Reason::tooManyPixels:
        message = QCoreApplication::translate("StyleChecks",
                                              "The logo is %1 pixels, more than the %2 megapixels a "
                                              "logo may have, so the code is drawn without it.")
                      .arg(pixelSizeText(refusal->size))
                      .arg(maxLogoMegapixels());
        break;
    case LogoRefusal::Reason::tooMuchMemory:
        // The byte limit is shown in mebibytes by dividing it by 1024 * 1024.
        message = QCoreApplication::translate("StyleChecks",
                                              "Reading the logo (a progressive JPEG of %1 pixels) "
                                              "would take more than %2 MB of memory, so the code is "
                                              "drawn without it.")
                      .arg(pixelSizeText(refusal->size))
                      .arg(maxLogoDecoderBytes / (1024 * 1024));
        break;
    case LogoRefusal::Reason::tooManyScans:
        // Both values go in one arg call, so text substituted for %1 cannot itself be mistaken for
        // a %2 placeholder, as it could with two chained calls.
        message = QCoreApplication::translate("StyleChecks",
                                              "Reading the logo (a progressive JPEG of %1 pixels in %2 "
                                              "scans) would take too long, so the code is drawn without it.")
                      .arg(pixelSizeText(refusal->size), QLocale().toString(refusal->scans));
        break;
    }
    return StyleWarning{message, QStringLiteral("exclamationmark.triangle"), StyleSection::logo};
}

QRStyle styleAsDrawn(const QRStyle &style)
{
    QRStyle drawn = style;
    // Only the logo bytes are cleared; every other setting is kept as the style had it.
    if (logoUnreadable(style))
        drawn.logoData.reset();
    return drawn;
}

} // namespace velmora
