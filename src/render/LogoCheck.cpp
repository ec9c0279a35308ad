/*
 * Warns only when a style has a logo that decodeLogo cannot turn into an image; a style without a
 * logo, or with a readable one, gets no warning.
 */
#include "render/LogoCheck.h"

#include "render/SymbolPainter_p.h"

#include <QCoreApplication>

namespace velmora {

std::optional<StyleWarning> logoUnreadable(const QRStyle &style)
{
    if (!style.hasLogo() || decodeLogo(style))
        return std::nullopt;
    return StyleWarning{
        QCoreApplication::translate("StyleChecks",
                                    "The logo can't be read as an image, so the code is drawn "
                                    "without it."),
        QStringLiteral("exclamationmark.triangle"), StyleSection::logo};
}

} // namespace velmora
